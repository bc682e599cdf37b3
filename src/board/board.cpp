// SPDX-License-Identifier: MIT
// board.cpp -- the grids, the cell under a place, the move rule and the
// comparison.
#include "board/board.h"

// Holds both grids and the board size, turns a pixel position into a cell, and decides which cells
// a move flips. vuelta changes juego where flipped_by allows it, and check then compares juego
// with level. Both work only within NumCas, as cell_at does through held_on_board, so NumCas has
// to be set before they are used.
int32_t level[kGridSize][kGridSize];
int32_t juego[kGridSize][kGridSize];
int8_t NumCas;
int32_t ongame;

void reset_board() {
    NumCas = 4;
    for (int column = 0; column < kGridSize; column++) {
        for (int row = 0; row < kGridSize; row++) {
            level[column][row] = 0;
            juego[column][row] = 0;
        }
    }
    ongame = 0;
}

void igualar() {
    for (int column = 0; column < kGridSize; column++) {
        for (int row = 0; row < kGridSize; row++) {
            juego[column][row] = level[column][row];
        }
    }
}

int32_t held_on_board(int32_t position) {
    // With NumCas at 4 this is 10 + 32 * 4 - 1 = 137. A position of 138, on the closing border
    // line, is held at 137, so cell_at gives column 3 and not 4.
    const int32_t last = cell_edge(NumCas) - 1;
    if (position < kBoardOrigin) {
        position = kBoardOrigin;
    }
    if (position >= last) {
        position = last;
    }
    return position;
}

BoardCell cell_at(int32_t x, int32_t y) {
    const int32_t held_x = held_on_board(x);
    const int32_t held_y = held_on_board(y);
    return {(held_x - kBoardOrigin) / kCellPitch, (held_y - kBoardOrigin) / kCellPitch,
            held_x == x && held_y == y};
}

static bool in_active_square(int32_t column, int32_t row) {
    return column >= 0 && column < NumCas && row >= 0 && row < NumCas;
}

bool flipped_by(int32_t centre_column, int32_t centre_row, int32_t column, int32_t row) {
    return in_active_square(column, row) && column >= centre_column - 1 && column <= centre_column + 1 &&
           row >= centre_row - 1 && row <= centre_row + 1;
}

void vuelta(int32_t column, int32_t row) {
    for (int32_t x = column - 1; x <= column + 1; x++) {
        for (int32_t y = row - 1; y <= row + 1; y++) {
            // The loops can reach -1 or NumCas, so this test must come before juego is indexed. A
            // move on corner (0, 0) flips four cells.
            if (flipped_by(column, row, x, y)) {
                juego[x][y] = juego[x][y] == 0 ? 1 : 0;
            }
        }
    }
}

int32_t check() {
    for (int column = 0; column < NumCas; column++) {
        for (int row = 0; row < NumCas; row++) {
            if (juego[column][row] != level[column][row]) {
                return 0;
            }
        }
    }
    return 1;
}
