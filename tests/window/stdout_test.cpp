// SPDX-License-Identifier: MIT
// stdout_test.cpp -- the game plays on whatever its standard output is: closed
// before it starts, or a pipe whose reader has already gone.
#include <filesystem>

#include "window_harness.h"

namespace window {
namespace {

struct OutputCase {
    const char *name;
    const char *mode;  // what the launcher does to descriptor 1
};
void PrintTo(const OutputCase &c, std::ostream *out) { *out << c.name; }

class StandardOutput : public GameWindow, public testing::WithParamInterface<OutputCase> {
protected:
    void SetUp() override {
        GameWindow::SetUp();
        use_standard_sounds();
        launch({}, GetParam().mode);
    }
};

// Every level set-up writes a pattern number: with nowhere to write it the
// game must neither stop, nor die of SIGPIPE, nor write it into a file or
// connection of its own that took descriptor 1.
TEST_P(StandardOutput, TwoLevelsAreSolvedAndEscLeavesWithStatus0) {
    try {
        start_first_level();
    } catch (const std::exception &stopped) {
        // The first pattern number is written as the first level is set up.
        if (game_.running()) {
            // Where did it go: a descriptor the game opened itself that took
            // the free number 1 (its display connection, say) would take the
            // numbers in and break.
            std::error_code unreadable;
            const auto target =
                std::filesystem::read_symlink("/proc/" + std::to_string(game_.pid()) + "/fd/1", unreadable);
            FAIL() << stopped.what()
                   << "; the game stopped when it set up the first level; its descriptor 1 is now "
                   << (unreadable ? "closed" : target.string());
        }
        const std::optional<int> status = wait_for_exit(1);
        FAIL() << stopped.what() << "; the game ended when it set up the first level, with status "
               << status.value_or(-1) << " (killed by signal n shows as -1 - n; SIGPIPE is 13)";
    }
    for (int level = 0; level < 2; level++) {
        const View verdict = play_plainly(level);
        ASSERT_EQ(verdict.kind, View::kVerdict);
        EXPECT_TRUE(verdict.finished) << "level " << level << " was solved, yet the game says it failed";
    }
    const View next = observe_play(2);
    EXPECT_TRUE(shows_failures(next.shot, 0));
    EXPECT_EQ(next.moves, puzzle::move_budget(2));

    press_escape();
    const std::optional<int> status = wait_for_exit(30);
    ASSERT_TRUE(status.has_value()) << "the game did not end on Esc";
    // A signal shows as a negative status.
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(game_stdout(), "") << "the pattern numbers reached the harness's file";
    const std::optional<std::string> report = sanitizer_report(game_stderr());
    EXPECT_FALSE(report) << *report;
}

INSTANTIATE_TEST_SUITE_P(Game, StandardOutput,
                         testing::Values(OutputCase{"Closed", "closed"},
                                         OutputCase{"ReaderGone", "broken-pipe"}),
                         [](const testing::TestParamInfo<OutputCase> &test) { return test.param.name; });

}  // namespace
}  // namespace window
