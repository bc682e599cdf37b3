// SPDX-License-Identifier: MIT
// replay_check.cpp -- a replay played through in memory: the library with
// no display, a picture too small to cost anything, no sound and no waiting.
#include "game/replay_check.h"

#include "game/ending.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/level.h"
#include "platform.h"
#include "render/frame_buffer.h"
#include "sound/sound.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

void no_pause(unsigned int) {}

// Every sound the game asks for is there and silent.
SAMPLE silent_sample;
SAMPLE *load_silence(const char *) { return &silent_sample; }
int play_nothing(const SAMPLE *, int, int, int, int) { return 0; }
void stop_nothing(const SAMPLE *) {}

bool start_library_without_display() {
    static bool started = false;
    if (!started && install_allegro(SYSTEM_NONE, &errno, std::atexit) == 0) {
        set_color_depth(32);
        // Nothing is looked at: the drawing is clipped to one pixel.
        buffer = create_bitmap(1, 1);
        screen = create_bitmap(1, 1);
        started = buffer != nullptr && screen != nullptr;
    }
    return started;
}

// Standard output goes to the null device while the game writes its pattern
// numbers, and comes back afterwards.
class QuietStandardOutput {
public:
    QuietStandardOutput() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
    ~QuietStandardOutput() {
        std::fflush(stdout);
        if (saved_ >= 0) {
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
        }
    }

private:
    int saved_;
};

}  // namespace

bool check_replay(const Replay &replay, ReplayCheck &check) {
    if (!start_library_without_display()) {
        return false;
    }
    pause_ms = no_pause;
    sound_library = {load_silence, play_nothing, stop_nothing};
    reset_game();
    std::srand(replay.seed);
    replay_input(replay);
    load_samples();
    {
        const QuietStandardOutput quiet;
        while (run_frame()) {
        }
    }

    check = ReplayCheck{};
    check.finished = all_levels_played();
    // Every level set up before the one on screen has had its verdict; after
    // the last, the set-up that leads to the closing screen counts 150.
    check.levels_played = nivel < 0 ? 0 : nivel / 2;
    check.score = score;
    check.code = drawn_code();
    check.kept_pace = replay_kept_pace(check.parting_look);
    return true;
}
