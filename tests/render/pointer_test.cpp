// SPDX-License-Identifier: MIT
// The pointer step: the mouse held inside the play board, the three-colour
// frame around the cell under it, and the pointer glyph, pixel by pixel.
#include "render/pointer.h"

#include <cstdlib>
#include <string>

#include "board/board.h"
#include "game/frame.h"
#include "game/held_pointer.h"
#include "render/frame_buffer.h"
#include "render/playfield.h"
#include "support/headless.h"

namespace {

// The frame's pointer step: the pointer read and held on the board, then
// its cell framed and the glyph drawn where the view puts them.
void point() {
    hold_pointer();
    dibujar_cursor(current_view());
}

// The playfield under it, as a frame draws them.
void draw_playfield_and_pointer() {
    hold_pointer();
    const View view = current_view();
    create_table(view);
    dibujar_cursor(view);
}

// The pixels a filled circle of radius 5 around (x, y) covers, as the library draws it.
class Disc {
public:
    Disc(int x, int y) : bitmap_(create_bitmap(kScreenWidth, kScreenHeight)) {
        clear_bitmap(bitmap_.get());
        circlefill(bitmap_.get(), x, y, 5, makecol(255, 255, 255));
    }
    bool covers(int x, int y) const { return pixel_at(bitmap_.get(), x, y) == kWhite; }

private:
    OwnedBitmap bitmap_;
};

// The glyph's white cross: the arms at distances 2 and 3 from the centre only.
bool on_cross(int x, int y, int mx_, int my_) {
    const int dx = std::abs(x - mx_), dy = std::abs(y - my_);
    return (dy == 0 && (dx == 2 || dx == 3)) || (dx == 0 && (dy == 2 || dy == 3));
}

// On the outline of the rectangle with these corners, both included.
bool on_outline(int x, int y, int left, int top, int right, int bottom) {
    const bool in_x = x >= left && x <= right, in_y = y >= top && y <= bottom;
    return ((x == left || x == right) && in_y) || ((y == top || y == bottom) && in_x);
}

// What the step alone paints over an untouched picture: the cell's frame,
// then the glyph over it.
Rgb expected_pixel(int x, int y, int column, int row, const Disc &disc, int mx_, int my_) {
    if (disc.covers(x, y)) {
        return on_cross(x, y, mx_, my_) ? kWhite : kBlack;
    }
    const int left = 32 * column + 10, top = 32 * row + 10;
    if (on_outline(x, y, left, top, left + 32, top + 32)) {
        return kYellow;  // on the cell's own border
    }
    if (on_outline(x, y, left + 1, top + 1, left + 31, top + 31)) {
        return kWhite;
    }
    if (on_outline(x, y, left - 1, top - 1, left + 33, top + 33)) {
        return kGreen;
    }
    return kUntouched;
}

struct PositionCase {
    const char *name;
    int board_size;
    int mouse_x, mouse_y;
    int held_x, held_y;  // where the pointer ends up
    int column, row;     // the highlighted cell
};
void PrintTo(const PositionCase &c, std::ostream *out) { *out << c.name; }

class PointerPosition : public HeadlessGame, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PointerPosition, IsHeldOnTheBoardAndFramesTheCellUnderIt) {
    const PositionCase &position = GetParam();
    NumCas = static_cast<int8_t>(position.board_size);
    move_mouse(position.mouse_x, position.mouse_y);
    fill_untouched(buffer);

    point();

    EXPECT_EQ(mx, position.held_x);
    EXPECT_EQ(my, position.held_y);
    // The whole picture: nothing but the frame and the glyph was drawn.
    const Disc disc(position.held_x, position.held_y);
    PixelCheck check;
    for (int y = 0; y < kScreenHeight; y++) {
        for (int x = 0; x < kScreenWidth; x++) {
            check.expect(
                x, y,
                expected_pixel(x, y, position.column, position.row, disc, position.held_x, position.held_y),
                pixel_at(buffer, x, y));
        }
    }
    EXPECT_TRUE(check.result());
}

INSTANTIATE_TEST_SUITE_P(Mice, PointerPosition,
                         ::testing::Values(PositionCase{"origin", 4, 0, 0, 10, 10, 0, 0},
                                           PositionCase{"far_above_left", 4, -300, -1, 10, 10, 0, 0},
                                           PositionCase{"just_before_the_board", 8, 9, 9, 10, 10, 0, 0},
                                           PositionCase{"first_pixel", 8, 10, 10, 10, 10, 0, 0},
                                           PositionCase{"last_pixel_of_4", 4, 137, 137, 137, 137, 3, 3},
                                           PositionCase{"closing_border_of_4", 4, 138, 138, 137, 137, 3, 3},
                                           PositionCase{"far_right_of_4", 4, 639, 479, 137, 137, 3, 3},
                                           PositionCase{"last_pixel_of_6", 6, 201, 30, 201, 30, 5, 0},
                                           PositionCase{"closing_border_of_6", 6, 30, 202, 30, 201, 0, 5},
                                           PositionCase{"last_pixel_of_8", 8, 265, 265, 265, 265, 7, 7},
                                           PositionCase{"closing_border_of_8", 8, 266, 266, 265, 265, 7, 7},
                                           PositionCase{"far_right_of_8", 8, 600, 100, 265, 100, 7, 2},
                                           PositionCase{"column_0_last_x", 4, 41, 100, 41, 100, 0, 2},
                                           PositionCase{"column_1_first_x", 4, 42, 100, 42, 100, 1, 2},
                                           PositionCase{"row_0_last_y", 8, 200, 41, 200, 41, 5, 0},
                                           PositionCase{"row_1_first_y", 8, 200, 42, 200, 42, 5, 1}),
                         [](const auto &case_info) { return std::string(case_info.param.name); });

