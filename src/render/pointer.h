// SPDX-License-Identifier: MIT
// pointer.h -- the game's own pointer and the highlight of the cell under it.
#pragma once

#include "game/held_pointer.h"

// Reads the pointer and holds the game's copy of it inside the play board
// (hold_pointer), frames the cell under it (cell_at, board/board.h) and
// draws the pointer glyph there, over the playfield in the back buffer. A
// move made later in the frame lands on the same cell: its press's place is
// this look's pointer.
void dibujar_cursor();
