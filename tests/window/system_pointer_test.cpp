// SPDX-License-Identifier: MIT
// The system pointer as on any desktop: the game reads where the player has
// it and never moves it. Over the play board the game's pointer is exactly
// under it, elsewhere in the window the game's waits at the board's nearest
// point, and out of the window the game no longer follows; at start-up it is
// where the system pointer already is; at scale 1 and 2.
#include <algorithm>
#include <cstdlib>

#include "window_harness.h"

namespace window {
namespace {

class SystemPointer : public GameWindow, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        GameWindow::SetUp();
        use_standard_sounds();
        launch({"--scale", std::to_string(GetParam())});
        ASSERT_EQ(scale_, GetParam());
    }

    // A press where the system pointer is, and the board the verdict on the
    // first level (one move) shows.
    Boards press_and_read_verdict() {
        click();
        const View verdict = observe(0);
        if (verdict.kind != View::kVerdict) {
            stop_test("the press made no verdict on level 0");
        }
        return verdict.boards;
    }
};

// The glyph centred on a point: a black disc whose white cross shows only at
// distances 2 and 3 from the centre.
void expect_pointer_at(const Shot &shot, Point centre) {
    for (int dy = -4; dy <= 4; dy++) {
        for (int dx = -4; dx <= 4; dx++) {
            if (dx * dx + dy * dy > 16) {
                continue;
            }
            const int arm = std::abs(dx) + std::abs(dy);
            const bool white = (dx == 0 || dy == 0) && (arm == 2 || arm == 3);
            EXPECT_EQ(shot.at(centre.x + dx, centre.y + dy), white ? kWhite : kBlack)
                << "glyph pixel " << dx << ", " << dy << " from " << centre;
        }
    }
}

// Points of the title's 4 by 4 board, at cell middles and on cell borders: a
// border line counts to the cell right of it or below it.
TEST_P(SystemPointer, OverTheBoardTheGamesPointerIsExactlyUnderIt) {
    const struct {
        Point at;
        Point cell;
    } points[] = {
        {cell_middle(0, 0), {0, 0}}, {cell_middle(3, 3), {3, 3}}, {cell_middle(1, 2), {1, 2}},
        {cell_middle(2, 0), {2, 0}}, {{41, 41}, {0, 0}},          {{42, 73}, {1, 1}},
        {{10, 137}, {0, 3}},         {{137, 10}, {3, 0}},
    };
    for (const auto &point : points) {
        SCOPED_TRACE(testing::Message() << "the system pointer over " << point.at);
        move_pointer_to(point.at);
        EXPECT_TRUE(shows_pointer(point.at, point.cell, 4));
    }
    move_pointer_to({77, 91});
    ASSERT_TRUE(shows_pointer({77, 91}, {2, 2}, 4));
    expect_pointer_at(pointer_area(), {77, 91});
}

TEST_P(SystemPointer, APressMovesOnTheCellUnderTheSystemPointer) {
    const Boards before = start_first_level();
    const puzzle::Centre move{4, 1};
    move_pointer_to(cell_middle(move.column, move.row));
    ASSERT_TRUE(shows_pointer(cell_middle(move.column, move.row), {move.column, move.row}, 6));
    const Boards after = press_and_read_verdict();
    EXPECT_EQ(play_cells(after), play_cells(before) ^ puzzle::block(6, move));
}

// Forty motions of 20 window pixels to the right take the system pointer
// wherever they go; the game, which never pulls it back, keeps its own
// pointer at the last point of the window it was seen at, held to the board,
// and follows the system pointer again once it is back over the board.
TEST_P(SystemPointer, TheSystemPointerGoesWhereverThePlayerTakesIt) {
    move_pointer_to(cell_middle(1, 1));
    ASSERT_TRUE(shows_pointer(cell_middle(1, 1), {1, 1}, 4));
    const Point began = system_pointer();
    push_pointer(20, 0, 40);
    const Point ended = system_pointer();
    EXPECT_GE(ended.x - began.x, 600) << "from " << began << " to " << ended;
    EXPECT_EQ(ended.y, began.y);
    if (GetParam() == 1) {
        EXPECT_GE(ended.x, 640) << "the system pointer stayed in the window";
    }
    const Point held{137, cell_middle(1, 1).y};
    EXPECT_TRUE(shows_pointer(held, {3, 1}, 4));
    // A while later it still has not been moved back.
    sleep_ms(500);
    EXPECT_EQ(system_pointer(), ended);

    move_pointer_to(cell_middle(2, 3));
    EXPECT_TRUE(shows_pointer(cell_middle(2, 3), {2, 3}, 4));
}

