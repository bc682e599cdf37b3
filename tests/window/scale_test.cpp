// SPDX-License-Identifier: MIT
// The window at a scale: the same picture with every pixel an N by N block,
// in a window N times as wide and tall that says so to a window manager; the
// scale that fits the desktop; and a game played at a scale that replays
// without a window to what its screen showed.
#include <sstream>
#include <string>
#include <vector>

#include "window_harness.h"

namespace window {
namespace {

// Replays written for these tests: the pointer resting at one point, the
// title for two seconds, or the first level idle until its meter is empty,
// after which every frame is the same.
const char kIdleTitle[] = "twinflip-replay 1 1.0\nseed 4242\n0 at 77 91\n40 click\n41 quit\n";
const char kIdleLevel[] = "twinflip-replay 1 1.0\nseed 4242\n0 at 77 91\n6 click\n1500 quit\n";

// The picture a window shot at a scale shows, read at the top left pixel of
// every block.
Shot whole_picture(const Shot &window_shot, int scale) {
    Shot picture(0, 0, 640, 480);
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            picture.set(x, y) = window_shot.at(x * scale, y * scale);
        }
    }
    return picture;
}

// Whether every block of scale by scale pixels of the window shot is one
// colour; a failure names the first that is not.
bool blocks_one_colour(const Shot &window_shot, int scale) {
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            const Rgb colour = window_shot.at(x * scale, y * scale);
            for (int dy = 0; dy < scale; dy++) {
                for (int dx = 0; dx < scale; dx++) {
                    if (window_shot.at(x * scale + dx, y * scale + dy) != colour) {
                        ADD_FAILURE() << "the block of picture pixel " << Point{x, y} << " is not one colour";
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

// A frame of the title, the pointer on it, its meter in some colour.
bool is_title_frame(const Shot &picture) {
    return shows_centred_text(picture, 240, "MOUSE CLICK TO BEGIN", kBlack) && find_pointer(picture) &&
           read_meter(picture).has_value();
}

// The first level once its meter has run out: nothing changes after that.
bool is_idle_level_frame(const Shot &picture) {
    return shows_level(picture, 0) && read_boards(picture).has_value() && find_pointer(picture) &&
           !read_meter(picture).has_value();
}

class WindowScale : public GameWindow, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        GameWindow::SetUp();
        use_standard_sounds();
        write_file(scratch_->path("title.replay"), kIdleTitle);
        write_file(scratch_->path("level.replay"), kIdleLevel);
    }

    // A whole frame of the replay shown at the scale (and speed) that the
    // condition picks, each block checked to be one colour.
    Shot frame_of(const std::string &replay, int scale, const char *speed,
                  const std::function<bool(const Shot &)> &condition) {
        game_.kill();
        launch({"--replay", scratch_->path(replay), "--speed", speed, "--scale", std::to_string(scale)}, "",
               false);
        if (scale_ != scale) {
            stop_test("the window is at scale " + std::to_string(scale_) + ", not " + std::to_string(scale));
        }
        std::optional<Shot> found;
        wait_until(
            [&] {
                const std::optional<Shot> whole = grab_window();
                if (!whole) {
                    return false;
                }
                const Shot picture = whole_picture(*whole, scale);
                if (condition(picture) && blocks_one_colour(*whole, scale)) {
                    found = picture;
                }
                return found.has_value();
            },
            20, 1);
        if (!found) {
            stop_test("no frame of " + replay + " at scale " + std::to_string(scale) +
                      " was the one looked for");
        }
        return *found;
    }
};

TEST_P(WindowScale, TheWindowIsThatManyTimesLargerAndSaysSo) {
    const int scale = GetParam();
    launch({"--scale", std::to_string(scale)});
    const WindowFacts window = window_facts();
    EXPECT_EQ(window.width, 640 * scale);
    EXPECT_EQ(window.height, 480 * scale);
    EXPECT_EQ(window.min_width, 640 * scale);
    EXPECT_EQ(window.max_width, 640 * scale);
    EXPECT_EQ(window.min_height, 480 * scale);
    EXPECT_EQ(window.max_height, 480 * scale);
    EXPECT_EQ(window.class_name, "twinflip");
    EXPECT_EQ(window.title, "twinflip");
    EXPECT_TRUE(window.has_icon);
}

// The same replay shown at scale 1 and at the scale: frame for frame the
// same picture, each pixel repeated.
TEST_P(WindowScale, EveryPixelIsABlockOfThePictureAtScaleOne) {
    const int scale = GetParam();
    const Shot title = frame_of("title.replay", scale, "1", is_title_frame);
    const Rgb colour = read_meter(title)->colour;
    const Shot plain_title = frame_of("title.replay", 1, "1", [&](const Shot &s) {
        return is_title_frame(s) && read_meter(s)->colour == colour;
    });
    EXPECT_TRUE(title == plain_title) << "the title at scale " << scale << " is not the title at scale 1";

    const Shot level = frame_of("level.replay", scale, "16", is_idle_level_frame);
    const Shot plain_level = frame_of("level.replay", 1, "16", is_idle_level_frame);
    EXPECT_TRUE(level == plain_level) << "level 0 at scale " << scale << " is not level 0 at scale 1";
    if (HasFailure()) {
        keep_picture(title, "title.png");
        keep_picture(plain_title, "plain_title.png");
        keep_picture(level, "level.png");
        keep_picture(plain_level, "plain_level.png");
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowScale, testing::Values(2, 3), scale_name);

struct Desktop {
    const char *name;
    int width, height;
    int scale;  // what --scale auto picks
};
void PrintTo(const Desktop &desktop, std::ostream *out) { *out << desktop.name; }

class AutoScale : public GameWindow, public testing::WithParamInterface<Desktop> {
protected:
    AutoScale() {
        desktop_width_ = GetParam().width;
        desktop_height_ = GetParam().height;
    }
};

TEST_P(AutoScale, PicksTheLargestWindowTheDesktopHasRoomFor) {
    use_standard_sounds();
    launch({"--scale", "auto"});
    EXPECT_EQ(scale_, GetParam().scale);
    const WindowFacts window = window_facts();
    EXPECT_EQ(window.width, 640 * GetParam().scale);
    EXPECT_EQ(window.height, 480 * GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(Desktops, AutoScale,
                         testing::Values(Desktop{"Desktop1024x768", 1024, 768, 1},
                                         Desktop{"Desktop2560x1440", 2560, 1440, 2}),
                         [](const testing::TestParamInfo<Desktop> &test) { return test.param.name; });

// A scale the player names is used even when its window is larger than the
// screen, with one line on standard error that says so and names the scale
// --scale auto would pick; a window that fits is not remarked on.
class NamedScale : public GameWindow {
protected:
    NamedScale() {
        desktop_width_ = 1024;
        desktop_height_ = 768;
    }
};

TEST_F(NamedScale, LargerThanTheScreenIsUsedWithOneLineSaid) {
    // The screen cannot show the window whole, so its picture is not read.
    launch({"--scale", "3"}, "", false);
    const WindowFacts window = window_facts();
    EXPECT_EQ(window.width, 1920);
    EXPECT_EQ(window.height, 1440);
    // The game plays on in it: a while later it still runs and leaves when
    // asked.
    sleep_ms(1000);
    send_close_request();
    ASSERT_EQ(wait_for_exit(), 0) << game_stderr();
    std::string said;
    std::istringstream err(game_stderr());
    for (std::string line; std::getline(err, line);) {
        if (line.rfind("twinflip:", 0) == 0) {
            said += line + "\n";
        }
    }
    EXPECT_EQ(said,
              "twinflip: the window at scale 3, 1920 by 1440, is larger than the screen, 1024 by 768; "
              "--scale auto would pick 1\n");
}

TEST_F(NamedScale, ThatFitsIsNotRemarkedOn) {
    launch({"--scale", "1"});
    press_escape();
    ASSERT_EQ(wait_for_exit(), 0);
    EXPECT_EQ(game_stderr().find("twinflip:"), std::string::npos) << game_stderr();
}

// Two levels played at scale 2 and left with Esc: the organisers' tool,
// without a window, reads the levels and the score the screen showed.
class RecordedAtScale : public GameWindow {};

TEST_F(RecordedAtScale, TheReplayVerifiesToWhatTheScreenShowed) {
    use_standard_sounds();
    const std::string replay = scratch_->path("game.replay");
    launch({"--scale", "2", "--record", replay});
    start_first_level();
    play_plainly(0);
    play_plainly(1);
    const Shot shown = level_in_play(2);
    press_escape();
    EXPECT_EQ(wait_for_exit(), 0) << game_stderr();
    const Finished run = run_to_end({TWINFLIP_CODE_TOOL, "--replay", replay}, *scratch_, "code", 60);
    const std::string prefix = "game version: " TWINFLIP_VERSION "\nlevels played: 2\nscore: ";
    ASSERT_EQ(run.out.compare(0, prefix.size(), prefix), 0) << run.out << run.err;
    const int score = std::stoi(run.out.substr(prefix.size()));
    EXPECT_GT(score, 0);
    EXPECT_TRUE(shows_score(shown, score)) << "the screen did not show the score " << score;
}

}  // namespace
}  // namespace window
