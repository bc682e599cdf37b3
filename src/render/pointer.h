// SPDX-License-Identifier: MIT
// pointer.h -- the game's own pointer and the highlight of the cell under it.
#pragma once

#include "render/view.h"

// Frames the cell the view's pointer is on and draws the pointer glyph at
// its place, over the playfield in the back buffer. The frame holds the
// pointer on the board and finds its cell before it gathers the view; a
// move made later in the frame lands on the same cell, as its press's place
// is this look's pointer.
void dibujar_cursor(const View &view);
