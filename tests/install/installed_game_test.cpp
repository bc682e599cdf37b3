// SPDX-License-Identifier: MIT
// installed_game_test.cpp -- what a player meets first of an installed game,
// in a window of its own under the window tests' harness: the title screen
// with every sound file found, the music from the first click on both
// channels alike, and Esc ending the game with status 0. install_test.sh and
// package_test.sh run it for each game they install:
//
//   TWINFLIP_INSTALLED_GAME=PROGRAM TWINFLIP_INSTALLED_FOLDER=FOLDER twinflip_installed_game_test
//
// starts PROGRAM with FOLDER as its working folder.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "window_harness.h"

namespace window {
namespace {

std::string setting(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

class InstalledGame : public GameWindow {
protected:
    void SetUp() override {
        GameWindow::SetUp();
        const std::string program = setting("TWINFLIP_INSTALLED_GAME");
        const std::string folder = setting("TWINFLIP_INSTALLED_FOLDER");
        if (program.empty() || folder.empty()) {
            stop_test(
                "name the installed game in TWINFLIP_INSTALLED_GAME and the folder to start it in in "
                "TWINFLIP_INSTALLED_FOLDER");
        }
        // Absolute, as the game is started from within its folder.
        program_ = std::filesystem::absolute(program).string();
        program_folder_ = folder;
        route_sound(scratch_->path("capture.raw"));
    }
};

TEST_F(InstalledGame, ShowsTheTitleWithItsSoundsPlaysMusicFromTheFirstClickAndLeavesOnEsc) {
    launch();
    std::istringstream errors(game_stderr());
    for (std::string line; std::getline(errors, line);) {
        EXPECT_EQ(line.find("sound file"), std::string::npos) << "a sound file went missing: " << line;
    }

    // Until the first click the game plays silence, which tells how the
    // library writes its samples.
    Capture capture(scratch_->path("capture.raw"));
    std::vector<StereoFrame> title;
    ASSERT_TRUE(wait_until(
        [&] {
            title = capture.fresh_frames();
            return !title.empty();
        },
        30, 20))
        << "the game wrote no sound to ALSA; stderr: " << game_stderr();
    const int silence = title.front().first;

    start_first_level();
    EXPECT_TRUE(wait_until([&] { return game_stdout() == "0"; }, 15))
        << "the first level's pattern number, 0, was not printed: \"" << game_stdout() << "\"";

    long sounding = 0, apart = 0, frames = 0;
    const bool heard = wait_until(
        [&] {
            for (const auto &[left, right] : capture.fresh_frames()) {
                const int l = from_silence(left, silence), r = from_silence(right, silence);
                frames++;
                sounding += l != 0 || r != 0;
                apart += channels_apart(l, r);
            }
            return sounding >= 22050;
        },
        30, 20);
    EXPECT_TRUE(heard) << "no music after the start: " << sounding << " of " << frames << " frames sounding";
    EXPECT_EQ(apart, 0) << "the two channels differ on " << apart << " of " << frames << " frames";

    press_escape();
    const std::optional<int> status = wait_for_exit(30);
    ASSERT_TRUE(status.has_value()) << "Esc did not end the game";
    EXPECT_EQ(*status, 0) << game_stderr();
}

}  // namespace
}  // namespace window
