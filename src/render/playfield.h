// SPDX-License-Identifier: MIT
// playfield.h -- drawing the boards, the separator, the help, the meter and the labels.
#pragma once

#include <cstdint>

// Start value of the meter's colour cycle (red 0).
void reset_playfield();

// Paints the whole playfield into the back buffer from the game state, over
// what is there, and steps the meter's colour once.
void create_table();

// Steps the meter's colour as that many drawings of the playfield would,
// without drawing.
void step_meter_colour(uint32_t drawings);

// Paints the play-board cell (column, row) white: the flash of a move.
void flash_cell(int32_t column, int32_t row);

// Left edge of the play board and the top of both boards.
constexpr int kBoardOrigin = 10;
// Distance from one cell to the next; a cell is one pixel wider, so that
// neighbours share their border line.
constexpr int kCellPitch = 32;
