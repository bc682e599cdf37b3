// SPDX-License-Identifier: MIT
// null_picture.cpp -- the playfield and the pointer for programs that only
// check games: the same names as playfield.cpp and pointer.cpp, linked in
// their place (the twinflip_check target), drawing nothing, so a check costs
// what the rules cost. The pointer is still held on the board as the game
// holds it.
#include "render/playfield.h"
#include "render/pointer.h"

void reset_playfield() {}

void create_table() {}

void step_meter_colour(uint32_t) {}

void draw_flash(int32_t, int32_t) {}

void dibujar_cursor() { hold_pointer(); }
