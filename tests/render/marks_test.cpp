// SPDX-License-Identifier: MIT
// Red blocks told apart without colour. Asked for, every red block of both
// boards carries the same small sign, at every board size and under the
// highlight, dark enough against the block in grey to read; no blue block
// carries one, nor a block that a move's flash turns white, and nothing else
// in the picture changes. Not asked for, the picture is the game's own,
// which the golden frames hold byte for byte.
#include "render/playfield.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "game/frame.h"
#include "game/held_pointer.h"
#include "render/frame_buffer.h"
#include "render/pointer.h"
#include "support/headless.h"

namespace {

// What marking changed in one cell: each pixel that differs, by its offsets
// from the cell's left and top edges (0 to 32), and its colour marked.
using Mark = std::map<std::pair<int, int>, Rgb>;

// A frame's picture of the game's state as it stands: the playfield, then
// the highlight and the pointer. The meter's shimmer starts afresh each
// time, so two pictures of one state differ only by the setting.
OwnedBitmap frame_picture() {
    reset_playfield();
    hold_pointer();
    const View view = current_view();
    clear_bitmap(buffer);
    create_table(view);
    dibujar_cursor(view);
    OwnedBitmap copy(create_bitmap(kScreenWidth, kScreenHeight));
    blit(buffer, copy.get(), 0, 0, 0, 0, kScreenWidth, kScreenHeight);
    return copy;
}

// The same state's picture without marks and with them.
std::pair<OwnedBitmap, OwnedBitmap> pictures_without_and_with_marks() {
    show_marks(false);
    OwnedBitmap plain = frame_picture();
    show_marks(true);
    return {std::move(plain), frame_picture()};
}

// A block of either board: where its square begins in the picture, and the
// value it shows.
struct Block {
    bool play;  // on the play board, or the target
    int column, row;
    int32_t value;
    int left() const { return play ? cell_edge(column) : 632 - 32 * (NumCas - column); }
    int top() const { return cell_edge(row); }
};
void PrintTo(const Block &block, std::ostream *out) {
    *out << (block.play ? "play" : "target") << " block (" << block.column << ", " << block.row << ")";
}
std::string name_of(const Block &block) { return ::testing::PrintToString(block); }

std::vector<Block> blocks_of_both_boards() {
    std::vector<Block> blocks;
    for (int column = 0; column < NumCas; column++) {
        for (int row = 0; row < NumCas; row++) {
            blocks.push_back({true, column, row, juego[column][row]});
            blocks.push_back({false, column, row, level[column][row]});
        }
    }
    return blocks;
}

Mark difference_in(const Block &block, BITMAP *marked, BITMAP *plain) {
    Mark mark;
    for (int dy = 0; dy <= 32; dy++) {
        for (int dx = 0; dx <= 32; dx++) {
            const Rgb seen = pixel_at(marked, block.left() + dx, block.top() + dy);
            if (seen != pixel_at(plain, block.left() + dx, block.top() + dy)) {
                mark[{dx, dy}] = seen;
            }
        }
    }
    return mark;
}

int pixels_that_differ(BITMAP *marked, BITMAP *plain) {
    int differing = 0;
    for (int y = 0; y < kScreenHeight; y++) {
        for (int x = 0; x < kScreenWidth; x++) {
            differing += pixel_at(marked, x, y) != pixel_at(plain, x, y) ? 1 : 0;
        }
    }
    return differing;
}

// A colour's relative luminance: its grey, as the eye weighs red, green and
// blue; and the contrast of two colours by it, 1 (alike in grey) to 21.
double luminance(const Rgb &colour) {
    const auto linear = [](int value) {
        const double share = value / 255.0;
        return share <= 0.04045 ? share / 12.92 : std::pow((share + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double contrast(const Rgb &one, const Rgb &other) {
    const double a = luminance(one) + 0.05;
    const double b = luminance(other) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

// A sign the player can read on a red block: it lies in the block's
// lightest ring, spans a third of the block each way, and every pixel of it
// stands out in grey from that ring as text must (4.5 to 1).
::testing::AssertionResult legible(const Mark &mark) {
    if (mark.empty()) {
        return ::testing::AssertionFailure() << "no mark";
    }
    int left = 32, right = 0, top = 32, bottom = 0;
    for (const auto &pixel : mark) {
        const auto [dx, dy] = pixel.first;
        left = std::min(left, dx);
        right = std::max(right, dx);
        top = std::min(top, dy);
        bottom = std::max(bottom, dy);
        if (contrast(pixel.second, kRedMiddle) < 4.5) {
            return ::testing::AssertionFailure()
                   << pixel.second << " at (" << dx << ", " << dy << ") is too close in grey to the block, "
                   << contrast(pixel.second, kRedMiddle) << " to 1";
        }
    }
    if (left < 6 || top < 6 || right > 26 || bottom > 26) {
        return ::testing::AssertionFailure() << "the mark leaves the block's lightest ring";
    }
    if (right - left < 10 || bottom - top < 10) {
        return ::testing::AssertionFailure()
               << "the mark is only " << right - left + 1 << " by " << bottom - top + 1 << " pixels";
    }
    return ::testing::AssertionSuccess();
}

// Grid contents, by column and row; any value but 0 is red.
using Pattern = int32_t (*)(int column, int row);
int32_t checker(int column, int row) { return (column + row) % 2; }
int32_t first_column_red(int column, int) { return column == 0 ? 1 : 0; }
int32_t diagonal(int column, int row) { return column == row ? 1 : 0; }
int32_t odd_values(int column, int row) {
    const int32_t values[] = {0, 2, -1, 0, 1000, INT32_MIN, 0, 1, INT32_MAX};
    return values[(3 * column + row) % 9];
}

struct BoardCase {
    const char *name;
    int board_size;
    Pattern play;
    Pattern target;
};
void PrintTo(const BoardCase &c, std::ostream *out) { *out << c.name; }

class MarkedBoards : public HeadlessGame, public ::testing::WithParamInterface<BoardCase> {};

// The pointer stands in a corner of a red block of the play board, so the
// highlight frames that block and the glyph leaves its middle clear.
TEST_P(MarkedBoards, EveryRedBlockAndOnlyRedBlocksCarryOneLegibleMark) {
    const BoardCase &boards = GetParam();
    NumCas = static_cast<int8_t>(boards.board_size);
    for (int column = 0; column < NumCas; column++) {
        for (int row = 0; row < NumCas; row++) {
            juego[column][row] = boards.play(column, row);
            level[column][row] = boards.target(column, row);
        }
    }
    juego[1][1] = 1;
    move_mouse(cell_edge(1) + 3, cell_edge(1) + 3);

    const auto [plain, marked] = pictures_without_and_with_marks();

    const Block highlighted{true, 1, 1, 1};
    ASSERT_EQ(pixel_at(plain.get(), highlighted.left() + 32, highlighted.top() + 16), kYellow);
    const Mark mark = difference_in(highlighted, marked.get(), plain.get());
    EXPECT_TRUE(legible(mark));
    int marked_pixels = 0;
    for (const Block &block : blocks_of_both_boards()) {
        const Mark drawn = difference_in(block, marked.get(), plain.get());
        EXPECT_TRUE(block.value == 0 ? drawn.empty() : drawn == mark)
            << name_of(block) << (block.value == 0 ? ", blue, is marked" : ", red, has not the mark");
        marked_pixels += static_cast<int>(drawn.size());
    }
    EXPECT_EQ(pixels_that_differ(marked.get(), plain.get()), marked_pixels) << "something but blocks changed";
}

INSTANTIATE_TEST_SUITE_P(Sizes, MarkedBoards,
                         ::testing::Values(BoardCase{"checker_4", 4, checker, first_column_red},
                                           BoardCase{"diagonal_5", 5, diagonal, checker},
                                           BoardCase{"odd_values_6", 6, odd_values, diagonal},
                                           BoardCase{"first_column_7", 7, first_column_red, odd_values},
                                           BoardCase{"checker_8", 8, checker, odd_values}),
                         [](const auto &test) { return std::string(test.param.name); });

class Marks : public HeadlessGame {};

// A move's flash: the blocks it turns are white from edge to edge, marks
// and all, while every red block beside them keeps its mark.
TEST_F(Marks, NoneOnTheBlocksAMovesFlashTurnsWhite) {
    NumCas = 5;
    for (int column = 0; column < NumCas; column++) {
        for (int row = 0; row < NumCas; row++) {
            juego[column][row] = (column + 2 * row) % 3 == 0 ? 0 : 1;
            level[column][row] = 1;
        }
    }
    const auto [plain, marked] = pictures_without_and_with_marks();
    const Mark mark = difference_in(Block{false, 0, 0, 1}, marked.get(), plain.get());
    ASSERT_FALSE(mark.empty());

    const std::vector<Block> before = blocks_of_both_boards();
    ongame = 1;
    show_move(2, 1);

    for (const Block &block : before) {
        SCOPED_TRACE(name_of(block));
        const bool flashed = block.play && std::abs(block.column - 2) <= 1 && std::abs(block.row - 1) <= 1;
        PixelCheck check;
        if (flashed) {
            for (int dy = 0; dy <= 32; dy++) {
                for (int dx = 0; dx <= 32; dx++) {
                    const int x = block.left() + dx, y = block.top() + dy;
                    check.expect(x, y, kWhite, pixel_at(buffer, x, y));
                }
            }
        } else if (block.value != 0) {
            for (const auto &pixel : mark) {
                const int x = block.left() + pixel.first.first, y = block.top() + pixel.first.second;
                check.expect(x, y, pixel.second, pixel_at(buffer, x, y));
            }
        }
        EXPECT_TRUE(check.result());
    }
}

// The marks are the player's setting, as the window's scale is: a new game
// keeps them, and only the setting takes them away.
TEST_F(Marks, AreASettingThatANewGameKeeps) {
    show_marks(true);
    start_new_game();
    juego[0][0] = 1;
    const OwnedBitmap kept = frame_picture();
    show_marks(false);
    const OwnedBitmap plain = frame_picture();
    EXPECT_TRUE(legible(difference_in(Block{true, 0, 0, 1}, kept.get(), plain.get())));
}

}  // namespace
