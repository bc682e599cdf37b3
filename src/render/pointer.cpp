// SPDX-License-Identifier: MIT
// pointer.cpp -- the pointer step of a frame: the game's pointer held on the
// play board, the cell highlight and the pointer glyph.
#include "render/pointer.h"

#include "board/board.h"
#include "render/frame_buffer.h"

static void draw_highlight(int32_t column, int32_t row) {
    const int left = cell_edge(column);
    const int top = cell_edge(row);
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
    hold_pointer();
    // The cell a press made at this place moves on: the held place lies in
    // the same cell as the place itself.
    const BoardCell cell = cell_at(mx, my);
    draw_highlight(cell.column, cell.row);
    draw_glyph();
}
