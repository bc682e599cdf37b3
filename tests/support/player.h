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

// Plays a game from its title: the start click, then every level solved a
// click a move, until the closing screen, where Esc ends it; or, given a
// level to leave at, one move there and Esc. False, with a test failure,
// when a level cannot be solved in its moves.
bool play_solving_every_level(int leave_at = -1);
