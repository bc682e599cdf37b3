// SPDX-License-Identifier: MIT
// The playfield picture, pixel by pixel: both boards ring by ring, the
// separator, the score meter and its shimmer, the help text, the labels, and
// the whole title frame against a stored picture.
#include "render/playfield.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "game/level.h"
#include "render/frame_buffer.h"
#include "support/headless.h"

namespace {

// The rings of a cell, outer to inner.
constexpr Rgb kBlueLayers[4] = {{0, 0, 255}, {64, 64, 255}, {128, 128, 255}, {192, 192, 255}};
constexpr Rgb kRedLayers[4] = {{255, 0, 0}, {255, 64, 64}, {255, 128, 128}, {255, 192, 192}};

// How deep into a cell a pixel lies along one axis, by its offset 0 to 32 from
// the cell's left (or top) edge: 0 is the black frame, 1 to 4 the layers.
constexpr char kDepthAcross[] = "012233444444444444444444444332210";
static_assert(sizeof kDepthAcross == 34, "one depth for each of the 33 pixels across a cell");

// A 640 by 480 bitmap for drawing what the picture, or a piece of it, should look like.
OwnedBitmap untouched_scratch() { return untouched_bitmap(kScreenWidth, kScreenHeight); }

// The pixels of a rectangle (both corners included) of the buffer against the
// same rectangle of a reference picture.
::testing::AssertionResult matches(BITMAP *reference, int left, int top, int right, int bottom) {
    PixelCheck check;
    for (int y = top; y <= bottom; y++) {
        for (int x = left; x <= right; x++) {
            check.expect(x, y, pixel_at(reference, x, y), pixel_at(buffer, x, y));
        }
    }
    return check.result();
}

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
                    want = (grid[column][row] == 0 ? kBlueLayers : kRedLayers)[depth - 1];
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

    create_table();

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
    [](const auto &info) { return std::string(info.param.name); });

class Playfield : public HeadlessGame {
protected:
    void draw_on_untouched() {
        fill_untouched(buffer);
        create_table();
    }
};

TEST_F(Playfield, SeparatorIsTwoFullHeightLinesWithNothingBetween) {
    for (int size : {4, 8}) {
        SCOPED_TRACE("board size " + std::to_string(size));
        NumCas = static_cast<int8_t>(size);
        draw_on_untouched();
        // From just right of the meter to just left of the widest target board and help text.
        PixelCheck check;
        for (int y = 0; y < kScreenHeight; y++) {
            for (int x = 313; x <= 365; x++) {
                check.expect(x, y, x == 316 || x == 324 ? kWhite : kUntouched, pixel_at(buffer, x, y));
            }
        }
        EXPECT_TRUE(check.result());
    }
}

struct MeterCase {
    const char *name;
    int32_t timer;
    int bar_bottom;  // last row of the bar; 9 for no bar
};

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
                         [](const auto &info) { return std::string(info.param.name); });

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
    ongame = 0;           // a scramble's moves: redrawn, never shown
    vuelta(0, 0);
    vuelta(3, 3);
    draw_on_untouched();
    EXPECT_EQ(pixel_at(buffer, 306, 10), (Rgb{40, 255, 0}));
}

// The help text with its right end at x = 629: where each line starts, and the
// first and last columns that show white (the font leaves the right edge of
// most glyphs blank, so few lines reach 629 itself).
struct HelpLine {
    int top;
    const char *text;
    int left;
    int first_white, last_white;
};
const HelpLine kHelp[] = {
    {320, "How to play:", 534, 534, 626},
    {330, "By clicking on any block on the", 382, 382, 627},
    {340, "left panel you will change the", 390, 391, 627},
    {350, "colur of the block and the blocks", 366, 366, 627},
    {360, "arround.", 566, 566, 626},
    {370, "You have to match the right panel", 366, 366, 626},
    {380, "In the number of moves shown at", 382, 383, 627},
    {390, "the bottom of the left map.", 414, 414, 626},
    {400, "The vertical green bar is a score", 366, 366, 627},
    {410, "meter. The sooner you complete", 390, 390, 627},
    {420, "the level, the more points you", 390, 390, 628},
    {430, "will earn.", 550, 550, 626},
};

