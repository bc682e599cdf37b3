// SPDX-License-Identifier: MIT
// Every level played as one burst of pointer moves and clicks, all sent within
// a few milliseconds as a remote desktop or a macro tool sends them: each
// press moves on the block it was made on, every level is finished, up to the
// first level of four moves (at scale 2, where reading each level's board
// from the window takes far longer, up to the first two levels of two
// moves), and the game recorded checks to the score the screen showed.
#include <string>
#include <vector>

#include "support/puzzle.h"
#include "window_harness.h"

namespace window {
namespace {

// The first level granting four moves (53 is the first of three), and the
// second of the levels granting two (3 and 4 are the first).
constexpr int kFirstLevelOfFour = 103;
constexpr int kLastEarlyLevelOfTwo = 4;

class Bursts : public GameWindow, public testing::WithParamInterface<int> {
protected:
    // One xdotool run: to each block's middle and a click there, then the
    // pointer far off the board, before the game has drawn a frame.
    void burst(const std::vector<puzzle::Centre> &moves) {
        std::vector<std::string> arguments;
        const auto warp = [&](int picture_x, int picture_y) {
            arguments.insert(arguments.end(), {"mousemove", "--window", std::to_string(window_),
                                               std::to_string(picture_x * scale_ + scale_ / 2),
                                               std::to_string(picture_y * scale_ + scale_ / 2)});
        };
        for (const puzzle::Centre &move : moves) {
            warp(10 + 32 * move.column + 16, 10 + 32 * move.row + 16);
            arguments.insert(arguments.end(), {"click", "1"});
        }
        warp(600, 440);
        xdotool(arguments);
    }
};

TEST_P(Bursts, EveryPressLandsOnItsOwnBlockAndEveryLevelIsFinished) {
    const int scale = GetParam();
    const int last_level = scale == 1 ? kFirstLevelOfFour : kLastEarlyLevelOfTwo;
    const std::string replay = scratch_->path("game.replay");
    launch({"--scale", std::to_string(scale), "--record", replay});
    ASSERT_EQ(scale_, scale);
    start_first_level();
    for (int level = 0; level <= last_level; level++) {
        const View play = observe_play(level);
        ASSERT_EQ(play.kind, View::kPlay) << "level " << level;
        const std::vector<puzzle::Centre> moves = puzzle::solving_moves(
            play.boards.size, play_cells(play.boards), target_cells(play.boards), play.moves);
        ASSERT_EQ(static_cast<int>(moves.size()), play.moves) << "level " << level;
        burst(moves);
        const View verdict = observe(level);
        ASSERT_EQ(verdict.kind, View::kVerdict) << "level " << level << " was not judged";
        ASSERT_TRUE(verdict.finished) << "level " << level << " of " << play.moves << " moves failed";
        if (level == last_level) {
            EXPECT_EQ(play.moves, scale == 1 ? 4 : 2);
        }
    }
    const Shot shown = level_in_play(last_level + 1);
    press_escape();
    ASSERT_EQ(wait_for_exit(), 0) << game_stderr();

    const Finished run = run_to_end({TWINFLIP_CODE_TOOL, "--replay", replay}, *scratch_, "code", 60);
    const std::string prefix =
        "game version: " TWINFLIP_VERSION "\nlevels played: " + std::to_string(last_level + 1) + "\nscore: ";
    ASSERT_EQ(run.out.compare(0, prefix.size(), prefix), 0) << run.out << run.err;
    const int score = std::stoi(run.out.substr(prefix.size()));
    EXPECT_TRUE(shows_score(shown, score)) << "the screen did not show the score " << score;
}

INSTANTIATE_TEST_SUITE_P(Scales, Bursts, testing::Values(1, 2), scale_name);

}  // namespace
}  // namespace window