class Pointer : public HeadlessGame {};

TEST_F(Pointer, OriginFramesTheFirstCellWithGreenOutsideTheBoard) {
    move_mouse(0, 0);
    clear_bitmap(buffer);
    draw_playfield_and_pointer();
    EXPECT_EQ(mx, 10);
    EXPECT_EQ(my, 10);
    // Left and top sides of the green outline, clear of the glyph.
    for (int along = 16; along <= 43; along++) {
        EXPECT_EQ(pixel_at(buffer, 9, along), kGreen) << "left side, y " << along;
        EXPECT_EQ(pixel_at(buffer, along, 9), kGreen) << "top side, x " << along;
    }
    EXPECT_EQ(pixel_at(buffer, 8, 30), kBlack);
    EXPECT_EQ(pixel_at(buffer, 30, 8), kBlack);
}

TEST_F(Pointer, FrameReplacesTheCellsBorderAndOverlapsItsNeighbours) {
    move_mouse(70, 100);  // cell (1, 2): x 42 to 74, y 74 to 106
    clear_bitmap(buffer);
    draw_playfield_and_pointer();
    const Rgb blue_outer = kBlueRings[0], blue_second = kBlueRings[1];
    struct Probe {
        int x, y;
        Rgb want;
        const char *what;
    } probes[] = {
        {40, 90, blue_second, "left neighbour, untouched ring"},
        {41, 90, kGreen, "left neighbour's last ring"},
        {42, 90, kYellow, "shared border line"},
        {43, 90, kWhite, "cell's outer ring"},
        {44, 90, blue_second, "cell's second ring"},
        {58, 73, kGreen, "upper neighbour's last ring"},
        {58, 74, kYellow, "top border"},
        {58, 106, kYellow, "bottom border"},
        {58, 107, kGreen, "lower neighbour's first ring"},
        {75, 107, kGreen, "outer corner"},
        {75, 108, blue_outer, "just below the outer corner"},
        {74, 74, kYellow, "corner of the border"},
        {73, 75, kWhite, "inner corner"},
    };
    for (const Probe &probe : probes) {
        EXPECT_EQ(pixel_at(buffer, probe.x, probe.y), probe.want)
            << probe.what << " at (" << probe.x << ", " << probe.y << ")";
    }
}

TEST_F(Pointer, FollowsABoardThatShrinksToTheNextLevel) {
    NumCas = 8;
    move_mouse(200, 250);
    point();
    EXPECT_EQ(mx, 200);
    EXPECT_EQ(my, 250);
    EXPECT_EQ(pixel_at(buffer, 170, 234), kYellow);  // top-left corner of cell (5, 7)

    NumCas = 4;
    clear_bitmap(buffer);
    point();
    EXPECT_EQ(mx, 137);
    EXPECT_EQ(my, 137);
    EXPECT_EQ(pixel_at(buffer, 106, 106), kYellow);  // top-left corner of cell (3, 3)
    EXPECT_EQ(pixel_at(buffer, 138, 120), kYellow);  // its right side, the board's closing border
    EXPECT_EQ(pixel_at(buffer, 170, 234), kBlack);   // nothing left of the old frame
}

// The glyph over the playfield and the frame: a black disc and a white cross
// with a black middle, whatever lies under it.
TEST_F(Pointer, GlyphIsAWhiteCrossOnABlackDiscOverEverything) {
    const struct {
        const char *name;
        int x, y;
    } spots[] = {
        {"middle of a cell", 58, 58},          {"on a vertical border", 42, 26},
        {"on a horizontal border", 90, 74},    {"first pixel of the board", 10, 10},
        {"last pixel of the board", 137, 137}, {"over a red cell", 100, 30},
    };
    juego[2][0] = 1;
    for (const auto &spot : spots) {
        SCOPED_TRACE(spot.name);
        move_mouse(spot.x, spot.y);
        clear_bitmap(buffer);
        draw_playfield_and_pointer();
        const Disc disc(spot.x, spot.y);
        for (int y = spot.y - 6; y <= spot.y + 6; y++) {
            for (int x = spot.x - 6; x <= spot.x + 6; x++) {
                if (disc.covers(x, y)) {
                    EXPECT_EQ(pixel_at(buffer, x, y), on_cross(x, y, spot.x, spot.y) ? kWhite : kBlack)
                        << "(" << x << ", " << y << ")";
                }
            }
        }
        // The twelve cross pixels stand out on the disc; the middle and its four neighbours do not.
        for (int d : {2, 3}) {
            EXPECT_EQ(pixel_at(buffer, spot.x - d, spot.y), kWhite);
            EXPECT_EQ(pixel_at(buffer, spot.x + d, spot.y), kWhite);
            EXPECT_EQ(pixel_at(buffer, spot.x, spot.y - d), kWhite);
            EXPECT_EQ(pixel_at(buffer, spot.x, spot.y + d), kWhite);
        }
        EXPECT_EQ(pixel_at(buffer, spot.x, spot.y), kBlack);
        EXPECT_EQ(pixel_at(buffer, spot.x + 1, spot.y), kBlack);
        EXPECT_EQ(pixel_at(buffer, spot.x, spot.y - 1), kBlack);
    }
}

}  // namespace
