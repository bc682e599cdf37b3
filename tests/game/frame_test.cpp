// SPDX-License-Identifier: MIT
// The frame loop: Esc, the click latch, the title start, presses counted
// however they fall between frames, flashes and verdicts, and the cell a move
// lands on.
#include "game/frame.h"
#include "board/board.h"
#include "game/held_pointer.h"
#include "game/input.h"
#include "game/level.h"
#include "game/platform.h"
#include "render/frame_buffer.h"
#include "sound/sound.h"
#include "support/headless.h"
#include "support/player.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

int moves_made() {
    return static_cast<int>(std::count(sound_calls.begin(), sound_calls.end(), "play change.wav once"));
}

// One character a frame: what the buttons did since the frame before, and
// what is held while it runs.
//   '.' none   'L' left   'R' right   'M' middle   'B' left and right
//   't' none held, but the left button was tapped (pressed and released)
//   'p' left held, let go and pressed again since the frame before
//   'r' the right button held, and the left one tapped while it was
// Every change reaches the game's mouse callback, as the library passes it on.
struct LatchCase {
    const char *name;
    const char *frames;
    int start_frame;  // the frame whose click starts the game; 0 if none does
    int moves;        // moves made by the end
};

std::ostream &operator<<(std::ostream &out, const LatchCase &script) { return out << script.frames; }

class ClickLatch : public HeadlessGame, public ::testing::WithParamInterface<LatchCase> {};

