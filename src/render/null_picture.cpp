// SPDX-License-Identifier: MIT
// null_picture.cpp -- the playfield and the pointer for programs that only
// check games: the same names as playfield.cpp and pointer.cpp, linked in
// their place (the twinflip_check target), drawing nothing, so a check costs
// what the rules cost. The pointer is still held on the board as the game
// holds it.
#include "board/board.h"
#include "game/input.h"
#include "render/playfield.h"
#include "render/pointer.h"

int32_t mx;
int32_t my;

void reset_playfield() {}

void create_table() {}

void step_meter_colour(uint32_t) {}

void flash_cell(int32_t, int32_t) {}

void reset_pointer() {
    mx = 0;
    my = 0;
}

void dibujar_cursor() {
    int32_t x;
    int32_t y;
    read_pointer(x, y);
    mx = held_on_board(x);
    my = held_on_board(y);
}
