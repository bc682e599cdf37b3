// SPDX-License-Identifier: MIT
// replay_check.h -- a replay played through without a window, sound or
// waits, as fast as the machine goes: what the game did with it, level by
// level and click by click, for organisers to check a game's code and see
// how it was played (replay_report.h tells them).
#pragma once

#include "replay/replay.h"

#include <cstdint>
#include <string>
#include <vector>

// One level as the replay played it.
struct PlayedLevel {
    int32_t level = 0;      // as the screen shows it, 0 to 149
    int32_t size = 0;       // the board's size
    int32_t budget = 0;     // the moves it granted
    bool judged = false;    // its verdict was reached
    bool solved = false;    // ... and it was a match
    int32_t points = 0;     // what the verdict added to the score (a failure: what it took, negative)
    int32_t meter = 0;      // the score meter at its verdict: a solved level earns it
    uint32_t shown_at = 0;  // the look whose frame set the level up and first showed it
    std::vector<uint32_t> moves_at;  // the look of each move
};

// A click the game took: the title's start, or a move and the cell it flipped
// around (the pointer held on the board, so always a cell of it).
struct TakenClick {
    uint32_t look = 0;
    bool starts = false;  // the title's click that starts the game
    int32_t column = 0, row = 0;
};

struct ReplayCheck {
    bool finished = false;      // it reached the closing screen
    int32_t levels_played = 0;  // levels whose verdict it reached
    int32_t score = 0;
    int32_t failures = 0;             // levels failed
    std::string code;                 // the competition code drawn, if finished
    bool kept_pace = true;            // every event came at a look that asked for it
    uint32_t parting_look = 0;        // if not, the first look where they parted
    uint32_t last_look = 0;           // the look the game ended at
    std::string output;               // what the game printed: the pattern numbers
    std::vector<PlayedLevel> levels;  // every level set up and shown, in order
    std::vector<TakenClick> clicks;   // every click the game took, in order
    std::string fingerprint;          // what decides the outcome, hashed (see game_fingerprint)
};

// Plays the replay from its seed until the game ends: at its quit, after its
// last event, or as soon as it parts from the game, with the library started
// without a display (on first use). Frames in which the replay clicks
// nothing are passed over at once, to exactly the state playing them would
// leave, so the work follows the file, not the time it spans. Everything it
// puts in place for this (the clock, the output, the sounds, the bitmaps) is
// given back after. False, with nothing played, if the library cannot start.
bool check_replay(const Replay &replay, ReplayCheck &check);

// What decides a game's outcome, hashed into sixteen hexadecimal digits: the
// seed, then each click the game took, its look and, for a move, the cell it
// flipped around, up to the closing screen. So the same game is known
// whatever else its file says: the version in its header, the quit or its
// look, the pointer's wanderings that land no move elsewhere. (FNV-1a, 64
// bits, over a text of those facts, a line each.)
std::string game_fingerprint(uint32_t seed, const std::vector<TakenClick> &clicks);
