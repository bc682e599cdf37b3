// SPDX-License-Identifier: MIT
// sound_worker.cpp -- the game's sounds made in a worker of the page's own,
// where the time they take holds up no frame and no press. The worker runs
// the page's own program (twinflip.js and .wasm, which the browser has just
// fetched, so nothing more crosses the network) without its main, and calls
// this: the desktop's generator, unchanged, writes its six files, and each
// goes to the page whole.
#include <emscripten.h>

#include <cstring>

#include <sys/stat.h>

// The generator's own entry point, built under this name.
int make_sound_files(int argc, char **argv);

namespace {

constexpr char kSoundFolder[] = "/sounds";

// clang-format off
// Every file's bytes handed over (not copied) to the page, then whether all
// were made: the page waits for that last word.
EM_JS(void, post_sound_files, (const char *folder, int made), {
    const path = UTF8ToString(folder);
    if (made) {
        for (const name of FS.readdir(path)) {
            if (name.endsWith('.wav')) {
                const bytes = FS.readFile(path + '/' + name);
                postMessage({ name, bytes }, [bytes.buffer]);
            }
        }
    }
    postMessage({ made: made !== 0 });
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void page_make_sounds_in_worker() {
    mkdir(kSoundFolder, 0755);
    char program[] = "make_sounds";
    char folder[sizeof kSoundFolder];
    std::memcpy(folder, kSoundFolder, sizeof kSoundFolder);
    char *arguments[] = {program, folder, nullptr};
    post_sound_files(kSoundFolder, make_sound_files(2, arguments) == 0 ? 1 : 0);
}
