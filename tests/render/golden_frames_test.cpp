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
// the game with the meter down to 300: both boards at their widest, the help
// under the target board, numbers of several digits in the level, failures
// and score labels, and the pointer over cell (5, 3) with its highlight.
TEST_F(GoldenFrame, EightByEightLevelInPlayWithThePointerOnACell) {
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
    timer = 301;  // the frame steps it to 300
    move_mouse(180, 120);

    ASSERT_TRUE(run_frames(1));

    EXPECT_TRUE(matches_golden(test_screen(), "level_8x8_in_play"));
}

}  // namespace
