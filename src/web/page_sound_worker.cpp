// SPDX-License-Identifier: MIT
// page_sound_worker.cpp -- the page's side of the worker that makes the
// game's sounds: starts it, writes each file it sends into the page's sound
// folder, and tells the game when all have come.
#include "web/page_sound_worker.h"

#include "web/page.h"

#include <emscripten.h>

#include <unistd.h>

namespace {

constexpr char kSoundFolder[] = "/sounds";
constexpr char kWorkerScript[] = "sounds_worker.js";

enum class Sounds { kNotAsked, kComing, kArrived };
Sounds sounds = Sounds::kNotAsked;

// clang-format off
// The worker's state as the page's script keeps it: 0 while it works, 1 once
// every file is written, -1 if it failed or could not start.
EM_JS(void, start_worker, (const char *script, const char *folder), {
    const path = UTF8ToString(folder);
    Module.soundWorker = 0;
    // Once every file has come, nothing the worker does after counts.
    const failed = () => {
        if (Module.soundWorker === 0) {
            Module.soundWorker = -1;
        }
        worker.terminate();
    };
    let worker = null;
    try {
        FS.mkdir(path);
    } catch (error) {
        // there already
    }
    try {
        worker = new Worker(UTF8ToString(script));
    } catch (error) {
        Module.soundWorker = -1;
        return;
    }
    worker.onmessage = (event) => {
        const message = event.data;
        if (message.name !== undefined) {
            try {
                FS.writeFile(path + '/' + message.name, message.bytes);
            } catch (error) {
                failed();
            }
        } else if (Module.soundWorker === 0) {
            Module.soundWorker = message.made ? 1 : -1;
            worker.terminate();
        }
    };
    worker.onerror = failed;
});
EM_JS(int, worker_state, (), { return Module.soundWorker; });
// clang-format on

}  // namespace

void page_start_making_sounds() {
    if (sounds == Sounds::kNotAsked) {
        sounds = Sounds::kComing;
        start_worker(kWorkerScript, kSoundFolder);
    }
}

bool page_sounds_arrived() {
    page_start_making_sounds();
    if (sounds == Sounds::kComing) {
        const int state = worker_state();
        if (state == 0) {
            return false;
        }
        sounds = Sounds::kArrived;
        if (state < 0 || chdir(kSoundFolder) != 0) {
            page_make_sounds();
        }
    }
    return true;
}
