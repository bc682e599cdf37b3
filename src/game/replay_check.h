// SPDX-License-Identifier: MIT
// replay_check.h -- a replay played through without a window, sound or
// waits, as fast as the machine goes: how organisers check a game's code.
#pragma once

#include "game/replay.h"

#include <cstdint>
#include <string>

struct ReplayCheck {
    bool finished = false;       // it reached the closing screen
    int32_t levels_played = 0;   // levels whose verdict it reached: the level
                                 // on screen when it ended, if not finished
    int32_t score = 0;
    std::string code;            // the competition code drawn, if finished
    bool kept_pace = true;       // every event came at a look that asked for it
    uint32_t parting_look = 0;   // if not, the first look where they parted
};

// Plays the replay from its seed to its last event, with the library started
// without a display (on first use) and the game's pattern numbers kept off
// standard output. False, with nothing played, if the library cannot start.
bool check_replay(const Replay &replay, ReplayCheck &check);
