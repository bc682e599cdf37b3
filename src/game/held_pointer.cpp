// SPDX-License-Identifier: MIT
// held_pointer.cpp -- the pointer as the game keeps it: read once a look and
// held on the play board, for the picture and for programs that draw none.
#include "game/held_pointer.h"

#include "board/board.h"
#include "game/input.h"

int32_t mx;
int32_t my;

void reset_pointer() {
    mx = 0;
    my = 0;
}

void hold_pointer() {
    int32_t x;
    int32_t y;
    read_pointer(x, y);
    mx = held_on_board(x);
    my = held_on_board(y);
}