// In the window but off the 6 by 6 board the game's pointer waits at the
// board's nearest point, and a press there moves on the highlighted cell.
TEST_P(SystemPointer, OffTheBoardAPressMovesOnTheHighlightedCell) {
    const Boards before = start_first_level();
    move_pointer_to({500, 300});
    const int last = kCellPitch * 6 + 9;
    ASSERT_TRUE(shows_pointer({last, last}, {5, 5}, 6));
    const Boards after = press_and_read_verdict();
    EXPECT_EQ(play_cells(after), play_cells(before) ^ puzzle::block(6, {5, 5}));
}

// The largest board, 8 by 8 from level 45 on, reached by playing the levels
// before it plainly (a minute and a half at the game's pace): the game's
// pointer follows the system pointer to every part of it, waits at its
// nearest point off it, and a press moves on the cell under the pointer. At
// scale 1 only: watching that much play at scale 2 takes twice as long, and
// the smaller boards above show the mapping at scale 2.
class LargestBoard : public SystemPointer {};

TEST_P(LargestBoard, TheGamesPointerAndAPressFollowTheSystemPointer) {
    start_first_level();
    for (int level = 0; level < 45; level++) {
        ASSERT_EQ(play_plainly(level).kind, View::kVerdict) << "level " << level;
    }
    const View before = observe_play(45);
    ASSERT_EQ(before.boards.size, 8);
    const int last = kCellPitch * 8 + 9;
    const struct {
        Point at;
        Point cell;
    } points[] = {
        {cell_middle(0, 0), {0, 0}}, {cell_middle(7, 7), {7, 7}}, {cell_middle(5, 2), {5, 2}},
        {cell_middle(0, 7), {0, 7}}, {{last, 10}, {7, 0}},        {{233, 234}, {6, 7}},
        {{500, 120}, {7, 3}},  // off the board: held at its right edge
    };
    for (const auto &point : points) {
        SCOPED_TRACE(testing::Message() << "the system pointer over " << point.at);
        move_pointer_to(point.at);
        const Point held{std::min(point.at.x, last), std::min(point.at.y, last)};
        EXPECT_TRUE(shows_pointer(held, point.cell, 8));
    }

    const puzzle::Centre move{6, 1};
    move_pointer_to(cell_middle(move.column, move.row));
    ASSERT_TRUE(shows_pointer(cell_middle(move.column, move.row), {move.column, move.row}, 8));
    click();
    const View after = observe(45);
    EXPECT_EQ(play_cells(after.boards), play_cells(before.boards) ^ puzzle::block(8, move));
}

// The system pointer already over the window's place as the game starts,
// and not moved after: the game's pointer shows under it from the first
// frames on, not at the board's corner. The window opens at the screen's
// top left, as the harness's X server has no window manager.
class PointerAtStartUp : public GameWindow, public testing::WithParamInterface<int> {};

TEST_P(PointerAtStartUp, IsWhereTheSystemPointerIs) {
    const int scale = GetParam();
    const Point picture{77, 91};  // over cell (2, 2) of the title's board
    pointer_to_the_middle_ = false;
    xdotool({"mousemove", std::to_string(picture.x * scale + scale / 2),
             std::to_string(picture.y * scale + scale / 2)});
    launch({"--scale", std::to_string(scale)});
    ASSERT_EQ(scale_, scale);
    ASSERT_EQ(system_pointer(), (Point{picture.x * scale + scale / 2, picture.y * scale + scale / 2}))
        << "the window did not open at the screen's top left";
    EXPECT_TRUE(shows_pointer(picture, {2, 2}, 4));
}

INSTANTIATE_TEST_SUITE_P(Scales, SystemPointer, testing::Values(1, 2), scale_name);
INSTANTIATE_TEST_SUITE_P(Scales, PointerAtStartUp, testing::Values(1, 2), scale_name);
INSTANTIATE_TEST_SUITE_P(Scales, LargestBoard, testing::Values(1), scale_name);

}  // namespace
}  // namespace window
