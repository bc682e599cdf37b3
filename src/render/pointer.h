// SPDX-License-Identifier: MIT
// pointer.h -- the game's own pointer and the highlight of the cell under it.
#pragma once

#include <cstdint>

// The pointer after it has been held inside the play board; set every frame.
extern int32_t mx;
extern int32_t my;

// Start values of the pointer.
void reset_pointer();

// The column (from an x) or row (from a y) of the play board at a pointer
// position held on the board: whole 32-pixel steps from its first pixel.
int32_t cell_at(int32_t position);

// Reads the pointer and holds the game's copy of it inside the play board,
// frames the cell under it and draws the pointer glyph there, over the
// playfield in the back buffer. A move made later in the frame lands on the
// framed cell, cell_at(mx) and cell_at(my).
void dibujar_cursor();
