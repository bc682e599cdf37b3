// SPDX-License-Identifier: MIT
// A part of the game's start that fails once its window is open: the timer,
// the keyboard, the mouse or the back buffer, each made to fail by a stand-in
// put before the library (failing_start.cpp). The game says which in one
// line, exits with the status of trouble, 2, and leaves no file made for
// --record behind.

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "window_harness.h"

namespace window {
namespace {

struct FailedPart {
    const char *part;  // as TWINFLIP_FAIL names it
    const char *said;  // the start of the line on standard error
};
void PrintTo(const FailedPart &c, std::ostream *out) { *out << c.part; }

class StartFailure : public ::testing::TestWithParam<FailedPart> {};

TEST_P(StartFailure, SaysWhichInOneLineAndExitsWithTwo) {
    Scratch scratch;
    Xvfb xvfb(scratch.path("xvfb.log"), 1024, 768);
    write_file(scratch.home() + "/.asoundrc", "pcm.!default {\n    type null\n}\n");
    // A sanitized game checks that its runtime comes first; the stand-in
    // does not, and only passes calls on. Nor is this game's exit the place
    // to look for leaks: what the sound library keeps is not freed here.
    std::string sanitizer_options = "verify_asan_link_order=0:detect_leaks=0";
    if (const char *given = std::getenv("ASAN_OPTIONS")) {
        sanitizer_options = std::string(given) + ":" + sanitizer_options;
    }
    const std::string recording = scratch.path("game.replay");
    Child game;
    game.start(
        {TWINFLIP_GAME, "--record", recording},
        environment_with(
            {"DISPLAY=" + xvfb.display(), "HOME=" + scratch.home(), "LD_PRELOAD=" TWINFLIP_FAILING_START,
             std::string("TWINFLIP_FAIL=") + GetParam().part, "ASAN_OPTIONS=" + sanitizer_options}),
        scratch.game_folder(), scratch.path("stdout.txt"), scratch.path("stderr.txt"));
    const std::optional<int> status = game.wait(60);
    ASSERT_TRUE(status.has_value()) << "the game did not end";
    const std::string err = read_file(scratch.path("stderr.txt"));
    EXPECT_EQ(*status, 2) << err;
    // The game's own lines: the sound library, started before the back
    // buffer is made, has its say about the device it was left without.
    std::vector<std::string> said;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ALSA lib ", 0) != 0) {
            said.push_back(line);
        }
    }
    ASSERT_EQ(said.size(), 1u) << err;
    EXPECT_EQ(said[0].rfind(std::string("twinflip: ") + GetParam().said, 0), 0u) << err;
    EXPECT_EQ(err.back(), '\n');
    EXPECT_EQ(read_file(scratch.path("stdout.txt")), "");
    EXPECT_FALSE(std::filesystem::exists(recording));
}

INSTANTIATE_TEST_SUITE_P(Parts, StartFailure,
                         ::testing::Values(FailedPart{"timer", "cannot install the timer"},
                                           FailedPart{"keyboard", "cannot install the keyboard"},
                                           FailedPart{"mouse", "cannot install the mouse"},
                                           FailedPart{"buffer", "cannot create the 640 by 480 back buffer"}),
                         [](const auto &test) { return std::string(test.param.part); });

}  // namespace
}  // namespace window