// The columns holding white in rows top to top + 7 of a bitmap, right of the separator.
std::pair<int, int> white_extent(BITMAP *bitmap, int top) {
    int first = kScreenWidth, last = -1;
    for (int y = top; y < top + 8; y++) {
        for (int x = 325; x < kScreenWidth; x++) {
            if (pixel_at(bitmap, x, y) == kWhite) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

TEST_F(Playfield, HelpTextEndsAtX629LineByLineUnderTheTargetBoard) {
    OwnedBitmap reference = untouched_scratch();
    for (const HelpLine &line : kHelp) {
        textprintf_ex(reference.get(), font, line.left, line.top, makecol(255, 255, 255),
                      line.top == 320 ? makecol(0, 0, 128) : -1, "%s", line.text);
    }
    for (int size : {4, 8}) {
        SCOPED_TRACE("board size " + std::to_string(size));
        NumCas = static_cast<int8_t>(size);
        draw_on_untouched();
        // Everything right of the separator and below the target board: the help and nothing else.
        EXPECT_TRUE(matches(reference.get(), 325, 32 * size + 12, kScreenWidth - 1, kScreenHeight - 1));
        for (const HelpLine &line : kHelp) {
            SCOPED_TRACE(line.text);
            EXPECT_EQ(white_extent(buffer, line.top), std::make_pair(line.first_white, line.last_white));
        }
    }
}

// Whether any pixel of the buffer on a line (both ends included) is navy.
bool navy_along(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; y++) {
        for (int x = x1; x <= x2; x++) {
            if (pixel_at(buffer, x, y) == kNavy) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(Playfield, HeadingSitsOnANavyBoxFrom534To629) {
    draw_on_untouched();
    for (int y = 319; y <= 328; y++) {
        for (int x = 533; x <= 630; x++) {
            const bool box = x >= 534 && x <= 629 && y >= 320 && y <= 327;
            const Rgb got = pixel_at(buffer, x, y);
            if (box) {
                EXPECT_TRUE(got == kNavy || got == kWhite) << "(" << x << ", " << y << ") is " << got;
            } else {
                EXPECT_EQ(got, kUntouched) << "(" << x << ", " << y << ")";
            }
        }
    }
    // The box fills the text's cells out to their edges: each side shows navy somewhere.
    EXPECT_TRUE(navy_along(534, 320, 534, 327)) << "left side";
    EXPECT_TRUE(navy_along(629, 320, 629, 327)) << "right side";
    EXPECT_TRUE(navy_along(534, 320, 629, 320)) << "top side";
    EXPECT_TRUE(navy_along(534, 327, 629, 327)) << "bottom side";
}

struct LabelCase {
    const char *name;
    int board_size;
    int32_t moves, score, failures, nivel;
    int moves_top;
    const char *level_shown;  // the counter halved, toward zero
};

class PlayfieldLabels : public Playfield, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(PlayfieldLabels, ReadTheStateAtTheLowerLeft) {
    const LabelCase &labels = GetParam();
    NumCas = static_cast<int8_t>(labels.board_size);
    movleft = labels.moves;
    score = labels.score;
    lives = labels.failures;
    nivel = labels.nivel;
    draw_on_untouched();

    const int white = makecol(255, 255, 255);
    OwnedBitmap moves = untouched_scratch();
    textprintf_ex(moves.get(), font, 10, labels.moves_top, white, -1, "Moves left: %d", labels.moves);
    EXPECT_TRUE(matches(moves.get(), 0, labels.moves_top - 1, 299, labels.moves_top + 8)) << "moves label";

    OwnedBitmap level_label = untouched_scratch();
    textprintf_ex(level_label.get(), font, 11, 410, white, -1, "Level: %s", labels.level_shown);
    EXPECT_TRUE(matches(level_label.get(), 0, 409, 299, 418)) << "level label";

    OwnedBitmap failed = untouched_scratch();
    textprintf_ex(failed.get(), font, 11, 440, white, -1, "Failed: %d", labels.failures);
    EXPECT_TRUE(matches(failed.get(), 0, 439, 299, 448)) << "failures label";

    // Double-struck: the boxed pass at 10, then the bare pass at 11 over it.
    OwnedBitmap score_label = untouched_scratch();
    textprintf_ex(score_label.get(), font, 10, 460, white, makecol(0, 0, 128), "Score: %d", labels.score);
    textprintf_ex(score_label.get(), font, 11, 460, white, -1, "Score: %d", labels.score);
    EXPECT_TRUE(matches(score_label.get(), 0, 459, 299, 468)) << "score label";
}

INSTANTIATE_TEST_SUITE_P(States, PlayfieldLabels,
                         ::testing::Values(LabelCase{"title", 4, 0, 0, 0, -1, 148, "0"},
                                           LabelCase{"first_level", 4, 1, 0, 0, 1, 148, "0"},
                                           LabelCase{"second_level", 5, 2, 1460, 1, 3, 180, "1"},
                                           LabelCase{"middle", 6, 3, 52000, 12, 101, 212, "50"},
                                           LabelCase{"seven", 7, 4, 7, 3, 57, 244, "28"},
                                           LabelCase{"last_level", 8, 4, 1234567, 150, 199, 276, "99"},
                                           // Printed whatever they hold; halving truncates toward zero.
                                           LabelCase{"negative", 8, -1, -100, -2, -3, 276, "-1"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Playfield, ScoreBoxIsNavyFromX10AndTheSecondPassShowsOnIt) {
    score = 880;
    draw_on_untouched();
    const int box_right = 89;  // ten characters of eight pixels from x = 10
    for (int y = 459; y <= 468; y++) {
        EXPECT_EQ(pixel_at(buffer, 9, y), kUntouched) << "y " << y;
        for (int x = 10; x <= box_right; x++) {
            const Rgb got = pixel_at(buffer, x, y);
            if (y == 459 || y == 468) {
                EXPECT_EQ(got, kUntouched) << "(" << x << ", " << y << ")";
            } else {
                EXPECT_TRUE(got == kNavy || got == kWhite) << "(" << x << ", " << y << ") is " << got;
            }
        }
    }
    EXPECT_TRUE(navy_along(10, 460, 10, 467)) << "the box starts at x = 10";
    // The single boxed pass alone leaves navy where the bare pass, one pixel
    // right, puts white; the picture must show that white.
    OwnedBitmap single = untouched_scratch();
    textprintf_ex(single.get(), font, 10, 460, makecol(255, 255, 255), makecol(0, 0, 128), "Score: 880");
    int thickened = 0;
    for (int y = 460; y <= 467; y++) {
        for (int x = 10; x <= box_right; x++) {
            thickened += pixel_at(single.get(), x, y) == kNavy && pixel_at(buffer, x, y) == kWhite;
        }
    }
    EXPECT_GT(thickened, 0);
}

// A whole frame as text: a colour table, then each row as runs of
// <colour letter><length>, or "=" for a row repeating the one above.
std::string encode_frame(BITMAP *bitmap) {
    const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::map<int, char> letter_of;  // by packed r, g, b
    std::vector<Rgb> palette;
    std::ostringstream rows;
    std::string previous;
    for (int y = 0; y < bitmap->h; y++) {
        std::ostringstream row;
        int x = 0;
        while (x < bitmap->w) {
            const Rgb rgb = pixel_at(bitmap, x, y);
            int run = 1;
            while (x + run < bitmap->w && pixel_at(bitmap, x + run, y) == rgb) {
                run++;
            }
            const int key = (rgb.r << 16) | (rgb.g << 8) | rgb.b;
            if (!letter_of.count(key)) {
                if (palette.size() + 1 >= sizeof letters) {
                    return "too many colours";
                }
                letter_of[key] = letters[palette.size()];
                palette.push_back(rgb);
            }
            row << letter_of[key] << run;
            x += run;
        }
        rows << (row.str() == previous ? "=" : row.str()) << "\n";
        previous = row.str();
    }
    std::ostringstream frame;
    frame << "twinflip-frame " << bitmap->w << " " << bitmap->h << " " << palette.size() << "\n";
    for (size_t i = 0; i < palette.size(); i++) {
        frame << letters[i] << " " << palette[i].r << " " << palette[i].g << " " << palette[i].b << "\n";
    }
    return frame.str() + rows.str();
}

// The pixels of an encoded frame, row after row; empty if the text is not one.
std::vector<Rgb> decode_frame(const std::string &text) {
    std::istringstream in(text);
    std::string magic;
    int width = 0, height = 0, colours = 0;
    in >> magic >> width >> height >> colours;
    if (magic != "twinflip-frame" || width != kScreenWidth || height != kScreenHeight) {
        return {};
    }
    std::map<char, Rgb> palette;
    for (int i = 0; i < colours; i++) {
        char letter;
        Rgb rgb;
        in >> letter >> rgb.r >> rgb.g >> rgb.b;
        palette[letter] = rgb;
    }
    std::vector<Rgb> pixels;
    std::vector<Rgb> previous;
    for (int y = 0; y < height; y++) {
        std::string row;
        in >> row;
        std::vector<Rgb> line;
        if (row == "=") {
            line = previous;
        }
        for (size_t at = 0; row != "=" && at < row.size();) {
            const char letter = row[at++];
            size_t digits = 0;
            const int run = std::stoi(row.substr(at), &digits);
            at += digits;
            line.insert(line.end(), run, palette.count(letter) ? palette[letter] : kUntouched);
        }
        if (static_cast<int>(line.size()) != width) {
            return {};
        }
        pixels.insert(pixels.end(), line.begin(), line.end());
        previous = line;
    }
    return pixels;
}

std::string golden_path(const char *name) { return std::string(TWINFLIP_TEST_SOURCE_DIR "/golden/") + name; }

// The first frame after start-up, as the player sees it: both empty 4 by 4
// boards, the full meter, the separator, the help, the labels, the title text
// and the pointer on the first cell. Rewritten, on purpose only, by running
// with TWINFLIP_UPDATE_GOLDEN=1.
TEST_F(Playfield, TitleFrameMatchesTheStoredPicture) {
    ASSERT_TRUE(run_frames(1));
    const std::string actual = encode_frame(test_screen());
    const std::string path = golden_path("title_frame.txt");
    const char *update = std::getenv("TWINFLIP_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream out(path, std::ios::binary);
        out << actual;
        ASSERT_TRUE(out.good()) << "could not write " << path;
        std::printf("rewrote %s\n", path.c_str());
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no stored picture at " << path
                           << "; make it with TWINFLIP_UPDATE_GOLDEN=1 once the frame is right";
    std::ostringstream stored;
    stored << in.rdbuf();
    const std::vector<Rgb> want = decode_frame(stored.str());
    ASSERT_EQ(want.size(), static_cast<size_t>(kScreenWidth * kScreenHeight)) << path << " is not a frame";

    PixelCheck check;
    for (int y = 0; y < kScreenHeight; y++) {
        for (int x = 0; x < kScreenWidth; x++) {
            check.expect(x, y, want[y * kScreenWidth + x], pixel_at(test_screen(), x, y));
        }
    }
    const ::testing::AssertionResult same = check.result();
    if (!same) {
        const std::string saved = ::testing::TempDir() + "title_frame.actual.txt";
        std::ofstream(saved, std::ios::binary) << actual;
        ADD_FAILURE() << same.message() << "\nthis frame is saved in " << saved;
    }
}

}  // namespace
