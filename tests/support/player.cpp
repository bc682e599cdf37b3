// player.cpp -- the scripted player's search and clicks.
#include "support/player.h"

#include "board/board.h"
#include "game/frame.h"
#include "support/headless.h"

#include <allegro.h>

namespace {

using Grid = bool[kGridSize][kGridSize];

void flip_block(Grid &difference, Centre centre) {
    for (int c = centre.column - 1; c <= centre.column + 1; c++) {
        for (int r = centre.row - 1; r <= centre.row + 1; r++) {
            if (c >= 0 && r >= 0 && c < NumCas && r < NumCas) {
                difference[c][r] = !difference[c][r];
            }
        }
    }
}

// Depth-first: whichever cell differs first must lie in the block of one of
// the clicks, so only its nine neighbours need trying at each step.
bool search(Grid &difference, int moves_left, std::vector<Centre> &chosen) {
    for (int c = 0; c < NumCas; c++) {
        for (int r = 0; r < NumCas; r++) {
            if (!difference[c][r]) {
                continue;
            }
            if (moves_left == 0) {
                return false;
            }
            for (int dc = -1; dc <= 1; dc++) {
                for (int dr = -1; dr <= 1; dr++) {
                    const Centre centre{c + dc, r + dr};
                    if (centre.column < 0 || centre.row < 0 || centre.column >= NumCas ||
                        centre.row >= NumCas) {
                        continue;
                    }
                    flip_block(difference, centre);
                    chosen.push_back(centre);
                    if (search(difference, moves_left - 1, chosen)) {
                        return true;
                    }
                    chosen.pop_back();
                    flip_block(difference, centre);
                }
            }
            return false;
        }
    }
    // Solved; the moves still to spend go in pairs on one block.
    return moves_left % 2 == 0;
}

}  // namespace

std::vector<Centre> solving_moves(int moves) {
    Grid difference = {};
    for (int c = 0; c < NumCas; c++) {
        for (int r = 0; r < NumCas; r++) {
            difference[c][r] = juego[c][r] != level[c][r];
        }
    }
    std::vector<Centre> chosen;
    if (!search(difference, moves, chosen)) {
        return {};
    }
    while (static_cast<int>(chosen.size()) < moves) {
        chosen.push_back({0, 0});
    }
    return chosen;
}

std::vector<Centre> failing_moves(int moves) {
    // Different centres flip different blocks, so swapping the last click of
    // a solution for another block always leaves a difference.
    std::vector<Centre> chosen = solving_moves(moves);
    Centre &last = chosen.back();
    last = last.column == 1 && last.row == 1 ? Centre{2, 2} : Centre{1, 1};
    return chosen;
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
