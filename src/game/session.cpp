// SPDX-License-Identifier: MIT
// session.cpp -- a game's beginning and end, in the order every program that
// plays one keeps: dealt, shown, recorded and kept; then finished.
#include "game/session.h"

#include "game/frame.h"
#include "keeping/history.h"
#include "replay/replay_input.h"

#include <cerrno>
#include <cstdlib>

int start_game(const GameStart &start) {
    reset_game();
    std::srand(start.seed);
    if (start.shown != nullptr) {
        replay_input(*start.shown);
    }
    int error = 0;
    if (start.recording != nullptr && !record_input(start.recording, start.seed)) {
        error = errno != 0 ? errno : EIO;
    }
    if (start.keep) {
        keep_this_game(start.seed, start.started);
    }
    return error;
}

bool end_game(FILE *recording) {
    const bool whole = recording == nullptr || finish_recording(recording);
    stop_keeping();
    return whole;
}
