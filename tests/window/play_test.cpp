// SPDX-License-Identifier: MIT
// Playing in a real window: the start click, a move with its flash, the
// verdict on the first level, a tap between frames, and leaving the game.
#include <algorithm>
#include <cstdlib>

#include "window_harness.h"

namespace window {
namespace {

class Play : public GameWindow {
protected:
    void SetUp() override {
        GameWindow::SetUp();
        use_standard_sounds();
        launch();
    }
};

TEST_F(Play, HeldClickAfterTheSixthTitleFrameStartsTheFirstLevel) {
    const Boards boards = start_first_level();
    ASSERT_EQ(boards.size, 6);
    for (int c = 0; c < 6; c++) {
        for (int r = 0; r < 6; r++) {
            EXPECT_EQ(boards.target[c][r], 1) << "target cell " << c << ", " << r;
        }
    }
    // Scrambled by the one move the level grants.
    EXPECT_EQ(puzzle::solving_moves(6, play_cells(boards), target_cells(boards), 1).size(), 1u);
    EXPECT_EQ(game_stdout(), "0");

    std::optional<Shot> first = steady_grab();
    ASSERT_TRUE(first);
    EXPECT_FALSE(shows_centred_text(*first, 240, "MOUSE CLICK TO BEGIN", kBlack));
    EXPECT_TRUE(shows_text(*first, 10, moves_label_top(6), "Moves left: 1"));
    EXPECT_TRUE(shows_level(*first, 0));
    std::optional<Meter> start = read_meter(*first);
    ASSERT_TRUE(start);
    EXPECT_LT(start->bottom, 470);
    // The meter runs down by a pixel a frame while the player thinks.
    std::optional<Shot> later = grab_until(
        [&](const Shot &s) {
            std::optional<Meter> now = read_meter(s);
            return now && now->bottom < start->bottom - 3;
        },
        20);
    EXPECT_TRUE(later) << "the meter stayed at y " << start->bottom;
    EXPECT_EQ(game_stdout(), "0");
}

struct OutcomeCase {
    const char *name;
    bool solve;
};
void PrintTo(const OutcomeCase &c, std::ostream *out) { *out << c.name; }

class LevelOutcome : public Play, public testing::WithParamInterface<OutcomeCase> {};

// The first level grants one move: the move flashes its clipped 3 by 3 block
// white, the verdict shows the boards as the move left them, then level 1 follows.
TEST_P(LevelOutcome, MoveFlashesThenTheVerdictShowsAndTheNextLevelFollows) {
    const Boards before = start_first_level();
    ASSERT_EQ(before.size, 6);
    const std::vector<puzzle::Centre> solution =
        puzzle::solving_moves(6, play_cells(before), target_cells(before), 1);
    ASSERT_EQ(solution.size(), 1u);
    const puzzle::Centre solving = solution.front();
    // A miss far from the solving move, so that its block differs.
    const puzzle::Centre move =
        GetParam().solve ? solving : puzzle::Centre{solving.column < 3 ? 5 : 0, solving.row < 3 ? 5 : 0};
    point_at_cell(move.column, move.row);

    std::unique_ptr<Child> press = xdotool_async({"mousedown", "1", "sleep", "0.2", "mouseup", "1"});
    // The flash shows for 150 ms only: grab just the play board, as often as
    // possible, until the moved cell turns white or has already flipped.
    // A flash that two grabs in a row agree on is a whole frame; if the
    // flash is too short for that on a busy machine, the first one seen counts.
    std::optional<Shot> flash, first_flash, previous;
    wait_until(
        [&] {
            std::optional<Shot> shot = grab(0, 0, 280, 280);
            if (!shot) {
                return false;
            }
            const int cell = play_cell(*shot, move.column, move.row);
            if (cell == 2 && previous && *previous == *shot) {
                flash = shot;
                return true;
            }
            if (cell == 2 && !first_flash) {
                first_flash = shot;
            }
            previous = std::move(shot);
            return cell == 1 - before.play[move.column][move.row];
        },
        30, 1);
    if (!flash) {
        flash = first_flash;
    }
    ASSERT_TRUE(flash) << "no frame showed the move's flash";
    std::optional<Shot> verdict = grab_until([](const Shot &s) { return shows_verdict(s, 0); }, 30);
    ASSERT_TRUE(press->wait(10));
    ASSERT_TRUE(verdict) << "no frame showed a verdict";
    EXPECT_TRUE(shows_centred_text(*verdict, 230, GetParam().solve ? "LEVEL 0 FINISHED" : "FAILED", kBlack));

    // The flash: the block white, every other cell as before, no pointer.
    for (int c = 0; c < 6; c++) {
        for (int r = 0; r < 6; r++) {
            const int expected = puzzle::in_block(6, move, c, r) ? 2 : before.play[c][r];
            EXPECT_EQ(play_cell(*flash, c, r), expected) << "flash, cell " << c << ", " << r;
        }
    }
    EXPECT_FALSE(find_pointer(*flash));

    // The verdict: the block flipped, the target as it was, no pointer, the
    // labels as they stood before the verdict.
    std::optional<Boards> judged = read_boards(*verdict);
    ASSERT_TRUE(judged);
    ASSERT_EQ(judged->size, 6);
    for (int c = 0; c < 6; c++) {
        for (int r = 0; r < 6; r++) {
            const int expected = puzzle::in_block(6, move, c, r) ? 1 - before.play[c][r] : before.play[c][r];
            EXPECT_EQ(judged->play[c][r], expected) << "verdict, cell " << c << ", " << r;
            EXPECT_EQ(judged->target[c][r], 1) << "verdict, target cell " << c << ", " << r;
        }
    }
    EXPECT_FALSE(find_pointer(*verdict));
    EXPECT_TRUE(shows_text(*verdict, 10, moves_label_top(6), "Moves left: 0"));
    EXPECT_TRUE(shows_score(*verdict, 0));

    int points = -1;
    if (GetParam().solve) {
        // 1000, 3 for the level counter 1, and what the meter held: at most 459.
        points = verdict_points(*verdict).value_or(-1);
        EXPECT_GE(points, 1003) << "no \"you got ... points\" line";
        EXPECT_LE(points, 1462);
        // The verdict's picture shows the meter as it was counted: its bar
        // ends at y = 10 + the meter, and an empty meter shows no bar.
        std::optional<Meter> meter = read_meter(*verdict);
        EXPECT_EQ(points, 1003 + (meter ? meter->bottom - 10 : 0));
    } else {
        EXPECT_TRUE(shows_centred_text(*verdict, 250, "you lost 100", kBlack));
    }

    // Level 1: pattern 0 once more, the score or the failure counted. Every
    // whole picture from the verdict to level 1's first with the pointer is
    // read: the first after the verdict is the set-up's, which must already
    // be level 1's scrambled board, never one scramble move short of it (it
    // would show a block to press).
    std::vector<Boards> between;
    std::optional<Shot> next = grab_until(
        [&](const Shot &s) {
            if (shows_verdict(s, 0)) {
                return false;
            }
            if (std::optional<Boards> boards = read_boards(s)) {
                between.push_back(*boards);
            }
            return shows_level(s, 1) && find_pointer(s).has_value();
        },
        30, 1);
    ASSERT_TRUE(next) << "level 1 never showed";
    std::optional<Boards> level_one = read_boards(*next);
    ASSERT_TRUE(level_one);
    for (size_t i = 0; i < between.size(); i++) {
        EXPECT_TRUE(same_boards(between[i], *level_one))
            << "picture " << i + 1 << " of " << between.size() << " after the verdict showed other boards";
    }
    EXPECT_EQ(level_one->size, 6);
    EXPECT_TRUE(shows_text(*next, 10, moves_label_top(6), "Moves left: 1"));
    if (GetParam().solve) {
        EXPECT_TRUE(shows_score(*next, points)) << "the score is not " << points;
        EXPECT_TRUE(shows_failures(*next, 0));
    } else {
        EXPECT_TRUE(shows_score(*next, 0));
        EXPECT_TRUE(shows_failures(*next, 1));
    }
    EXPECT_EQ(game_stdout(), "00");
}

INSTANTIATE_TEST_SUITE_P(FirstLevel, LevelOutcome,
                         testing::Values(OutcomeCase{"Solved", true}, OutcomeCase{"Missed", false}),
                         [](const testing::TestParamInfo<OutcomeCase> &test) { return test.param.name; });

// A press and release that both fall between two frames still makes its move,
// on the cell under the pointer.
TEST_F(Play, TapBetweenFramesMakesAMove) {
    const Boards before = start_first_level();
    ASSERT_EQ(before.size, 6);
    point_at_cell(2, 3);
    xdotool({"click", "1"});
    std::optional<Shot> verdict = grab_until([](const Shot &s) { return shows_verdict(s, 0); }, 30);
    ASSERT_TRUE(verdict) << "the tap made no move";
    std::optional<Boards> judged = read_boards(*verdict);
    ASSERT_TRUE(judged);
    for (int c = 0; c < 6; c++) {
        for (int r = 0; r < 6; r++) {
            const int expected =
                puzzle::in_block(6, {2, 3}, c, r) ? 1 - before.play[c][r] : before.play[c][r];
            EXPECT_EQ(judged->play[c][r], expected) << "cell " << c << ", " << r;
        }
    }
    EXPECT_TRUE(wait_until([&] { return game_stdout() == "00"; }, 30));
}

enum class Leave {
    kEscHeld,  // Esc held over a frame or more
    kEscTap,   // Esc down and up again at once, between two frames
    kClose,    // the window system's close request
};

struct LeaveCase {
    const char *name;
    bool in_play;
    Leave how;
};
void PrintTo(const LeaveCase &c, std::ostream *out) { *out << c.name; }

class Leaving : public Play, public testing::WithParamInterface<LeaveCase> {};

TEST_P(Leaving, EndsTheGameWithStatus0) {
    if (GetParam().in_play) {
        start_first_level();
        ASSERT_EQ(game_stdout(), "0");
    }
    switch (GetParam().how) {
        case Leave::kEscHeld: press_escape(); break;
        case Leave::kEscTap:
            // One xdotool run: the key is up again well within a millisecond.
            xdotool({"windowfocus", std::to_string(window_), "keydown", "Escape", "keyup", "Escape"});
            break;
        case Leave::kClose: send_close_request(); break;
    }
    const std::optional<int> status = wait_for_exit(30);
    ASSERT_TRUE(status.has_value()) << "the game did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(game_stdout(), GetParam().in_play ? "0" : "");
}

INSTANTIATE_TEST_SUITE_P(Window, Leaving,
                         testing::Values(LeaveCase{"EscOnTitle", false, Leave::kEscHeld},
                                         LeaveCase{"EscInPlay", true, Leave::kEscHeld},
                                         LeaveCase{"EscTapOnTitle", false, Leave::kEscTap},
                                         LeaveCase{"EscTapInPlay", true, Leave::kEscTap},
                                         LeaveCase{"CloseOnTitle", false, Leave::kClose},
                                         LeaveCase{"CloseInPlay", true, Leave::kClose}),
                         [](const testing::TestParamInfo<LeaveCase> &test) { return test.param.name; });

}  // namespace
}  // namespace window
