// SPDX-License-Identifier: MIT
// session.h -- a game begun and ended as every program that plays one does,
// the desktop's main and the page's alike: the state reset, the game dealt
// from its seed, a replay's answers put in the player's place, the
// recording and the keeping begun; at its end both finished.
#pragma once

#include "replay/replay.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

// How a game begins.
struct GameStart {
    uint32_t seed;                  // every random draw of the game follows from it
    const Replay *shown = nullptr;  // a replay shown in place of the player's input
    FILE *recording = nullptr;      // a file the game is recorded into, from its header on
    bool keep = false;              // kept in the player's history...
    std::time_t started = 0;        // ...under the moment it began
};

// Begins the game: reset_game, the seed dealt, the replay shown, the
// recording's header written and the keeping begun. 0, or the system's
// error number when the recording's header could not be written; the game
// plays on either way, and the file is the caller's to drop.
int start_game(const GameStart &start);

// Ends the game: its recording (if any) finished and its keeping stopped,
// each saying on standard error what it could not write. Whether the
// recording was written whole.
bool end_game(FILE *recording);
