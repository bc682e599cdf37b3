// SPDX-License-Identifier: MIT
// pointer.cpp -- the pointer step of a frame: the cell highlight and the
// pointer glyph, where the view puts the pointer.
#include "render/pointer.h"

#include "board/geometry.h"
#include "render/frame_buffer.h"

static void draw_highlight(int32_t column, int32_t row) {
    const int left = cell_edge(column);
    const int top = cell_edge(row);
    // Green, yellow, white from the outside in: a band three pixels wide.
    rect(buffer, left, top, left + 32, top + 32, makecol(255, 255, 0));
    rect(buffer, left + 1, top + 1, left + 31, top + 31, makecol(255, 255, 255));
    rect(buffer, left - 1, top - 1, left + 33, top + 33, makecol(0, 255, 0));
}

static void draw_glyph(int32_t x, int32_t y) {
    // A black disc with a white cross whose middle is left black.
    circlefill(buffer, x, y, 5, makecol(0, 0, 0));
    line(buffer, x - 3, y, x + 3, y, makecol(255, 255, 255));
    line(buffer, x, y - 3, x, y + 3, makecol(255, 255, 255));
    circlefill(buffer, x, y, 1, makecol(0, 0, 0));
}

void dibujar_cursor(const View &view) {
    draw_highlight(view.pointed_column, view.pointed_row);
    draw_glyph(view.pointer_x, view.pointer_y);
}
