// SPDX-License-Identifier: MIT
// The playfield picture, pixel by pixel: both boards ring by ring, the score
// meter and its shimmer, and the labels read back whatever the state holds.
// The separator and the help text are in the golden frames
// (golden_frames_test.cpp), which hold the whole picture.
#include "render/playfield.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "board/board.h"
#include "game/frame.h"
#include "game/level.h"
#include "render/frame_buffer.h"
#include "support/headless.h"

namespace {

// How deep into a cell a pixel lies along one axis, by its offset 0 to 32 from
// the cell's left (or top) edge: 0 is the black frame, 1 to 4 the rings.
constexpr char kDepthAcross[] = "012233444444444444444444444332210";
static_assert(sizeof kDepthAcross == 34, "one depth for each of the 33 pixels across a cell");

// Grid contents, by column and row.
using Pattern = int32_t (*)(int column, int row);

int32_t all_blue(int, int) { return 0; }
int32_t first_column_red(int column, int) { return column == 0 ? 1 : 0; }
int32_t first_row_red(int, int row) { return row == 0 ? 1 : 0; }
int32_t checker(int column, int row) { return (column + row) % 2; }
int32_t diagonal(int column, int row) { return column == row ? 1 : 0; }
// Any value but 0 counts as red.
int32_t odd_values(int column, int row) {
    const int32_t values[] = {0, 2, -1, 0, 1000, INT32_MIN, 0, 1, INT32_MAX};
    return values[(3 * column + row) % 9];
}

struct PanelCase {
    const char *name;
    int board_size;
    Pattern play;
    Pattern target;
    int play_right;   // the play board runs in x from 10 to here
    int target_left;  // the target board runs in x from here to 632
};
void PrintTo(const PanelCase &c, std::ostream *out) { *out << c.name; }

class PlayfieldBoards : public HeadlessGame, public ::testing::WithParamInterface<PanelCase> {};

// Every pixel of a board's square, and the one-pixel frame around it, which must stay untouched.
::testing::AssertionResult board_drawn(int left, int right, const int32_t grid[kGridSize][kGridSize]) {
    const int bottom = 10 + (right - left);
    PixelCheck check;
    for (int y = 9; y <= bottom + 1; y++) {
        for (int x = left - 1; x <= right + 1; x++) {
            Rgb want = kUntouched;
            if (x >= left && x <= right && y >= 10 && y <= bottom) {
                const int column = (x - left) / 32, row = (y - 10) / 32;
                const int depth = std::min(kDepthAcross[(x - left) % 32], kDepthAcross[(y - 10) % 32]) - '0';
                if (depth == 0) {
                    want = kBlack;  // every border line, shared or outer
                } else {
                    want = (grid[column][row] == 0 ? kBlueRings : kRedRings)[depth - 1];
                }
            }
            check.expect(x, y, want, pixel_at(buffer, x, y));
        }
    }
    return check.result();
}

TEST_P(PlayfieldBoards, EveryCellIsFourRingsInABlackFrameAtItsPlace) {
    const PanelCase &panel = GetParam();
    NumCas = static_cast<int8_t>(panel.board_size);
    for (int column = 0; column < kGridSize; column++) {
        for (int row = 0; row < kGridSize; row++) {
            const bool active = column < panel.board_size && row < panel.board_size;
            // Red outside the square: it would show if anything drew it.
            juego[column][row] = active ? panel.play(column, row) : 1;
            level[column][row] = active ? panel.target(column, row) : 1;
        }
    }
    fill_untouched(buffer);

    create_table(current_view());

    EXPECT_TRUE(board_drawn(10, panel.play_right, juego)) << "play board";
    EXPECT_TRUE(board_drawn(panel.target_left, 632, level)) << "target board";
}

INSTANTIATE_TEST_SUITE_P(
    Grids, PlayfieldBoards,
    ::testing::Values(PanelCase{"title_4", 4, all_blue, all_blue, 138, 504},
                      PanelCase{"row_and_column_4", 4, first_row_red, first_column_red, 138, 504},
                      PanelCase{"checker_5", 5, checker, diagonal, 170, 472},
                      PanelCase{"odd_values_6", 6, odd_values, checker, 202, 440},
                      PanelCase{"diagonal_7", 7, diagonal, odd_values, 234, 408},
                      PanelCase{"column_and_row_8", 8, first_column_red, first_row_red, 266, 376},
                      PanelCase{"odd_values_8", 8, checker, odd_values, 266, 376}),
    [](const auto &test) { return std::string(test.param.name); });

class Playfield : public HeadlessGame {
protected:
    void draw_on_untouched() {
        fill_untouched(buffer);
        create_table(current_view());
    }
};

struct MeterCase {
    const char *name;
    int32_t timer;
    int bar_bottom;  // last row of the bar; 9 for no bar
};
void PrintTo(const MeterCase &c, std::ostream *out) { *out << c.name; }

class PlayfieldMeter : public Playfield, public ::testing::WithParamInterface<MeterCase> {};

TEST_P(PlayfieldMeter, BarHangsFromTheTopAndIsAsLongAsTheTimer) {
    timer = GetParam().timer;
    draw_on_untouched();
    const Rgb first_colour{10, 255, 0};
    PixelCheck check;
    for (int y = 0; y < kScreenHeight; y++) {
        for (int x = 298; x <= 314; x++) {
            const bool bar = x >= 300 && x <= 312 && y >= 10 && y <= GetParam().bar_bottom;
            check.expect(x, y, bar ? first_colour : kUntouched, pixel_at(buffer, x, y));
        }
    }
    EXPECT_TRUE(check.result());
}

INSTANTIATE_TEST_SUITE_P(Timers, PlayfieldMeter,
                         ::testing::Values(MeterCase{"full", 460, 470}, MeterCase{"half", 230, 240},
                                           MeterCase{"last_frame", 1, 11}, MeterCase{"empty", 0, 9},
                                           MeterCase{"below_zero", -1, 9},
                                           MeterCase{"far_below_zero", -460, 9}),
                         [](const auto &test) { return std::string(test.param.name); });

TEST_F(Playfield, MeterShimmersThroughTwentyOneRedsEvenWhileItIsEmpty) {
    const int reds[22] = {10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110,
                          120, 130, 140, 150, 160, 170, 180, 190, 200, 0,   10};
    for (int call = 0; call < 22; call++) {
        // Every third drawing has an empty meter: no bar, but the colour still moves on.
        timer = call % 3 == 1 ? 0 : 460 - call;
        draw_on_untouched();
        const Rgb want = timer > 0 ? Rgb{reds[call], 255, 0} : kUntouched;
        EXPECT_EQ(pixel_at(buffer, 306, 10), want) << "drawing " << call + 1;
        EXPECT_EQ(pixel_at(buffer, 300, 10 + timer), want) << "drawing " << call + 1;
    }
}

TEST_F(Playfield, TheRedrawOfEveryMoveStepsTheMeterColourToo) {
    draw_on_untouched();  // red 10
    ongame = 1;           // moves in play: the board redrawn under each flash
    show_move(0, 0);
    show_move(3, 3);
    draw_on_untouched();
    EXPECT_EQ(pixel_at(buffer, 306, 10), (Rgb{40, 255, 0}));
}

// The state behind the labels, and what the player reads there, written out.
struct LabelCase {
    const char *name;
    int board_size;
    int32_t moves, score, failures, nivel;
    const char *moves_label, *level_label, *failures_label, *score_label;
};
void PrintTo(const LabelCase &c, std::ostream *out) { *out << c.name; }

class PlayfieldLabels : public Playfield, public ::testing::WithParamInterface<LabelCase> {};

// A label as drawn: its place (left edge and top), its text, its background
// and the offset of its second pass, if it is struck twice.
struct Label {
    const char *name;
    int left, top;
    std::string text;
    const Rgb *background;
    int double_strike_dx;
    bool covers(int x, int y) const {
        // One column more for the score's second pass.
        return x >= left && x <= left + 8 * static_cast<int>(text.size()) && y >= top && y < top + 8;
    }
};

TEST_P(PlayfieldLabels, ReadTheStateAtTheLowerLeft) {
    const LabelCase &labels = GetParam();
    NumCas = static_cast<int8_t>(labels.board_size);
    movleft = labels.moves;
    score = labels.score;
    lives = labels.failures;
    nivel = labels.nivel;
    draw_on_untouched();

    // White glyphs on nothing, but the score: on a navy box, struck twice one
    // pixel apart. The moves stand under the play board.
    const Label shown[] = {
        {"moves label", 10, 32 * labels.board_size + 20, labels.moves_label, &kUntouched, 0},
        {"level label", 11, 410, labels.level_label, &kUntouched, 0},
        {"failures label", 11, 440, labels.failures_label, &kUntouched, 0},
        {"score label", 10, 460, labels.score_label, &kNavy, 1},
    };
    for (const Label &label : shown) {
        EXPECT_TRUE(
            shows_text(buffer, label.left, label.top, label.text, label.background, label.double_strike_dx))
            << label.name;
    }

    // Nothing else between the play board and the bottom, left of the meter.
    PixelCheck elsewhere;
    for (int y = 32 * labels.board_size + 11; y < kScreenHeight; y++) {
        for (int x = 0; x < 300; x++) {
            if (std::none_of(std::begin(shown), std::end(shown),
                             [&](const Label &label) { return label.covers(x, y); })) {
                elsewhere.expect(x, y, kUntouched, pixel_at(buffer, x, y));
            }
        }
    }
    EXPECT_TRUE(elsewhere.result());
}

INSTANTIATE_TEST_SUITE_P(
    States, PlayfieldLabels,
    ::testing::Values(
        LabelCase{"title", 4, 0, 0, 0, -1, "Moves left: 0", "Level: 0", "Failed: 0", "Score: 0"},
        LabelCase{"first_level", 4, 1, 0, 0, 1, "Moves left: 1", "Level: 0", "Failed: 0", "Score: 0"},
        LabelCase{"second_level", 5, 2, 1460, 1, 3, "Moves left: 2", "Level: 1", "Failed: 1", "Score: 1460"},
        LabelCase{"middle", 6, 3, 52000, 12, 101, "Moves left: 3", "Level: 50", "Failed: 12", "Score: 52000"},
        LabelCase{"seven", 7, 4, 7, 3, 57, "Moves left: 4", "Level: 28", "Failed: 3", "Score: 7"},
        LabelCase{"last_level", 8, 4, 1234567, 150, 199, "Moves left: 4", "Level: 99", "Failed: 150",
                  "Score: 1234567"},
        // Printed whatever they hold; halving the counter truncates toward zero.
        LabelCase{"negative", 8, -1, -100, -2, -3, "Moves left: -1", "Level: -1", "Failed: -2",
                  "Score: -100"}),
    [](const auto &test) { return std::string(test.param.name); });

}  // namespace
