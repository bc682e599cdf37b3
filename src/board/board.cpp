// SPDX-License-Identifier: MIT
// board.cpp -- the grids, the cell under a place, the move rule and the
// comparison.
#include "board/board.h"

#include "platform.h"
#include "render/frame_buffer.h"
#include "render/playfield.h"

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
    const int32_t last = kCellPitch * NumCas + 9;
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

void vuelta(int32_t column, int32_t row) {
    // The flash is drawn over the board as it stood before the move, without
    // the pointer, so the player sees exactly which blocks turned. A quiet
    // move (a level's scramble) draws the board after it instead: the
    // set-up's picture goes out as the level's first, and one move short of
    // the scramble it would show a block the player must press.
    clear_bitmap(buffer);
    if (ongame == 1) {
        create_table();
    }

    for (int32_t x = column - 1; x <= column + 1; x++) {
        for (int32_t y = row - 1; y <= row + 1; y++) {
            if (!in_active_square(x, y)) {
                continue;
            }
            juego[x][y] = juego[x][y] == 0 ? 1 : 0;
            if (ongame == 1) {
                flash_cell(x, y);
            }
        }
    }

    if (ongame == 1) {
        present();
        game_rest(kFlashPause);
    } else {
        create_table();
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
