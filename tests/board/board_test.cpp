// SPDX-License-Identifier: MIT
// The move rule, the comparison and the pattern catalogue.
#include "board/board.h"
#include "board/patterns.h"
#include "game/frame.h"
#include "render/frame_buffer.h"
#include "support/headless.h"
#include "support/puzzle.h"

#include <string>

namespace {

class Board : public HeadlessGame {};

int red_cells(const int32_t grid[kGridSize][kGridSize]) {
    int count = 0;
    for (int c = 0; c < kGridSize; c++) {
        for (int r = 0; r < kGridSize; r++) {
            count += grid[c][r];
        }
    }
    return count;
}

struct MoveCase {
    const char *name;
    int board_size;
    int column, row;
    int flipped;
};
void PrintTo(const MoveCase &c, std::ostream *out) { *out << c.name; }

class MoveRule : public HeadlessGame, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveRule, FlipsTheClippedBlockAndFlashesOnlyInPlay) {
    const MoveCase &move = GetParam();
    for (int flashing : {0, 1}) {
        SCOPED_TRACE(flashing ? "in play" : "in a scramble");
        reset_board();
        NumCas = static_cast<int8_t>(move.board_size);
        ongame = flashing;
        paused_ms = 0;
        clear_bitmap(screen);

        // In play the frame shows the move; a scramble makes it alone.
        if (flashing) {
            show_move(move.column, move.row);
        } else {
            vuelta(move.column, move.row);
        }

        EXPECT_EQ(red_cells(juego), move.flipped);
        for (int c = 0; c < kGridSize; c++) {
            for (int r = 0; r < kGridSize; r++) {
                const bool in_block =
                    c >= move.column - 1 && c <= move.column + 1 && r >= move.row - 1 && r <= move.row + 1;
                const bool active = c < move.board_size && r < move.board_size;
                ASSERT_EQ(juego[c][r], in_block && active ? 1 : 0) << "cell " << c << ", " << r;
                if (!active) {
                    continue;
                }
                // The middle of the cell's square is white exactly when it flashed.
                const Rgb middle = pixel_at(buffer, 26 + 32 * c, 26 + 32 * r);
                EXPECT_EQ(middle == kWhite, flashing && in_block) << "cell " << c << ", " << r;
            }
        }
        // In play the move shows itself and holds it for 150 ms, even when
        // nothing flipped; the scramble neither shows nor waits.
        EXPECT_EQ(paused_ms, flashing ? 150u : 0u);
        EXPECT_EQ(pixel_at(screen, 316, 100) == kWhite, flashing == 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Centres, MoveRule,
    ::testing::Values(MoveCase{"inside", 4, 1, 2, 9}, MoveCase{"edge", 4, 0, 2, 6},
                      MoveCase{"corner", 4, 3, 3, 4}, MoveCase{"corner_of_8", 8, 7, 0, 4},
                      MoveCase{"just_left_of_board", 4, -1, 1, 3}, MoveCase{"just_below_board", 5, 2, 5, 3},
                      MoveCase{"diagonally_off", 4, 4, 4, 1}, MoveCase{"two_beyond", 4, 5, 1, 0},
                      MoveCase{"far_negative", 8, -2, -2, 0}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(Board, FlashCoversTheWholeCellSquareIncludingItsBorder) {
    ongame = 1;
    show_move(0, 0);  // flips (0,0), (0,1), (1,0), (1,1)
    EXPECT_EQ(pixel_at(buffer, 10, 10), kWhite);
    EXPECT_EQ(pixel_at(buffer, 74, 74), kWhite);   // the far corner of cell (1, 1)
    EXPECT_NE(pixel_at(buffer, 75, 75), kWhite);   // cell (2, 2) was not touched
    EXPECT_NE(pixel_at(buffer, 106, 26), kWhite);  // nor cell (2, 0) past its shared border
}

TEST_F(Board, AMoveIsItsOwnInverseAndMovesCommute) {
    NumCas = 6;
    const int centres[][2] = {{0, 0}, {2, 3}, {5, 5}, {3, 0}, {1, 4}};
    for (const auto &centre : centres) {
        vuelta(centre[0], centre[1]);
    }
    EXPECT_EQ(check(), 0);
    for (int i = 4; i >= 0; i -= 2) {  // the same centres in another order
        vuelta(centres[i][0], centres[i][1]);
    }
    vuelta(centres[1][0], centres[1][1]);
    vuelta(centres[3][0], centres[3][1]);
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(red_cells(juego), 0);
}

TEST_F(Board, CheckComparesOnlyTheActiveSquare) {
    NumCas = 4;
    level[5][5] = 1;  // outside the square: never compared
    EXPECT_EQ(check(), 1);
    level[3][3] = 1;
    EXPECT_EQ(check(), 0);
    juego[3][3] = 1;
    EXPECT_EQ(check(), 1);
    juego[0][3] = 1;
    EXPECT_EQ(check(), 0);
}

// The catalogue as a player sees it (support/puzzle.cpp, which the browser
// tests read the page's boards against too), each entry as its number and ten more.
class Catalogue : public HeadlessGame, public ::testing::WithParamInterface<int> {};

TEST_P(Catalogue, LoadsTheEntryAndPrintsTheNumber) {
    const puzzle::Pattern &pattern = puzzle::catalogue_pattern(GetParam());
    for (int number : {GetParam(), GetParam() + 10}) {
        reset_board();
        juego[0][0] = 1;
        game_output.clear();
        load_map(number);
        EXPECT_EQ(game_output, std::to_string(number));
        ASSERT_EQ(NumCas, pattern.size);
        EXPECT_EQ(red_cells(level), pattern.red);
        for (int r = 0; r < pattern.size; r++) {
            for (int c = 0; c < pattern.size; c++) {
                EXPECT_EQ(level[c][r], pattern.rows[r][c] == '1' ? 1 : 0) << "column " << c << ", row " << r;
            }
        }
        EXPECT_EQ(check(), 1);
        EXPECT_EQ(red_cells(juego), pattern.red);
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, Catalogue, ::testing::Range(0, 10),
                         [](const auto &test) { return "pattern_" + std::to_string(test.param); });

TEST_F(Board, ASmallerPatternLeavesTheLargerOnesCellsOutsideItsSquare) {
    load_map(9);
    load_map(1);
    load_map(19);
    load_map(3);
    EXPECT_EQ(game_output, "91193");
    EXPECT_EQ(NumCas, 5);
    EXPECT_EQ(level[6][2], 1);  // from pattern 9, never drawn or compared
    EXPECT_EQ(juego[6][2], 1);
    EXPECT_EQ(check(), 1);
}

}  // namespace
