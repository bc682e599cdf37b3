// SPDX-License-Identifier: MIT
// puzzle.cpp -- the rules, the solver, the patterns and their numbers.
#include "support/puzzle.h"

#include <algorithm>
#include <cstdlib>

namespace puzzle {

// Models the game as arithmetic on 64-bit sets of cells. A click is an exclusive or with its
// clipped block, so the order of clicks does not matter and the blocks of a plan must combine to
// exactly the cells where the two boards differ. The solver searches for such a choice, and
// failing_moves spoils its answer by one click. The remaining functions give the expected move
// budget, target patterns and printed numbers, each worked out from a level or pattern number.
bool in_block(int size, Centre centre, int column, int row) {
    return column >= 0 && row >= 0 && column < size && row < size && std::abs(column - centre.column) <= 1 &&
           std::abs(row - centre.row) <= 1;
}

// In a corner only 4 of the 9 cells are left: centre (0, 0) gives bits 0, 1, 8 and 9.
Cells block(int size, Centre centre) {
    Cells cells = 0;
    for (int column = 0; column < size; column++) {
        for (int row = 0; row < size; row++) {
            if (in_block(size, centre, column, row)) {
                cells |= cell_bit(column, row);
            }
        }
    }
    return cells;
}

namespace {

// Depth-first over distinct centres in board order: `left` more blocks from
// index `first` on must flip exactly the cells in `wanted`.
bool choose(const std::vector<Cells> &blocks, size_t first, int left, Cells wanted,
            std::vector<size_t> &chosen) {
    if (left == 0) {
        return wanted == 0;
    }
    // Stops where too few blocks remain: with 16 blocks and 2 to choose, the first is at most
    // index 14.
    for (size_t i = first; i + static_cast<size_t>(left) <= blocks.size(); i++) {
        chosen.push_back(i);
        // Removing the block from `wanted` and going on from i + 1 keeps the centres distinct and
        // tries each combination once.
        if (choose(blocks, i + 1, left - 1, wanted ^ blocks[i], chosen)) {
            return true;
        }
        chosen.pop_back();
    }
    return false;
}

}  // namespace

std::vector<Centre> solving_moves(int size, Cells play, Cells target, int moves) {
    std::vector<Centre> centres;
    std::vector<Cells> blocks;
    for (int column = 0; column < size; column++) {
        for (int row = 0; row < size; row++) {
            centres.push_back({column, row});
            blocks.push_back(block(size, {column, row}));
        }
    }
    // Only counts of the same parity as `moves` are tried, since spare clicks come in pairs: 3
    // moves try 1 and 3, 4 moves try 0, 2 and 4.
    for (int distinct = moves % 2; distinct <= moves; distinct += 2) {
        std::vector<size_t> chosen;
        if (choose(blocks, 0, distinct, play ^ target, chosen)) {
            std::vector<Centre> plan;
            for (size_t i : chosen) {
                plan.push_back(centres[i]);
            }
            // Any centre would do, as two clicks cancel. One distinct block with 3 moves becomes
            // the same centre three times, which flips it once.
            const Centre spare = plan.empty() ? Centre{0, 0} : plan.front();
            while (static_cast<int>(plan.size()) < moves) {
                plan.push_back(spare);
                plan.push_back(spare);
            }
            return plan;
        }
    }
    return {};
}

std::vector<Centre> failing_moves(int size, Cells play, Cells target, int moves) {
    if (moves == 0) {
        return {};
    }
    std::vector<Centre> plan = solving_moves(size, play, target, moves);
    // Zero moves has returned already, so an empty plan can only mean that there is no answer.
    if (plan.empty()) {
        // No answer of that length: any moves fail.
        return std::vector<Centre>(static_cast<size_t>(moves), Centre{0, 0});
    }
    // Different centres flip different blocks, so changing one click of an
    // answer for another block always leaves a difference.
    Centre &last = plan.back();
    last = last == Centre{1, 1} ? Centre{2, 2} : Centre{1, 1};
    return plan;
}

// Level 49 gives 1 + 1 + 0 = 2, level 50 gives 1 + 0 + 1 = 2 and level 53 gives 1 + 1 + 1 = 3.
int move_budget(int level) { return 1 + (level % 5 >= 3 ? 1 : 0) + level / 50; }

namespace {

// clang-format off
const Pattern kCatalogue[10] = {
    {6, 36, {"111111", "111111", "111111", "111111", "111111", "111111"}},
    {4, 12, {"1111", "1001", "1001", "1111"}},
    {5, 8, {"00000", "01110", "01010", "01110", "00000"}},
    {5, 13, {"10101", "01010", "10101", "01010", "10101"}},
    {4, 16, {"1111", "1111", "1111", "1111"}},
    {6, 18, {"101010", "101010", "101010", "101010", "101010", "101010"}},
    {7, 13, {"0001000", "0001000", "0001000", "1111111", "0001000", "0001000", "0001000"}},
    {7, 25, {"1001001", "0101010", "0011100", "1111111", "0011100", "0101010", "1001001"}},
    {5, 21, {"11111", "11011", "10101", "11011", "11111"}},
    {8, 40, {"00111100", "01111110", "11100111", "11000011", "11000011", "11100111", "01111110", "00111100"}},
};
// clang-format on

}  // namespace

const Pattern &catalogue_pattern(int number) { return kCatalogue[number % 10]; }

Cells pattern_cells(int number) {
    const Pattern &pattern = catalogue_pattern(number);
    Cells cells = 0;
    for (int row = 0; row < pattern.size; row++) {
        for (int column = 0; column < pattern.size; column++) {
            // The strings are indexed row first, while cell_bit takes the column first.
            if (pattern.rows[row][column] == '1') {
                cells |= cell_bit(column, row);
            }
        }
    }
    return cells;
}

int fixed_pattern_number(int level) { return level / 5; }

std::string fixed_pattern_numbers(int levels) {
    std::string numbers;
    // Twelve levels give "000001111122". From level 50 on each number has two digits, so the full
    // 100 levels make 50 + 100 = 150 characters.
    for (int level = 0; level < std::min(levels, 100); level++) {
        numbers += std::to_string(fixed_pattern_number(level));
    }
    return numbers;
}

bool well_formed_pattern_numbers(const std::string &output, int levels) {
    const std::string fixed = fixed_pattern_numbers(levels);
    const size_t random_ones = static_cast<size_t>(std::max(0, levels - 100));
    // The length is checked first, which keeps the start of the random digits within the string:
    // 103 levels need 150 + 3 = 153 characters.
    return output.size() == fixed.size() + random_ones && output.compare(0, fixed.size(), fixed) == 0 &&
           std::all_of(output.begin() + static_cast<long>(fixed.size()), output.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace puzzle
