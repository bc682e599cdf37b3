// SPDX-License-Identifier: MIT
// Whole frames against the pictures kept in tests/golden: the title as the
// player first sees it, and a level of the largest board in play with the
// pointer on it. Rewritten, on purpose only, by running with
// TWINFLIP_UPDATE_GOLDEN=1.
#include "board/board.h"
#include "board/patterns.h"
#include "game/frame.h"
#include "game/level.h"
#include "render/playfield.h"
#include "support/golden.h"
#include "support/headless.h"

namespace {

class GoldenFrame : public HeadlessGame {};

// The first frame after start-up: both empty 4 by 4 boards, the full meter,
// the separator, the help, the labels, the title text and the pointer on the
// first cell.
TEST_F(GoldenFrame, TitleAsTheGameStarts) {
    ASSERT_TRUE(run_frames(1));
    EXPECT_TRUE(matches_golden(test_screen(), "title_frame"));
}

// Pattern 9 on the 8 by 8 board, two moves from the target, halfway through
// the game with the meter down to 300 (the frame steps it from 301): both
// boards at their widest, the help under the target board, numbers of
// several digits in the level, failures and score labels.
void set_up_eight_by_eight_level_in_play() {
    load_map(9);
    ASSERT_EQ(NumCas, 8);
    vuelta(2, 5);  // a scramble's moves: no flash
    vuelta(6, 1);
    step_meter_colour(2);  // the meter's shimmer, one step a scramble move
    playing = 1;
    nivel = 91;
    movleft = 2;
    score = 52340;
    lives = 17;
    timer = 301;
}

// With the pointer over cell (5, 3) and its highlight.
TEST_F(GoldenFrame, EightByEightLevelInPlayWithThePointerOnACell) {
    ASSERT_NO_FATAL_FAILURE(set_up_eight_by_eight_level_in_play());
    move_mouse(180, 120);

    ASSERT_TRUE(run_frames(1));

    EXPECT_TRUE(matches_golden(test_screen(), "level_8x8_in_play"));
}

// The same level with the red blocks marked, the pointer in a corner of the
// red block (0, 3), and its highlight, over the mark.
TEST_F(GoldenFrame, EightByEightLevelInPlayWithMarks) {
    ASSERT_NO_FATAL_FAILURE(set_up_eight_by_eight_level_in_play());
    show_marks(true);
    move_mouse(14, 110);

    ASSERT_TRUE(run_frames(1));

    EXPECT_TRUE(matches_golden(test_screen(), "level_8x8_in_play_with_marks"));
}

}  // namespace
