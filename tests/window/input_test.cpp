// SPDX-License-Identifier: MIT
// Presses at awkward moments in a real window: a press held through the
// verdict and let go around the moment it ends, and a second click made while
// the first one's move still flashes.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "window_harness.h"

namespace window {
namespace {

bool shows_moves_left(const Shot &shot, int size, int moves) {
    return read_moves_left(shot, size) == std::optional<int>(moves);
}

bool flashing(const Shot &shot, int size) {
    for (int c = 0; c < size; c++) {
        for (int r = 0; r < size; r++) {
            if (play_cell(shot, c, r) == 2) {
                return true;
            }
        }
    }
    return false;
}

class Presses : public GameWindow {
protected:
    void SetUp() override {
        GameWindow::SetUp();
        launch();
    }

    // A level's boards, once it shows in play.
    Boards level_on_screen(int level) { return *read_boards(level_in_play(level)); }

    // Watches the level for a while: every frame must show its whole budget,
    // no flash and no verdict, as no one has made a move on it.
    void expect_untouched(int level, const Boards &start, int budget) {
        const auto until = Clock::now() + std::chrono::milliseconds(700);
        int frames_seen = 0;
        while (Clock::now() < until) {
            std::optional<Shot> shot = grab();
            ASSERT_TRUE(shot);
            ASSERT_TRUE(shows_level_in_play(*shot, level)) << "level " << level << " ended without a move";
            ASSERT_FALSE(flashing(*shot, start.size)) << "a move nobody made flashed on level " << level;
            ASSERT_TRUE(shows_moves_left(*shot, start.size, budget)) << "level " << level << " lost a move";
            std::optional<Boards> now = read_boards(*shot);
            ASSERT_TRUE(now);
            for (int c = 0; c < start.size; c++) {
                for (int r = 0; r < start.size; r++) {
                    ASSERT_EQ(now->play[c][r], start.play[c][r])
                        << "level " << level << ", cell " << c << ", " << r;
                }
            }
            frames_seen++;
            sleep_ms(5);
        }
        EXPECT_GT(frames_seen, 10);
    }
};

// Milliseconds between the end of the verdict's rest and the release of a
// press begun while the verdict was shown. The next level's first click test
// comes about 50 ms after the rest ends: releases on either side of it.
class ReleaseAfterTheVerdict : public Presses, public testing::WithParamInterface<int> {};

TEST_P(ReleaseAfterTheVerdict, MakesNoMoveOnTheNextLevel) {
    const Boards first = start_first_level();
    const std::vector<puzzle::Centre> solution =
        puzzle::solving_moves(first.size, play_cells(first), target_cells(first), 1);
    ASSERT_EQ(solution.size(), 1u);
    point_at_cell(solution.front().column, solution.front().row);
    xdotool({"mousedown", "1", "sleep", "0.15", "mouseup", "1"});

    std::optional<Shot> verdict = grab_until([](const Shot &s) { return shows_verdict(s, 0); }, 5);
    ASSERT_TRUE(verdict) << "level 0 was never judged";
    const auto rest_ends = Clock::now() + std::chrono::milliseconds(1500);
    xdotool({"mousedown", "1"});
    std::this_thread::sleep_until(rest_ends + std::chrono::milliseconds(GetParam()));
    xdotool({"mouseup", "1"});

    const Boards next = level_on_screen(1);
    expect_untouched(1, next, 1);
    EXPECT_EQ(game_stdout(), "00");
}

INSTANTIATE_TEST_SUITE_P(Offsets, ReleaseAfterTheVerdict, testing::Values(-30, 0, 20, 40, 110),
                         [](const testing::TestParamInfo<int> &test) {
                             return (test.param < 0 ? "before_" : "after_") +
                                    std::to_string(std::abs(test.param)) + "_ms";
                         });

// How long the second press of a double click is held: a tap, or longer than
// the flash it began in.
class SecondClickInTheFlash : public Presses, public testing::WithParamInterface<double> {};

TEST_P(SecondClickInTheFlash, MakesTheLevelsSecondMove) {
    start_first_level();
    // Levels 0 to 2 grant a move each, wherever it lands.
    for (int level = 0; level < 3; level++) {
        level_on_screen(level);
        click();
    }
    const Boards before = level_on_screen(3);
    std::optional<Shot> shot = steady_grab();
    ASSERT_TRUE(shot);
    ASSERT_TRUE(shows_moves_left(*shot, before.size, 2));
    const std::optional<Point> cell = highlighted_cell(*shot, before.size);
    ASSERT_TRUE(cell);

    xdotool({"mousedown", "1"});
    ASSERT_TRUE(wait_for_flash({cell->x, cell->y}, 2)) << "the first click never flashed";
    xdotool({"mouseup", "1", "mousedown", "1", "sleep", std::to_string(GetParam()), "mouseup", "1"});

    // The same block twice: the verdict shows the board as it was scrambled.
    std::optional<Shot> verdict = grab_until([](const Shot &s) { return shows_verdict(s, 3); }, 5);
    ASSERT_TRUE(verdict) << "the second click made no move";
    std::optional<Boards> judged = read_boards(*verdict);
    ASSERT_TRUE(judged);
    for (int c = 0; c < before.size; c++) {
        for (int r = 0; r < before.size; r++) {
            EXPECT_EQ(judged->play[c][r], before.play[c][r]) << "cell " << c << ", " << r;
        }
    }
    const Boards next = level_on_screen(4);
    expect_untouched(4, next, 2);
}

INSTANTIATE_TEST_SUITE_P(Holds, SecondClickInTheFlash, testing::Values(0.03, 0.2),
                         [](const testing::TestParamInfo<double> &test) {
                             return test.param < 0.1 ? std::string("tap") : std::string("held");
                         });

}  // namespace
}  // namespace window
