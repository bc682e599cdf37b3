// SPDX-License-Identifier: MIT
// board.h -- the two grids, the board size, the cell a place in the picture
// falls on, and the move that flips a 3 by 3 block.
#pragma once

#include "board/geometry.h"

#include <cstdint>

// Cells are indexed [column][row] and hold 0 (blue) or 1 (red). Of each
// kGridSize by kGridSize grid (board/geometry.h) only the top-left NumCas by
// NumCas square, the active square, is ever drawn, flipped or compared.
extern int32_t level[kGridSize][kGridSize];  // the target, drawn as the right panel
extern int32_t juego[kGridSize][kGridSize];  // the play grid, drawn as the left panel
extern int8_t NumCas;                        // board size, 4 to 8; set by load_map
// 1 while a level is being played, 0 from a level's set-up (its scramble is
// made of quiet moves) until the next play frame sets it again.
extern int32_t ongame;

// Milliseconds a move made in play flashes on the screen (the frame shows it).
constexpr unsigned int kFlashPause = 150;

// Start values: a 4 by 4 board, both grids all 0, not in play.
void reset_board();

// Copies every cell of the target into the play grid.
void igualar();

// The play board's nearest coordinate to a position in the picture, x or
// y alike: from the board's first pixel to the last one before its closing
// border line, 10 to 32 * NumCas + 9. The game's pointer is held there.
int32_t held_on_board(int32_t position);

// A cell of the play board, and whether the place it was found from lies on
// the board or was held onto it.
struct BoardCell {
    int32_t column;
    int32_t row;
    bool on_board;
};

// The cell of the play board that a place in the picture's pixels falls on,
// once held on the board: whole 32-pixel steps from the board's first pixel,
// a border line shared by two cells counting to the cell right of it or below
// it. A place off the board falls on the nearest cell, where the pointer
// stands. The pointer frames this cell, and a press made there moves on it.
BoardCell cell_at(int32_t x, int32_t y);

// Whether a move centred on (centre_column, centre_row) flips the cell
// (column, row): its 3 by 3 block, clipped to the active square.
bool flipped_by(int32_t centre_column, int32_t centre_row, int32_t column, int32_t row);

// The move: flips the cell (column, row) and its neighbours, clipped to the
// active square. Only the grid changes: a move made in play is shown by the
// frame (show_move, game/frame.h), a level's scramble is never shown.
void vuelta(int32_t column, int32_t row);

// 1 when the active squares of both grids agree, else 0.
int32_t check();
