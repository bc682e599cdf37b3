// SPDX-License-Identifier: MIT
// null_picture.cpp -- the playfield and the pointer for programs that only
// check games: the same names as playfield.cpp and pointer.cpp, linked in
// their place (the twinflip_check target), drawing nothing, so a check costs
// what the rules cost.
#include "render/playfield.h"
#include "render/pointer.h"

void reset_playfield() {}

void create_table(const View &) {}

void step_meter_colour(uint32_t) {}

void draw_flash(const View &, const View &) {}

void show_marks(bool) {}

void dibujar_cursor(const View &) {}
