// SPDX-License-Identifier: MIT
// puzzle.h -- the game's rules as a player knows them, written down once for
// every test that plays: which cells a move flips, how many moves a level
// grants, a solver for the boards a test has read, the ten target patterns,
// and what the game prints as it loads them. Nothing here asks the game's
// own code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace puzzle {

constexpr int kLargestBoard = 8;

// A board's red cells, or the cells two boards differ in: bit 8 * column + row.
using Cells = uint64_t;
constexpr Cells cell_bit(int column, int row) { return Cells{1} << (8 * column + row); }

struct Centre {
    int column;
    int row;
    bool operator==(const Centre &other) const { return column == other.column && row == other.row; }
};

// The cells a click at the centre flips: its 3 by 3 block, clipped to a
// board of `size` cells a side.
Cells block(int size, Centre centre);
bool in_block(int size, Centre centre, int column, int row);

// Exactly `moves` centres that turn `play` into `target` on a board of `size`,
// fewest distinct blocks first (a block clicked twice undoes itself, so spare
// moves go in pairs); empty when there is no such answer.
std::vector<Centre> solving_moves(int size, Cells play, Cells target, int moves);
// Exactly `moves` centres after which `play` still differs from `target`
// (zero moves only when the boards already differ).
std::vector<Centre> failing_moves(int size, Cells play, Cells target, int moves);

// The moves the game grants on the level its label shows as `level`: one,
// one more on the last two levels of every five, one more per fifty levels.
int move_budget(int level);

// The ten target patterns as a player sees them on the right, drawn row by
// row from the top, '1' for a red cell: the level shown as `level` shows
// pattern level / 5 % 10 up to level 99.
struct Pattern {
    int size;
    // The red cells, counted apart from the rows as a check on them.
    int red;
    const char *rows[kLargestBoard];
};
const Pattern &catalogue_pattern(int number);
// The red cells of pattern `number` % 10.
Cells pattern_cells(int number);

// The pattern number the game prints as it sets up level `level` (up to 99).
int fixed_pattern_number(int level);
// What standard output holds, as far as it is fixed, once the game has
// loaded `levels` patterns: five levels each of patterns 0 to 19, then one
// random pattern (a single digit) per level.
std::string fixed_pattern_numbers(int levels);
bool well_formed_pattern_numbers(const std::string &output, int levels);

}  // namespace puzzle
