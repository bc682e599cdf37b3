// SPDX-License-Identifier: MIT
// player.cpp -- the scripted player's reading of the boards and its clicks.
#include "support/player.h"

#include "board/board.h"
#include "game/frame.h"
#include "support/headless.h"

#include <allegro.h>

namespace {

puzzle::Cells red_cells(const int32_t board[kGridSize][kGridSize]) {
    puzzle::Cells cells = 0;
    for (int column = 0; column < NumCas; column++) {
        for (int row = 0; row < NumCas; row++) {
            if (board[column][row] != 0) {
                cells |= puzzle::cell_bit(column, row);
            }
        }
    }
    return cells;
}

}  // namespace

std::vector<Centre> solving_moves(int moves) {
    return puzzle::solving_moves(NumCas, red_cells(juego), red_cells(level), moves);
}

std::vector<Centre> failing_moves(int moves) {
    return puzzle::failing_moves(NumCas, red_cells(juego), red_cells(level), moves);
}

bool click_cell(Centre cell) {
    mouse_x = 10 + 32 * cell.column + 16;
    mouse_y = 10 + 32 * cell.row + 16;
    set_mouse_buttons(1);
    if (!run_frame()) {
        return false;
    }
    set_mouse_buttons(0);
    return run_frame();
}
