// SPDX-License-Identifier: MIT
// page_sound.cpp -- the game's sounds in the page: its six files made in the
// page's memory by the desktop's own generator, read as the library reads a
// WAV file, and played through the browser's Web Audio.
#include <allegro.h>

#include "sound/wav_layout.h"
#include "web/page.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// The generator's own entry point, built into the page under this name.
int make_sound_files(int argc, char **argv);

namespace {

constexpr char kSoundFolder[] = "/sounds";

// Each file's sample, read once: every game of a visit loads the same files.
std::map<std::string, SAMPLE *> loaded;
// The name each sample is known by (its file's name without ".wav"), by its
// number: what the page's listeners are told as it plays.
std::vector<std::string> names;

// clang-format off
EM_JS(void, start_voice, (int number, const char *name, const void *data, int bytes, int bits, int channels,
                          int rate, int loop), {
    // The bytes are copied out only the first time the sound plays.
    twinflipPage.play(number, UTF8ToString(name), loop !== 0, function() {
        return HEAPU8.slice(data, data + bytes);
    }, bits, channels, rate);
});
// A stop the game asks for is counted; one of a sample being thrown away is not.
EM_JS(void, stop_voices, (int number, int asked), { twinflipPage.stop(number, asked !== 0); });
EM_JS(void, silence_every_voice, (), { twinflipPage.silence(); });
// clang-format on

// A sample from a WAV file's bytes, laid out as the desktop's game reads
// them (sound/wav_layout.h); null for anything but uncompressed PCM of 8 or
// 16 bits in one or two channels.
SAMPLE *sample_from(const std::string &file) {
    const WavLayout layout = read_wav_layout(file);
    if (!layout.readable || layout.format != 1 || (layout.channels != 1 && layout.channels != 2) ||
        (layout.bits != 8 && layout.bits != 16)) {
        return nullptr;
    }
    const size_t frame = layout.channels * layout.bits / 8;
    SAMPLE *sample = static_cast<SAMPLE *>(std::calloc(1, sizeof(SAMPLE)));
    if (sample == nullptr) {
        return nullptr;
    }
    sample->bits = static_cast<int>(layout.bits);
    sample->stereo = layout.channels == 2;
    sample->freq = static_cast<int>(layout.rate);
    sample->priority = 128;
    sample->len = layout.data_length / frame;
    sample->loop_end = sample->len;
    sample->data = std::malloc(sample->len * frame + 1);
    if (sample->data == nullptr) {
        std::free(sample);
        return nullptr;
    }
    std::memcpy(sample->data, file.data() + layout.data_at, sample->len * frame);
    return sample;
}

std::string name_of(const std::string &filename) {
    std::string name = filename.substr(filename.rfind('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0) {
        name.resize(name.size() - 4);
    }
    return name;
}

}  // namespace

int install_sound(int, int, const char *) { return 0; }

SAMPLE *load_wav(const char *filename) {
    char *full = realpath(filename, nullptr);
    if (full == nullptr) {
        return nullptr;
    }
    const std::string path = full;
    std::free(full);
    const auto known = loaded.find(path);
    if (known != loaded.end()) {
        return known->second;
    }
    SAMPLE *sample = sample_from(page_file_text(path.c_str()));
    if (sample != nullptr) {
        sample->param = names.size();
        names.push_back(name_of(path));
        loaded[path] = sample;
    }
    return sample;
}

void destroy_sample(SAMPLE *sample) {
    if (sample == nullptr) {
        return;
    }
    for (auto kept = loaded.begin(); kept != loaded.end(); ++kept) {
        if (kept->second == sample) {
            loaded.erase(kept);
            break;
        }
    }
    stop_voices(static_cast<int>(sample->param), 0);
    std::free(sample->data);
    std::free(sample);
}

int play_sample(const SAMPLE *sample, int, int, int, int loop) {
    const int channels = sample->stereo ? 2 : 1;
    start_voice(static_cast<int>(sample->param), names[sample->param].c_str(), sample->data,
                static_cast<int>(sample->len) * channels * sample->bits / 8, sample->bits, channels,
                sample->freq, loop);
    return 0;
}

void stop_sample(const SAMPLE *sample) { stop_voices(static_cast<int>(sample->param), 1); }

void page_silence() { silence_every_voice(); }

bool page_make_sounds() {
    static bool made = false;
    if (!made) {
        mkdir(kSoundFolder, 0755);
        char program[] = "make_sounds";
        char folder[sizeof kSoundFolder];
        std::memcpy(folder, kSoundFolder, sizeof kSoundFolder);
        char *arguments[] = {program, folder, nullptr};
        made = make_sound_files(2, arguments) == 0;
    }
    return made && chdir(kSoundFolder) == 0;
}
