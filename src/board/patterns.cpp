// SPDX-License-Identifier: MIT
// patterns.cpp -- the ten target patterns, as the player sees them on the right.
#include "board/patterns.h"

#include "board/board.h"
#include "board/output.h"

#include <cstdio>

namespace {

// Each pattern is drawn row by row from the top, '#' for a red block (1) and
// '.' for a blue one (0); a row's characters run from column 0 rightwards.
struct Pattern {
    int size;
    const char *rows[kGridSize];
};

// Drawn as the boards look, one row of blocks to a line.
// clang-format off
const Pattern kCatalogue[10] = {
    {6, {"######",  // 0: all red
         "######",
         "######",
         "######",
         "######",
         "######"}},
    {4, {"####",  // 1: a ring
         "#..#",
         "#..#",
         "####"}},
    {5, {".....",  // 2: a ring inside a blue border
         ".###.",
         ".#.#.",
         ".###.",
         "....."}},
    {5, {"#.#.#",  // 3: checkerboard
         ".#.#.",
         "#.#.#",
         ".#.#.",
         "#.#.#"}},
    {4, {"####",  // 4: all red
         "####",
         "####",
         "####"}},
    {6, {"#.#.#.",  // 5: vertical stripes
         "#.#.#.",
         "#.#.#.",
         "#.#.#.",
         "#.#.#.",
         "#.#.#."}},
    {7, {"...#...",  // 6: a plus
         "...#...",
         "...#...",
         "#######",
         "...#...",
         "...#...",
         "...#..."}},
    {7, {"#..#..#",  // 7: a star
         ".#.#.#.",
         "..###..",
         "#######",
         "..###..",
         ".#.#.#.",
         "#..#..#"}},
    {5, {"#####",  // 8: a frame around a hollow cross
         "##.##",
         "#.#.#",
         "##.##",
         "#####"}},
    {8, {"..####..",  // 9: a thick ring with its corners cut
         ".######.",
         "###..###",
         "##....##",
         "##....##",
         "###..###",
         ".######.",
         "..####.."}},
};
// clang-format on

}  // namespace

int pattern_size(int entry) { return kCatalogue[entry].size; }

void load_map(int32_t number) {
    // The numbers go out as they are loaded, back to back, so a console shows
    // the run as it happens.
    char digits[12];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(number));
    write_output(digits);

    const Pattern &pattern = kCatalogue[number % 10];
    NumCas = static_cast<int8_t>(pattern.size);
    for (int row = 0; row < pattern.size; row++) {
        for (int column = 0; column < pattern.size; column++) {
            level[column][row] = pattern.rows[row][column] == '#' ? 1 : 0;
        }
    }
    igualar();
}
