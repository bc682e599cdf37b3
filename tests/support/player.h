// SPDX-License-Identifier: MIT
// player.h -- a scripted player for the headless game: reads both boards,
// works out which blocks to click, and clicks them the way a person would,
// one press and one release.
#pragma once

#include <vector>

#include "support/puzzle.h"

using Centre = puzzle::Centre;

// Exactly `moves` centres that turn the play board into the target; empty if
// there is none.
std::vector<Centre> solving_moves(int moves);

// Exactly `moves` centres that leave the play board different from the target.
std::vector<Centre> failing_moves(int moves);

// Puts the mouse on the cell, holds the left button for one frame and lets it
// go for the next. Returns false if the game left during either frame.
bool click_cell(Centre cell);