int buttons_for(char frame) {
    switch (frame) {
        case 'L':
        case 'p': return 1;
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

    int start_frame = 0;
    const std::string frames = script.frames;
    for (size_t i = 0; i < frames.size(); i++) {
        const int buttons = buttons_for(frames[i]);
        if (frames[i] == 't' || frames[i] == 'r') {
            hold_buttons(buttons | 1);
        } else if (frames[i] == 'p') {
            hold_buttons(0);
        }
        hold_buttons(buttons);
        ASSERT_TRUE(run_frames(1));
        if (playing == 1 && start_frame == 0) {
            start_frame = static_cast<int>(i) + 1;
        }
    }

    EXPECT_EQ(start_frame, script.start_frame);
    EXPECT_EQ(moves_made(), script.moves);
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
        LatchCase{"presses_before_the_start_make_no_move", "....Lp..", 6, 0},
        LatchCase{"a_second_press_after_the_start_is_a_move", ".....Lp", 6, 1},
        LatchCase{"a_held_button_makes_one_move", ".....L.LLLLLL", 6, 1},
        LatchCase{"each_move_needs_a_press", ".....L.L.L.L", 6, 3},
        LatchCase{"a_press_no_frame_saw_let_go_is_a_move_of_its_own", ".....L.LpLp", 6, 3},
        LatchCase{"the_right_button_never_moves", ".....L.RRR.MM", 6, 0},
        LatchCase{"a_left_press_made_while_the_right_is_held_needs_the_latch_open", ".....L.LRRBL", 6, 1},
        LatchCase{"a_left_press_made_while_the_right_is_held_moves_through_an_open_latch", ".....L.RB", 6, 1},
        LatchCase{"a_tap_between_frames_starts_the_game", "......t", 7, 0},
        LatchCase{"a_tap_in_the_first_five_frames_starts_nothing", "..t....", 0, 0},
        LatchCase{"a_tap_in_play_makes_a_move", ".....L.t", 6, 1},
        LatchCase{"taps_in_a_row_make_a_move_each", ".....L.ttt", 6, 3},
        LatchCase{"a_tap_while_the_right_button_is_held_does_nothing", ".....L.LRrR", 6, 1},
        LatchCase{"a_tap_with_the_right_button_counts_once_the_latch_is_open", ".....L.r", 6, 1},
        LatchCase{"releasing_a_seen_press_is_not_a_tap", ".....L.L.", 6, 1}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

// Presses timed against what the game waits through: frame pauses, a move's
// flash and a verdict's rest. The test's clock runs only in those pauses, so
// a press lands between two click tests exactly where its row puts it.
enum class Anchor {
    kFrame,       // the pause of the nth frame from the moment the row starts
    kFlash,       // the nth move's flash
    kVerdict,     // the start of the verdict's rest
    kVerdictEnd,  // the end of the verdict's rest
};

enum class Action {
    kHold,        // these buttons held from now on, reported at once
    kUnreported,  // mouse_b changes, the callback has not run yet
    kReport,      // the callback catches up with mouse_b
};

struct Cue {
    Anchor anchor;
    int nth;
    int after_ms;
    Action action;
    int buttons;
};

Cue press(Anchor anchor, int nth, int after_ms) { return {anchor, nth, after_ms, Action::kHold, 1}; }
Cue release(Anchor anchor, int nth, int after_ms) { return {anchor, nth, after_ms, Action::kHold, 0}; }

struct TimelineCase {
    const char *name;
    int budget;             // moves granted for the level the row plays
    std::vector<Cue> cues;  // after the first move, in the order they happen
    int moves;              // moves made by the end, the next level included
};

std::ostream &operator<<(std::ostream &out, const TimelineCase &row) { return out << row.name; }

class PressTimeline : public HeadlessGame, public ::testing::WithParamInterface<TimelineCase> {
protected:
    // Where each anchor fell on the test's clock, once the game got there.
    long frame_pauses_ = 0;
    long flashes_ = 0;
    long now_ms_ = 0;
    std::vector<long> flash_at_;
    long verdict_at_ = -1;

    long when(const Cue &cue) const {
        switch (cue.anchor) {
            case Anchor::kFrame: return -1;  // known only as it comes
            case Anchor::kFlash:
                return cue.nth <= static_cast<int>(flash_at_.size()) ? flash_at_[cue.nth - 1] + cue.after_ms
                                                                     : -1;
            case Anchor::kVerdict: return verdict_at_ < 0 ? -1 : verdict_at_ + cue.after_ms;
            case Anchor::kVerdictEnd: return verdict_at_ < 0 ? -1 : verdict_at_ + 1500 + cue.after_ms;
        }
        return -1;
    }
};

TEST_P(PressTimeline, EveryPressIsOneMoveExactlyOnce) {
    const TimelineCase &row = GetParam();
    std::srand(11);
    load_samples();
    move_mouse(58, 58);  // over cell (1, 1)
    ASSERT_NO_FATAL_FAILURE(start_first_level_with_a_held_click());
    movleft = row.budget;
    const int32_t level_played = nivel;

    // Every row's first move is a tap in the first frame pause.
    std::vector<Cue> cues = {press(Anchor::kFrame, 1, 10), release(Anchor::kFrame, 1, 30)};
    cues.insert(cues.end(), row.cues.begin(), row.cues.end());
    size_t next_cue = 0;
    on_pause = [&](unsigned int milliseconds) {
        if (milliseconds == 150) {
            flash_at_.push_back(now_ms_);
        } else if (milliseconds == 1500) {
            verdict_at_ = now_ms_;
        } else {
            frame_pauses_++;
        }
        const long pause_end = now_ms_ + milliseconds;
        // Cues are taken in order; one whose moment has not come waits.
        while (next_cue < cues.size()) {
            const Cue &cue = cues[next_cue];
            long at = when(cue);
            if (cue.anchor == Anchor::kFrame && cue.nth == frame_pauses_ && milliseconds == kFramePause) {
                at = now_ms_ + cue.after_ms;
            }
            if (at < 0 || at >= pause_end) {
                break;
            }
            if (cue.action == Action::kReport) {
                report_mouse_buttons();
            } else {
                set_mouse_buttons(cue.buttons, cue.action == Action::kHold);
            }
            next_cue++;
        }
        now_ms_ = pause_end;
    };
    ASSERT_TRUE(run_frames(12));

    ASSERT_EQ(next_cue, cues.size()) << "the game never reached cue " << next_cue;
    EXPECT_EQ(moves_made(), row.moves);
    if (nivel != level_played) {
        // Nothing pressed after the last move spent a move of the next level.
        EXPECT_EQ(movleft, move_budget(nivel));
        EXPECT_EQ(row.moves, row.budget);
    } else {
        EXPECT_EQ(movleft, row.budget - row.moves);
    }
}

// A press begun while the verdict is shown and let go this long after its rest.
std::vector<Cue> pressed_on_the_verdict_let_go_after(int after_ms) {
    return {press(Anchor::kVerdict, 1, 700), release(Anchor::kVerdictEnd, 1, after_ms)};
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, PressTimeline,
    ::testing::Values(
        TimelineCase{"pressed_on_the_verdict_let_go_0_ms_after_its_rest", 1, pressed_on_the_verdict_let_go_after(0), 1},
        TimelineCase{"pressed_on_the_verdict_let_go_10_ms_after_its_rest", 1, pressed_on_the_verdict_let_go_after(10), 1},
        TimelineCase{"pressed_on_the_verdict_let_go_30_ms_after_its_rest", 1, pressed_on_the_verdict_let_go_after(30), 1},
        TimelineCase{"pressed_on_the_verdict_let_go_49_ms_after_its_rest", 1, pressed_on_the_verdict_let_go_after(49), 1},
        TimelineCase{"pressed_on_the_verdict_held_into_the_next_levels_second_frame", 1,
                     pressed_on_the_verdict_let_go_after(120), 1},
        TimelineCase{"taps_on_the_verdict", 1,
                     {press(Anchor::kVerdict, 1, 100), release(Anchor::kVerdict, 1, 150),
                      press(Anchor::kVerdict, 1, 300), release(Anchor::kVerdict, 1, 350),
                      press(Anchor::kVerdict, 1, 1490), release(Anchor::kVerdictEnd, 1, 5)}, 1},
        TimelineCase{"a_double_click_on_the_last_move", 1,
                     {press(Anchor::kFlash, 1, 60), release(Anchor::kFlash, 1, 110)}, 1},
        TimelineCase{"pressed_in_the_last_flash_let_go_on_the_verdict", 1,
                     {press(Anchor::kFlash, 1, 60), release(Anchor::kVerdict, 1, 500)}, 1},
        TimelineCase{"pressed_in_the_last_flash_let_go_after_the_verdict", 1,
                     {press(Anchor::kFlash, 1, 60), release(Anchor::kVerdictEnd, 1, 80)}, 1},
        TimelineCase{"pressed_in_an_earlier_flash_let_go_before_the_next_test", 2,
                     {press(Anchor::kFlash, 1, 60), release(Anchor::kFlash, 1, 110)}, 2},
        TimelineCase{"pressed_in_an_earlier_flash_let_go_after_the_next_test", 3,
                     {press(Anchor::kFlash, 1, 60), release(Anchor::kFlash, 2, 60)}, 2},
        TimelineCase{"pressed_in_the_pause_after_an_earlier_flash", 3,
                     {press(Anchor::kFrame, 2, 20), release(Anchor::kFlash, 2, 60)}, 2},
        TimelineCase{"three_clicks_in_one_flash_make_three_moves", 4,
                     {press(Anchor::kFlash, 1, 10), release(Anchor::kFlash, 1, 40), press(Anchor::kFlash, 1, 60),
                      release(Anchor::kFlash, 1, 90), press(Anchor::kFlash, 1, 110), release(Anchor::kFlash, 1, 140)},
                     4},
        TimelineCase{"clicks_beyond_the_budget_in_a_flash_are_dropped", 2,
                     {press(Anchor::kFlash, 1, 10), release(Anchor::kFlash, 1, 40), press(Anchor::kFlash, 1, 60),
                      release(Anchor::kFlash, 1, 90)},
                     2},
        TimelineCase{"the_callback_of_a_press_comes_after_a_click_test", 3,
                     {{Anchor::kFrame, 2, 10, Action::kUnreported, 1}, {Anchor::kFrame, 3, 10, Action::kReport, 0},
                      release(Anchor::kFrame, 3, 20)},
                     2},
        TimelineCase{"the_callback_of_a_release_comes_after_a_click_test", 3,
                     {press(Anchor::kFrame, 2, 10), {Anchor::kFrame, 3, 10, Action::kUnreported, 0},
                      {Anchor::kFrame, 4, 10, Action::kReport, 0}},
                     2}),
    [](const auto &case_info) { return std::string(case_info.param.name); });
// clang-format on

class Frame : public HeadlessGame {};

TEST_F(Frame, EscOnTheFirstFrameLeavesBeforeAnythingIsDrawn) {
    putpixel(buffer, 5, 5, makecol(1, 2, 3));
    hold_esc(true);
    EXPECT_FALSE(run_frames(1));
    EXPECT_EQ(pixel_at(buffer, 5, 5), (Rgb{1, 2, 3}));
    EXPECT_EQ(pixel_at(screen, 5, 5), kBlack);
    EXPECT_EQ(paused_ms, 0u);
}

TEST_F(Frame, AnEscTapLetGoBeforeTheNextFrameLeaves) {
    ASSERT_TRUE(run_frames(3));
    // The library's keyboard thread: down, then up, between two frames;
    // key[] never shows it held.
    note_key_event(KEY_ESC);
    note_key_event(KEY_ESC | 0x80);
    EXPECT_FALSE(run_frames(1));
    EXPECT_TRUE(quit_requested());
}

TEST_F(Frame, OnlyEscLeaves) {
    note_key_event(KEY_ENTER);
    note_key_event(KEY_ESC | 0x80);  // a release whose press came before the game
    EXPECT_TRUE(run_frames(2));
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

// Where a pixel of each cell's lightest ring lies, clear of the pointer drawn
// on the middle of a clicked cell: in the play board and in the target.
Rgb play_cell_shown(int column, int row) { return pixel_at(screen, 10 + 32 * column + 8, 10 + 32 * row + 8); }
Rgb target_cell_shown(int column, int row) {
    return pixel_at(screen, 632 - 32 * (NumCas - 1 - column) - 8, 10 + 32 * row + 8);
}

// Both boards as the picture on the screen shows them, against the grids.
::testing::AssertionResult boards_shown_as_they_stand() {
    for (int column = 0; column < NumCas; column++) {
        for (int row = 0; row < NumCas; row++) {
            const Rgb play = juego[column][row] == 0 ? kBlueMiddle : kRedMiddle;
            const Rgb target = level[column][row] == 0 ? kBlueMiddle : kRedMiddle;
            if (play_cell_shown(column, row) != play || target_cell_shown(column, row) != target) {
                return ::testing::AssertionFailure()
                       << "cell (" << column << ", " << row << ") shows " << play_cell_shown(column, row)
                       << " and " << target_cell_shown(column, row) << ", not " << play << " and " << target;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A level's first picture goes out with the frame that set it up, after a
// title click or a verdict: it must be the scrambled board, never the board
// one scramble move short of it, which would show a block to press (on a
// one-move level, the answer).
TEST_F(Frame, EveryPictureInPlayShowsTheBoardsAsTheyStandTheLevelsFirstToo) {
    int first_pictures = 0;
    int last_nivel = -1;
    // A move's frame ends by presenting its flash once more, unless a
    // verdict and a set-up came after the flash.
    bool flashed = false;
    on_pause = [&](unsigned int ms) {
        if (ms != 50) {
            flashed = ms == 150;
            return;  // a move's flash, a verdict
        }
        if (playing != 1 || flashed) {
            flashed = false;
            return;
        }
        if (nivel != last_nivel) {
            first_pictures++;
            last_nivel = nivel;
        }
        EXPECT_TRUE(boards_shown_as_they_stand()) << "level " << shown_level();
    };
    ASSERT_NO_FATAL_FAILURE(start_first_level_with_a_held_click());
    // Solved and failed in turn, one move and two a level.
    for (int played = 0; played < 10; played++) {
        const std::vector<Centre> moves = played % 2 == 0 ? solving_moves(movleft) : failing_moves(movleft);
        ASSERT_EQ(static_cast<int>(moves.size()), movleft);
        for (const Centre &move : moves) {
            ASSERT_TRUE(click_cell(move));
        }
    }
    on_pause = nullptr;
    EXPECT_EQ(first_pictures, 11);
}

// A level's set-up steps the meter's shimmer once a scramble move, as a
// drawing of the playfield does: the level's first picture shows the steps
// of the title's frames, of the start frame's own drawing and of every
// scramble move.
TEST_F(Frame, ALevelsSetUpStepsTheMeterOnceAScrambleMove) {
    for (const int32_t counter_before : {-1, 5}) {  // the first level (one move), the fourth (two)
        start_new_game();
        nivel = counter_before;
        ASSERT_TRUE(run_frames(5));
        hold_buttons(1);
        ASSERT_TRUE(run_frames(1));
        hold_buttons(0);
        ASSERT_EQ(playing, 1);
        const int red = 10 * (5 + 1 + movleft);
        EXPECT_EQ(pixel_at(screen, 306, 10), (Rgb{red, 255, 0})) << movleft << " scramble moves";
    }
}

TEST_F(Frame, TheMeterRunsDownInPlayOnlyAndStopsAtZero) {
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
}

// Starts the game and lets go of the starting press: level 0, a 6 by 6 board.
class Move : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        std::srand(3);
        load_samples();
        ASSERT_NO_FATAL_FAILURE(start_first_level_with_a_held_click());
        std::copy(&juego[0][0], &juego[0][0] + kGridSize * kGridSize, &before_[0][0]);
        movleft = 5;  // room for the move without ending the level
    }

    // Whether exactly the 3 by 3 block around (column, row) has flipped.
    void expect_block_flipped(int column, int row) const {
        for (int c = 0; c < 6; c++) {
            for (int r = 0; r < 6; r++) {
                const bool flipped = std::abs(c - column) <= 1 && std::abs(r - row) <= 1;
                EXPECT_EQ(juego[c][r] != before_[c][r], flipped) << c << ", " << r;
            }
        }
    }

    int32_t before_[kGridSize][kGridSize];
};

TEST_F(Move, LandsOnTheCellUnderTheMouse) {
    move_mouse(42 + 32 * 2, 10 + 32 * 4 + 31);  // column 3, row 4: the last pixel of both
    hold_buttons(1);
    ASSERT_TRUE(run_frames(1));
    expect_block_flipped(3, 4);
    EXPECT_EQ(movleft, 4);
}

TEST_F(Move, LandsOnTheHighlightedCellWhereverTheMouseGoesAfterwards) {
    move_mouse(10 + 32 * 2 + 5, 10 + 32 * 1 + 5);  // cell (2, 1)
    // The input thread moves the mouse far off the board between the
    // pointer step and the move.
    on_sound_call = [](const std::string &call) {
        if (call == "play change.wav once") {
            move_mouse(639, 479);
        }
    };
    hold_buttons(1);
    ASSERT_TRUE(run_frames(1));
    expect_block_flipped(2, 1);
    EXPECT_EQ(movleft, 4);
}

TEST_F(Move, APressOffTheBoardOrOnABorderMovesOnTheCellThePointerFrames) {
    const struct {
        const char *name;
        int x, y;
        Centre cell;
    } presses[] = {
        {"on the closing border line", 10 + 32 * 6, 100, {5, 2}},
        {"far off below and right", 639, 479, {5, 5}},
        {"before the board", 0, 9, {0, 0}},
        {"on the border shared by two cells", 42, 74, {1, 2}},
        {"on the last pixel of the board", 10 + 32 * 6 - 1, 10 + 32 * 6 - 1, {5, 5}},
    };
    movleft = 10;
    for (const auto &press : presses) {
        SCOPED_TRACE(press.name);
        std::copy(&juego[0][0], &juego[0][0] + kGridSize * kGridSize, &before_[0][0]);
        // The picture drawn before the move: the highlight on the cell (its
        // top right corner, clear of the glyph).
        Rgb framed_corner{};
        on_sound_call = [&](const std::string &call) {
            if (call == "play change.wav once") {
                framed_corner = pixel_at(buffer, 42 + 32 * press.cell.column, 10 + 32 * press.cell.row);
            }
        };
        move_mouse(press.x, press.y);
        hold_buttons(1);
        ASSERT_TRUE(run_frames(1));
        expect_block_flipped(press.cell.column, press.cell.row);
        EXPECT_EQ(framed_corner, kYellow);
        hold_buttons(0);
        ASSERT_TRUE(run_frames(1));
    }
}

// Presses at different places, timed against what the game waits through:
// every move must land, and the pointer and highlight stand, where its press
// was made, whatever the pointer did after it.
struct PlaceStep {
    Anchor anchor;  // the pause the step happens in (kFrame: the nth frame pause of the row)
    int nth;
    char what;  // 't' tap, 'p' press and hold, 'u' let go, 'r' hold the right button, 'm' move only
    int x;      // where the pointer goes first, in the picture's pixels
    int y;
};

PlaceStep tap(Anchor anchor, int nth, Centre cell) {
    return {anchor, nth, 't', 10 + 32 * cell.column + 16, 10 + 32 * cell.row + 16};
}
PlaceStep step(Anchor anchor, int nth, char what, Centre cell) {
    return {anchor, nth, what, 10 + 32 * cell.column + 16, 10 + 32 * cell.row + 16};
}

struct PlaceCase {
    const char *name;
    int budget;  // moves granted for the level the row plays
    std::vector<PlaceStep> steps;
    std::vector<Centre> moves;  // the cells moved on, in order, the next level included
};

std::ostream &operator<<(std::ostream &out, const PlaceCase &row) { return out << row.name; }

class PressPlaces : public HeadlessGame, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PressPlaces, EveryMoveLandsWhereItsPressWasMade) {
    const PlaceCase &row = GetParam();
    std::srand(5);
    load_samples();
    move_mouse(58, 58);
    ASSERT_NO_FATAL_FAILURE(start_first_level_with_a_held_click());
    ASSERT_EQ(NumCas, 6);
    movleft = row.budget;

    // Each move as the frame made it: the game's pointer, and whether the
    // highlight stands on its cell in the picture being drawn.
    std::vector<Centre> moved;
    std::vector<Centre> framed;
    on_sound_call = [&](const std::string &call) {
        if (call != "play change.wav once") {
            return;
        }
        const BoardCell pointer_cell = cell_at(mx, my);
        const Centre cell{pointer_cell.column, pointer_cell.row};
        framed.push_back(cell);
        EXPECT_EQ(pixel_at(buffer, 10 + 32 * cell.column, 10 + 32 * cell.row), (Rgb{255, 255, 0}))
            << "no highlight on the cell of move " << framed.size();
    };
    long frame_pauses = 0;
    long flashes = 0;
    long verdicts = 0;
    size_t next_step = 0;
    on_pause = [&](unsigned int milliseconds) {
        Anchor anchor = Anchor::kFrame;
        long nth = 0;
        if (milliseconds == 150) {
            // The move has been made and flashes: the cell it landed on.
            moved.push_back({last_move.column, last_move.row});
            anchor = Anchor::kFlash;
            nth = ++flashes;
        } else if (milliseconds == 1500) {
            anchor = Anchor::kVerdict;
            nth = ++verdicts;
        } else {
            nth = ++frame_pauses;
        }
        for (; next_step < row.steps.size(); next_step++) {
            const PlaceStep &next = row.steps[next_step];
            if (next.anchor != anchor || next.nth != nth) {
                break;
            }
            move_mouse(next.x, next.y);
            switch (next.what) {
                case 't':
                    hold_buttons(mouse_b | 1);
                    hold_buttons(mouse_b & ~1);
                    break;
                case 'p': hold_buttons(mouse_b | 1); break;
                case 'u': hold_buttons(0); break;
                case 'r': hold_buttons(mouse_b | 2); break;
                default: break;
            }
        }
        // By the next frame the pointer has gone far off the board.
        if (milliseconds == kFramePause && mouse_b == 0) {
            move_mouse(630, 470);
        }
    };
    ASSERT_TRUE(run_frames(12));

    ASSERT_EQ(next_step, row.steps.size()) << "the game never reached step " << next_step;
    ASSERT_EQ(moved.size(), row.moves.size());
    ASSERT_EQ(framed.size(), row.moves.size());
    for (size_t i = 0; i < moved.size(); i++) {
        EXPECT_EQ(moved[i], row.moves[i])
            << "move " << i + 1 << " on " << moved[i].column << ", " << moved[i].row;
        EXPECT_EQ(framed[i], row.moves[i])
            << "framed for move " << i + 1 << ": " << framed[i].column << ", " << framed[i].row;
    }
}

constexpr Centre kA{1, 1};
constexpr Centre kB{4, 2};
constexpr Centre kC{2, 4};
constexpr Centre kD{5, 5};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, PressPlaces,
    ::testing::Values(
        PlaceCase{"three_presses_between_two_frames", 4,
                  {tap(Anchor::kFrame, 1, kA), tap(Anchor::kFrame, 1, kB), tap(Anchor::kFrame, 1, kC)}, {kA, kB, kC}},
        PlaceCase{"a_level_played_in_one_burst", 3,
                  {tap(Anchor::kFrame, 1, kA), tap(Anchor::kFrame, 1, kB), tap(Anchor::kFrame, 1, kC)}, {kA, kB, kC}},
        PlaceCase{"two_presses_at_one_place_and_one_elsewhere", 4,
                  {tap(Anchor::kFrame, 1, kA), tap(Anchor::kFrame, 1, kA), tap(Anchor::kFrame, 1, kD)}, {kA, kA, kD}},
        PlaceCase{"presses_while_a_move_flashes", 4,
                  {tap(Anchor::kFrame, 1, kA), tap(Anchor::kFlash, 1, kB), tap(Anchor::kFlash, 1, kC),
                   tap(Anchor::kFlash, 2, kD)}, {kA, kB, kC, kD}},
        PlaceCase{"presses_on_a_verdict_move_nowhere_and_the_next_lands_where_made", 1,
                  {tap(Anchor::kFrame, 1, kA), tap(Anchor::kVerdict, 1, kB), tap(Anchor::kVerdict, 1, kC),
                   tap(Anchor::kFrame, 3, kD)}, {kA, kD}},
        PlaceCase{"a_held_press_moves_once_where_it_began", 4,
                  {step(Anchor::kFrame, 1, 'p', kA), step(Anchor::kFrame, 2, 'm', kB),
                   step(Anchor::kFrame, 3, 'm', kC), step(Anchor::kFrame, 4, 'u', kC)}, {kA}},
        PlaceCase{"a_press_beside_the_right_button_moves_where_it_began", 4,
                  {step(Anchor::kFrame, 1, 'r', kD), step(Anchor::kFrame, 1, 'p', kB),
                   step(Anchor::kFrame, 1, 'm', kC), step(Anchor::kFrame, 3, 'u', kC)}, {kB}},
        PlaceCase{"a_held_button_moves_no_more_and_the_next_press_lands_where_made", 4,
                  {step(Anchor::kFrame, 1, 'p', kA), step(Anchor::kFrame, 2, 'm', kB),
                   step(Anchor::kFrame, 3, 'u', kB), tap(Anchor::kFrame, 4, kC)}, {kA, kC}}),
    [](const auto &case_info) { return std::string(case_info.param.name); });
// clang-format on

// A place on one axis, around the edges of the board and of its cells, as
// a function of the board size n: at a_n * n + b, in cell c_n * n + d.
struct EdgeCase {
    const char *name;
    int a_n, b;
    int c_n, d;
    bool on_board;
};

void PrintTo(const EdgeCase &edge, std::ostream *out) { *out << edge.name; }

// Every board size the game deals, and each edge on each axis.
class CellAt : public HeadlessGame, public ::testing::WithParamInterface<std::tuple<int, EdgeCase>> {};

TEST_P(CellAt, TurnsAPlaceIntoTheCellItFallsOnOrTheNearest) {
    const int n = std::get<0>(GetParam());
    const EdgeCase &edge = std::get<1>(GetParam());
    NumCas = static_cast<int8_t>(n);
    const int position = edge.a_n * n + edge.b;
    const int cell = edge.c_n * n + edge.d;
    // The other axis inside cell 1, so a column and a row cannot trade places.
    const BoardCell column = cell_at(position, 50);
    EXPECT_EQ(column.column, cell);
    EXPECT_EQ(column.row, 1);
    EXPECT_EQ(column.on_board, edge.on_board);
    const BoardCell row = cell_at(50, position);
    EXPECT_EQ(row.column, 1);
    EXPECT_EQ(row.row, cell);
    EXPECT_EQ(row.on_board, edge.on_board);
    // The pointer is held where that cell is, and a press there moves on it.
    EXPECT_EQ(cell_at(held_on_board(position), 50).column, cell);
    EXPECT_TRUE(cell_at(held_on_board(position), held_on_board(position)).on_board);
}

// Cells are 33 pixels wide with a border line shared by two neighbours, which
// counts to the one right of it or below it; the board's closing border line
// belongs to no cell.
INSTANTIATE_TEST_SUITE_P(
    Edges, CellAt,
    ::testing::Combine(::testing::Values(4, 5, 6, 7, 8),
                       ::testing::Values(EdgeCase{"far_off_before_the_board", 0, -300, 0, 0, false},
                                         EdgeCase{"first_pixel_of_the_picture", 0, 0, 0, 0, false},
                                         EdgeCase{"last_pixel_before_the_board", 0, 9, 0, 0, false},
                                         EdgeCase{"first_pixel_of_the_first_cell", 0, 10, 0, 0, true},
                                         EdgeCase{"middle_of_the_first_cell", 0, 26, 0, 0, true},
                                         EdgeCase{"last_pixel_of_the_first_cell", 0, 41, 0, 0, true},
                                         EdgeCase{"border_shared_by_the_first_two_cells", 0, 42, 0, 1, true},
                                         EdgeCase{"last_pixel_of_the_second_cell", 0, 73, 0, 1, true},
                                         EdgeCase{"border_before_the_last_cell", 32, -22, 1, -1, true},
                                         EdgeCase{"last_pixel_of_the_last_cell", 32, 9, 1, -1, true},
                                         EdgeCase{"closing_border_line", 32, 10, 1, -1, false},
                                         EdgeCase{"first_pixel_past_the_board", 32, 11, 1, -1, false},
                                         EdgeCase{"last_pixel_of_the_picture", 0, 639, 1, -1, false})),
    [](const auto &case_info) {
        return "size_" + std::to_string(std::get<0>(case_info.param)) + "_" +
               std::get<1>(case_info.param).name;
    });

}  // namespace
