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

// Paints white, border lines included, every play-board cell that a move
// centred on (column, row) flips: the flash of a move.
void draw_flash(int32_t column, int32_t row);
