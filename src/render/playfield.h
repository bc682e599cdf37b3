// SPDX-License-Identifier: MIT
// playfield.h -- drawing the boards, the separator, the help, the meter and the labels.
#pragma once

#include "render/view.h"

#include <cstdint>

// Start value of the meter's colour cycle (red 0).
void reset_playfield();

// Paints the whole playfield the view shows into the back buffer, over what
// is there, and steps the meter's colour once.
void create_table(const View &view);

// Steps the meter's colour as that many drawings of the playfield would,
// without drawing.
void step_meter_colour(uint32_t drawings);

// Paints white, border lines included, every play-board cell that differs
// between the view before a move and the view after it: the flash of a
// move, exactly the blocks it turned.
void draw_flash(const View &before, const View &after);

// Whether each red block carries its mark, so the two colours differ without colour.
void show_marks(bool shown);
