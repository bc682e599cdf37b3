// SPDX-License-Identifier: MIT
// player.cpp -- the scripted player's reading of the boards and its clicks.
#include "support/player.h"

#include "board/board.h"
#include "game/frame.h"
#include "game/level.h"
#include "support/headless.h"

#include <allegro.h>

namespace {

// Plays the game through its real input: the two boards are read into bit sets, the solver in
// puzzle turns them into centres, and each centre becomes a mouse click. A click takes two frames,
// one with the button down and one with it up. The boards are indexed column first, as the bit
// sets are.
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
    // The board starts at (10, 10) with cells 32 pixels a side, and 16 more reaches the middle:
    // column 2, row 0 is clicked at (90, 26).
    mouse_x = 10 + 32 * cell.column + 16;
    mouse_y = 10 + 32 * cell.row + 16;
    set_mouse_buttons(1);
    if (!run_frame()) {
        return false;
    }
    set_mouse_buttons(0);
    return run_frame();
}

bool play_solving_every_level(int leave_at) {
    on_pause = [](unsigned int) {
        // Esc is pressed from inside a pause, and not before the last level is done, so earlier
        // pauses do not end the game.
        if (all_levels_played()) {
            key[KEY_ESC] = 1;
        }
    };
    // The title takes a click from its sixth frame on.
    bool going_on = true;
    for (int frame = 0; frame < 6 && going_on; frame++) {
        going_on = run_frame();
    }
    going_on = going_on && click_cell({0, 0});
    bool solvable = true;
    while (going_on) {
        const std::vector<Centre> moves = solving_moves(movleft);
        // The solver's empty list for no answer shows up here as a wrong length.
        if (static_cast<int>(moves.size()) != movleft) {
            ADD_FAILURE() << "level " << shown_level() << " cannot be solved in " << movleft << " moves";
            solvable = false;
            break;
        }
        if (shown_level() == leave_at) {
            click_cell(moves.front());
            key[KEY_ESC] = 1;
            run_frame();
            break;
        }
        for (const Centre &move : moves) {
            going_on = going_on && click_cell(move);
        }
    }
    // Both would otherwise carry over into the next game of the same test.
    on_pause = nullptr;
    key[KEY_ESC] = 0;
    return solvable;
}
