// The frame loop: Esc, the click latch, the title start, quick taps and the
// cell a mouse position gives.
#include "board/board.h"
#include "game/frame.h"
#include "game/level.h"
#include "render/frame_buffer.h"
#include "sound/sound.h"
#include "support/headless.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// One character a frame: the buttons held while it runs.
//   '.' none   'L' left   'R' right   'M' middle   'B' left and right
//   't' none held, but the left button was tapped (pressed and released)
//       since the frame before
//   'r' the right button held, and the left one tapped since the frame before
// Going from a frame with the left button up to one with it down (and back)
// tells the game's mouse callback, as the library's input thread would.
struct LatchCase {
    const char *name;
    const char *frames;
    int start_frame;  // the frame whose click starts the game; 0 if none does
    int moves;        // moves made by the end
};

class ClickLatch : public HeadlessGame, public ::testing::WithParamInterface<LatchCase> {};

int buttons_for(char frame) {
    switch (frame) {
        case 'L': return 1;
        case 'R':
        case 'r': return 2;
        case 'M': return 4;
        case 'B': return 3;
        default: return 0;
    }
}

TEST_P(ClickLatch, ActsOnFreshLeftClicksOnly) {
    const LatchCase &script = GetParam();
    std::srand(1);
    load_samples();
    move_mouse(58, 58);  // over cell (1, 1)
    ::testing::internal::CaptureStdout();

    int start_frame = 0;
    int held = 0;
    const std::string frames = script.frames;
    for (size_t i = 0; i < frames.size(); i++) {
        const int buttons = buttons_for(frames[i]);
        if (frames[i] == 't' || frames[i] == 'r') {
            note_mouse_event(MOUSE_FLAG_LEFT_DOWN);
            note_mouse_event(MOUSE_FLAG_LEFT_UP);
        } else if ((buttons & 1) && !(held & 1)) {
            note_mouse_event(MOUSE_FLAG_LEFT_DOWN);
        } else if (!(buttons & 1) && (held & 1)) {
            note_mouse_event(MOUSE_FLAG_LEFT_UP);
        }
        held = buttons;
        hold_buttons(buttons);
        ASSERT_TRUE(run_frames(1));
        if (playing == 1 && start_frame == 0) {
            start_frame = static_cast<int>(i) + 1;
        }
    }
    ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(start_frame, script.start_frame);
    EXPECT_EQ(std::count(sound_calls.begin(), sound_calls.end(), "play change.wav once"), script.moves);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ClickLatch,
    ::testing::Values(
        LatchCase{"starts_on_the_sixth_frame", ".....L", 6, 0},
        LatchCase{"a_press_in_the_first_five_frames_starts_nothing", "..L....", 0, 0},
        LatchCase{"a_press_held_into_the_sixth_frame_starts_it", "..LLLL", 6, 0},
        LatchCase{"a_button_held_at_start_does_nothing", "LLLLLLLLLL", 0, 0},
        LatchCase{"after_the_held_button_is_released_a_press_starts", "LLLLLLL..L", 10, 0},
        LatchCase{"the_right_button_never_starts", "......RRRR", 0, 0},
        LatchCase{"the_middle_button_never_starts", "......MMMM", 0, 0},
        LatchCase{"a_held_right_button_keeps_the_latch_closed", "RRRRRRRBBB", 0, 0},
        LatchCase{"left_with_right_counts_once_the_latch_is_open", "......B", 7, 0},
        LatchCase{"the_starting_click_makes_no_move", ".....LLLLLL", 6, 0},
        LatchCase{"a_held_button_makes_one_move", ".....L.LLLLLL", 6, 1},
        LatchCase{"each_move_needs_a_release", ".....L.L.L.L", 6, 3},
        LatchCase{"a_right_press_between_moves_does_not_release", ".....L.LRRL", 6, 1},
        LatchCase{"a_tap_between_frames_starts_the_game", "......t", 7, 0},
        LatchCase{"a_tap_in_the_first_five_frames_starts_nothing", "..t....", 0, 0},
        LatchCase{"a_tap_in_play_makes_a_move", ".....L.t", 6, 1},
        LatchCase{"taps_in_a_row_make_a_move_each", ".....L.ttt", 6, 3},
        LatchCase{"a_tap_while_the_right_button_is_held_does_nothing", ".....L.LRrR", 6, 1},
        LatchCase{"a_tap_with_the_right_button_counts_once_the_latch_is_open", ".....L.r", 6, 1},
        LatchCase{"releasing_a_seen_press_is_not_a_tap", ".....L.L.", 6, 1}),
    [](const auto &info) { return std::string(info.param.name); });

class Frame : public HeadlessGame {};

