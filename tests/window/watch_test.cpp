// SPDX-License-Identifier: MIT
// Watching a replay in the window: a whole game shown at sixteen times speed
// holds its closing screen until Esc, as the game played did; a replay that
// idles on the title for an hour reaches its first level in seconds, saying
// on standard error what it passed over.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "window_harness.h"

namespace window {
namespace {

// The replays kept in the source tree, beside this folder.
const std::string kKeptReplays =
    (std::filesystem::path(__FILE__).parent_path().parent_path() / "replays").string() + "/";

bool shows_closing_screen(const Shot &shot) {
    const std::optional<View> view = read_view(shot, 149);
    return view && view->kind == View::kClosing;
}

class Watching : public GameWindow {};

TEST_F(Watching, AWholeGameHoldsItsClosingScreenUntilEsc) {
    launch({"--replay", kKeptReplays + "presses_in_flashes_and_verdicts.replay", "--speed", "16"}, "", false);
    ASSERT_TRUE(grab_until(shows_closing_screen, 120, 20)) << game_stderr();
    // Longer than the replay's own 38 looks on it at this speed, many times over.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(game_.running()) << "the window closed by itself: " << game_stderr();
    const std::optional<Shot> still = steady_grab();
    ASSERT_TRUE(still);
    EXPECT_TRUE(shows_closing_screen(*still));
    EXPECT_EQ(centred_number(*still, 70), 285152);
    press_escape();
    EXPECT_EQ(wait_for_exit(), 0) << game_stderr();
}

TEST_F(Watching, AnHourOnTheTitleIsPassedOverWithALineSayingSo) {
    // The kept game with its start put off by an hour of frames, the pointer still.
    std::ifstream kept(kKeptReplays + "presses_in_flashes_and_verdicts.replay");
    std::ostringstream edited;
    std::string line;
    bool started = false;
    for (int number = 1; std::getline(kept, line); number++) {
        if (number > 2) {
            const std::string look = line.substr(0, line.find(' '));
            const std::string rest = line.substr(look.size());
            started = started || rest == " click";
            line = std::to_string(std::stoul(look) + (started ? 72000 : 0)) + rest;
        }
        edited << line << "\n";
    }
    const std::string file = scratch_->path("idle.replay");
    write_file(file, edited.str());

    launch({"--replay", file}, "", false);
    // This game's first levels go by in a few looks each, so a busy machine's
    // screenshots may miss level 0 itself: any of the first ten in play shows
    // that the hour was passed over, and the game's output that level 0 came.
    const std::optional<Shot> playing = grab_until(
        [](const Shot &shot) {
            for (int level = 0; level < 10; level++) {
                if (shows_level_in_play(shot, level)) {
                    return true;
                }
            }
            return false;
        },
        30);
    ASSERT_TRUE(playing.has_value()) << "no level showed in play";
    EXPECT_EQ(game_stdout().rfind('0', 0), 0u) << game_stdout();
    EXPECT_NE(
        game_stderr().find("twinflip: passed over looks 7 to 71985 of the replay (0:59:58 of the game) in "
                           "which nothing moves; --no-skip shows them\n"),
        std::string::npos)
        << game_stderr();
    // Esc during a verdict's rest would go unseen; what counts is seen.
    game_.kill();
}

}  // namespace
}  // namespace window
