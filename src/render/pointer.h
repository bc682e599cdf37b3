// SPDX-License-Identifier: MIT
// pointer.h -- the game's own pointer and the highlight of the cell under it.
#pragma once

#include <cstdint>

// The pointer after it has been held inside the play board; set every frame.
extern int32_t mx;
extern int32_t my;

// Start values of the pointer.
void reset_pointer();

// Reads the pointer and holds the game's copy of it inside the play board,
// frames the cell under it (cell_at, board/board.h) and draws the pointer
// glyph there, over the playfield in the back buffer. A move made later in
// the frame lands on the same cell: its press's place is this look's
// pointer.
void dibujar_cursor();
