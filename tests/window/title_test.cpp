// SPDX-License-Identifier: MIT
// The title screen in a real window: what it shows, where the game holds its
// pointer, how the window presents itself to the desktop, and what happens
// with no display at all.

#include <filesystem>

#include "window_harness.h"

namespace window {
namespace {

class TitleScreen : public GameWindow {
protected:
    void SetUp() override {
        GameWindow::SetUp();
        use_standard_sounds();
        launch();
    }
};

// Across a cell, from its left edge: black frame, four rings lighter inwards, black frame.
void expect_blue_cell(const Shot &shot, int left, int top) {
    for (int offset = 0; offset <= 32; offset++) {
        const int depth = std::min(offset, 32 - offset);
        // Depth 1 is the first ring, 2 and 3 the second, 4 and 5 the third, 6 on the middle.
        const Rgb want = depth == 0 ? kBlack : kBlueRings[std::min(depth / 2, 3)];
        EXPECT_EQ(shot.at(left + offset, top + 16), want)
            << "cell at " << Point{left, top} << ", x offset " << offset;
        EXPECT_EQ(shot.at(left + 16, top + offset), want)
            << "cell at " << Point{left, top} << ", y offset " << offset;
    }
}

TEST_F(TitleScreen, ShowsBothEmptyBoardsTheFullMeterAndTheLabels) {
    const WindowFacts window = window_facts();
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(window.height, 480);

    std::optional<Shot> shot = steady_grab();
    ASSERT_TRUE(shot);

    std::optional<Boards> boards = read_boards(*shot);
    ASSERT_TRUE(boards);
    ASSERT_EQ(boards->size, 4);
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            EXPECT_EQ(boards->play[c][r], 0) << "play cell " << c << ", " << r;
            EXPECT_EQ(boards->target[c][r], 0) << "target cell " << c << ", " << r;
            expect_blue_cell(*shot, 504 + 32 * c, 10 + 32 * r);
        }
    }
    // Nothing left of the 4 by 4 target board, nothing right of it or below either board.
    EXPECT_EQ(shot->at(503, 26), kBlack);
    EXPECT_EQ(shot->at(633, 26), kBlack);
    EXPECT_EQ(shot->at(520, 139), kBlack);
    EXPECT_EQ(shot->at(60, 140), kBlack);

    // The full meter, one colour from y 10 to 470 except where the title's box covers it.
    std::optional<Meter> meter = read_meter(*shot);
    ASSERT_TRUE(meter) << "no meter bar at (306, 10): " << shot->at(306, 10);
    EXPECT_EQ(meter->bottom, 470);
    for (int y = 0; y < 480; y++) {
        const bool title_row = y >= 240 && y <= 247;
        for (int x = 299; x <= 313; x++) {
            const bool bar = x >= 300 && x <= 312 && y >= 10 && y <= 470;
            if (title_row) {
                continue;
            }
            ASSERT_EQ(shot->at(x, y), bar ? meter->colour : kBlack) << "meter at " << Point{x, y};
        }
        // The separator: two white lines over the whole height, nothing between them.
        if (!title_row) {
            ASSERT_EQ(shot->at(316, y), kWhite) << "y " << y;
            ASSERT_EQ(shot->at(324, y), kWhite) << "y " << y;
            ASSERT_EQ(shot->at(320, y), kBlack) << "y " << y;
        }
    }

    // White on a black box from x 240 to 399, over the meter and the separator.
    EXPECT_TRUE(shows_text(*shot, 240, 240, "MOUSE CLICK TO BEGIN", kBlack));

    EXPECT_TRUE(shows_text(*shot, 10, 148, "Moves left: 0"));
    EXPECT_TRUE(shows_text(*shot, 11, 410, "Level: 0"));
    EXPECT_TRUE(shows_text(*shot, 11, 440, "Failed: 0"));
    EXPECT_TRUE(shows_score(*shot, 0));
    EXPECT_TRUE(shows_text(*shot, 534, 320, "How to play:", kNavy));
    EXPECT_TRUE(shows_text(*shot, 366, 370, "You have to match the right panel"));
    EXPECT_TRUE(shows_text(*shot, 550, 430, "will earn."));
}

TEST_F(TitleScreen, WindowNamesItsClassCarriesAnIconAndAcceptsCloseRequests) {
    const WindowFacts window = window_facts();
    EXPECT_EQ(window.name, "twinflip");
    EXPECT_EQ(window.class_name, "twinflip");
    EXPECT_TRUE(window.has_icon);
    EXPECT_GT(window.icon_width, 0);
    EXPECT_GT(window.icon_height, 0);
    // A window manager sends WM_DELETE_WINDOW only to windows that ask for it.
    EXPECT_TRUE(window.takes_close_requests);
}

TEST(NoDisplay, GameEndsWithStatus255AndSaysWhy) {
    Scratch scratch;
    for (const char *name : kSoundNames) {
        std::filesystem::copy_file(sound_source(name), scratch.game_folder() + "/" + name);
    }
    write_file(scratch.home() + "/.asoundrc", "pcm.!default {\n    type null\n}\n");
    // A display number nobody serves.
    int number = 180;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
        number++;
    }
    Child game;
    game.start({TWINFLIP_GAME},
               environment_with({"DISPLAY=:" + std::to_string(number), "HOME=" + scratch.home()}),
               scratch.game_folder(), scratch.path("stdout.txt"), scratch.path("stderr.txt"));
    const std::optional<int> status = game.wait(60);
    ASSERT_TRUE(status.has_value()) << "the game did not end";
    const std::string err = read_file(scratch.path("stderr.txt"));
    EXPECT_EQ(*status, 255) << err;
    EXPECT_EQ(read_file(scratch.path("stdout.txt")), "");
    EXPECT_EQ(err.rfind("twinflip: ", 0), 0u) << err;
    EXPECT_EQ(err.back(), '\n');
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
}  // namespace window
