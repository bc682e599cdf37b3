// SPDX-License-Identifier: MIT
// board.h -- the two grids, the board size and the move that flips a 3 by 3 block.
#pragma once

#include <cstdint>

// Largest board: grids are always 8 by 8, of which only the top-left
// NumCas by NumCas square (the active square) is ever drawn, flipped or compared.
constexpr int kGridSize = 8;

// Cells are indexed [column][row] and hold 0 (blue) or 1 (red).
extern int32_t level[kGridSize][kGridSize];  // the target, drawn as the right panel
extern int32_t juego[kGridSize][kGridSize];  // the play grid, drawn as the left panel
extern int8_t NumCas;                        // board size, 4 to 8; set by load_map
// 1 while a level is being played: only then does a move flash and pause.
// The level set-up clears it so its scramble stays invisible; each play frame sets it.
extern int32_t ongame;

// Milliseconds a move's flash stays on the screen.
constexpr unsigned int kFlashPause = 150;

// Start values: a 4 by 4 board, both grids all 0, no move flashing.
void reset_board();

// Copies every cell of the target into the play grid.
void igualar();

// The move: flips the cell (column, row) and its neighbours, clipped to the
// active square. Redraws the playfield first; with ongame 1 it also flashes
// the flipped cells white, shows them and pauses 150 ms.
void vuelta(int32_t column, int32_t row);

// 1 when the active squares of both grids agree, else 0.
int32_t check();
