// SPDX-License-Identifier: MIT
// pointer.cpp -- the game's pointer held on the play board, the cell
// highlight and the pointer glyph.
#include "render/pointer.h"

#include "board/board.h"
#include "game/input.h"
#include "render/frame_buffer.h"
#include "render/playfield.h"

int32_t mx;
int32_t my;

void reset_pointer() {
    mx = 0;
    my = 0;
}

static void draw_highlight(int32_t column, int32_t row) {
    const int left = kCellPitch * column + kBoardOrigin;
    const int top = kCellPitch * row + kBoardOrigin;
    // Green, yellow, white from the outside in: a band three pixels wide.
    rect(buffer, left, top, left + 32, top + 32, makecol(255, 255, 0));
    rect(buffer, left + 1, top + 1, left + 31, top + 31, makecol(255, 255, 255));
    rect(buffer, left - 1, top - 1, left + 33, top + 33, makecol(0, 255, 0));
}

static void draw_glyph() {
    // A black disc with a white cross whose middle is left black.
    circlefill(buffer, mx, my, 5, makecol(0, 0, 0));
    line(buffer, mx - 3, my, mx + 3, my, makecol(255, 255, 255));
    line(buffer, mx, my - 3, mx, my + 3, makecol(255, 255, 255));
    circlefill(buffer, mx, my, 1, makecol(0, 0, 0));
}

void dibujar_cursor() {
    int32_t x;
    int32_t y;
    read_pointer(x, y);
    // Only our copy is held on the board: the system pointer goes wherever
    // the player takes it, and ours waits at the board's nearest point.
    mx = held_on_board(x);
    my = held_on_board(y);

    // The cell a press made at this place moves on.
    const BoardCell cell = cell_at(x, y);
    draw_highlight(cell.column, cell.row);
    draw_glyph();
}
