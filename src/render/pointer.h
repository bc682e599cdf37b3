// pointer.h -- the game's own pointer and the highlight of the cell under it.
#pragma once

#include <cstdint>

// The pointer after it has been held inside the play board; set every frame.
extern int32_t mx;
extern int32_t my;

// Start values of the pointer.
void reset_pointer();

// Holds the mouse inside the play board, frames the cell under it and draws
// the pointer glyph there, over the playfield in the back buffer.
void dibujar_cursor();
