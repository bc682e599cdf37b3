// SPDX-License-Identifier: MIT
// pace.h -- the least time a person needs to see a level's boards, choose
// its blocks and press them, and a game's moves held against it: what only
// play faster than a person's can do.
#pragma once

#include "replay/replay_check.h"

#include <cstdint>

// The least time, in milliseconds, a person needs from a level's board
// showing to the press of its `presses`th move (1 for the first), having
// chosen `blocks` different blocks by then, on a board of `size` blocks a
// side: seeing the board and pressing, choosing each block, and the hand's
// press after press. Set below what any person can do (the organisers'
// guide explains each figure), so that no person's game ever comes sooner.
uint32_t person_least_ms(int32_t size, int presses, int blocks);

// A game's moves against the least time a person needs for each
// (person_least_ms). A level counts once, by its earliest move that came
// too soon.
struct PersonPace {
    int solved = 0;                // levels solved
    int first_moves_too_soon = 0;  // ... whose first move came sooner than a person can make it
    int later_moves_too_soon = 0;  // ... whose first move did not, but a later one did
    // The score this game's own moves reach when none comes sooner than a
    // person can make it: each solved level's meter as that pace leaves it.
    // Known once a level was judged.
    bool has_score = false;
    int32_t score = 0;
};

// Reads the game's pace against a person's quickest.
PersonPace person_pace(const ReplayCheck &check);