TEST_F(Frame, EscOnTheFirstFrameLeavesBeforeAnythingIsDrawn) {
    putpixel(buffer, 5, 5, makecol(1, 2, 3));
    hold_esc(true);
    EXPECT_FALSE(run_frames(1));
    EXPECT_EQ(pixel_at(buffer, 5, 5), (Rgb{1, 2, 3}));
    EXPECT_EQ(pixel_at(screen, 5, 5), kBlack);
    EXPECT_EQ(paused_ms, 0u);
}

TEST_F(Frame, ClicksMadeWhileTheVerdictIsUpDoNotCountInTheNextLevel) {
    std::srand(2);
    ::testing::internal::CaptureStdout();
    load_samples();
    ASSERT_TRUE(run_frames(5));
    hold_buttons(1);
    ASSERT_TRUE(run_frames(1));
    hold_buttons(0);
    ASSERT_TRUE(run_frames(1));
    on_pause = [](unsigned int milliseconds) {
        if (milliseconds == 1500) {
            for (int tap = 0; tap < 3; tap++) {
                note_mouse_event(MOUSE_FLAG_LEFT_DOWN);
                note_mouse_event(MOUSE_FLAG_LEFT_UP);
            }
        }
    };
    movleft = 1;
    hold_buttons(1);
    ASSERT_TRUE(run_frames(1));  // the last move, its verdict, the next level
    hold_buttons(0);
    const int32_t budget = movleft;
    ASSERT_TRUE(run_frames(3));
    EXPECT_EQ(movleft, budget);
    EXPECT_EQ(std::count(sound_calls.begin(), sound_calls.end(), "play change.wav once"), 1);
    ::testing::internal::GetCapturedStdout();
}

TEST_F(Frame, TheCloseButtonLeavesLikeEsc) {
    ASSERT_TRUE(run_frames(3));
    request_quit();
    EXPECT_FALSE(run_frames(1));
    EXPECT_TRUE(quit_requested());
}

TEST_F(Frame, EachFrameShowsItselfAndPausesFiftyMilliseconds) {
    ASSERT_TRUE(run_frames(4));
    EXPECT_EQ(paused_ms, 4u * 50u);
    EXPECT_EQ(counter, 4);
    EXPECT_TRUE(shows_centred_text(screen, 240, "MOUSE CLICK TO BEGIN", &kBlack));
    EXPECT_EQ(pixel_at(screen, 316, 0), kWhite);  // the playfield is under it
}

TEST_F(Frame, TheMeterRunsDownInPlayOnlyAndStopsAtZero) {
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(run_frames(10));
    EXPECT_EQ(timer, kFullMeter);
    hold_buttons(1);
    ASSERT_TRUE(run_frames(1));  // starts the game
    ASSERT_EQ(playing, 1);
    ASSERT_TRUE(run_frames(3));
    EXPECT_EQ(timer, kFullMeter - 3);
    ASSERT_TRUE(run_frames(kFullMeter));
    EXPECT_EQ(timer, 0);
    EXPECT_EQ(ongame, 1);
    ::testing::internal::GetCapturedStdout();
}

TEST_F(Frame, TheClickHitsTheCellUnderTheMouseAsTheFrameReadsIt) {
    std::srand(3);
    ::testing::internal::CaptureStdout();
    hold_buttons(0);
    ASSERT_TRUE(run_frames(5));
    hold_buttons(1);
    ASSERT_TRUE(run_frames(1));
    ASSERT_EQ(playing, 1);
    hold_buttons(0);
    ASSERT_TRUE(run_frames(1));

    int32_t before[kGridSize][kGridSize];
    std::copy(&juego[0][0], &juego[0][0] + kGridSize * kGridSize, &before[0][0]);
    movleft = 5;  // room for the move without ending the level
    move_mouse(42 + 32 * 2, 10 + 32 * 4 + 31);  // column 3, row 4 on the 6 by 6 board
    hold_buttons(1);
    ASSERT_TRUE(run_frames(1));
    ::testing::internal::GetCapturedStdout();

    for (int c = 0; c < 6; c++) {
        for (int r = 0; r < 6; r++) {
            const bool flipped = c >= 2 && c <= 4 && r >= 3 && r <= 5;
            EXPECT_EQ(juego[c][r] != before[c][r], flipped) << c << ", " << r;
        }
    }
    EXPECT_EQ(movleft, 4);
}

struct CellCase {
    int position;
    int cell;
};

class CellAt : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellAt, DividesTheBoardInto32PixelSteps) { EXPECT_EQ(cell_at(GetParam().position), GetParam().cell); }

INSTANTIATE_TEST_SUITE_P(Positions, CellAt,
                         ::testing::Values(CellCase{0, 0}, CellCase{9, 0}, CellCase{10, 0}, CellCase{41, 0},
                                           CellCase{42, 1}, CellCase{73, 1}, CellCase{74, 2},
                                           CellCase{137, 3}, CellCase{265, 7}, CellCase{266, 8}));

}  // namespace
