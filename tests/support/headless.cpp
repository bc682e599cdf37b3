// SPDX-License-Identifier: MIT
// headless.cpp -- the library started without a display, and the test seams.
#include "support/headless.h"

#include "desktop/library_without_display.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/platform.h"
#include "render/frame_buffer.h"
#include "render/playfield.h"
#include "sound/sound.h"

#include <map>

// Stands in for the display, the clock, the sound library and standard output, so that a game runs
// in memory and a test reads back what it did. A global environment starts the library and makes
// two pairs of bitmaps; before each test, SetUp points the game's hooks at the fakes and its
// buffer at the full-size pair. The fakes add to the shared records first and then call the test's
// watcher, if one is set. Input goes the other way: a test sets mouse_b or key, and
// report_mouse_buttons turns a change of buttons into the flags the game's callback takes.
std::vector<std::string> sound_calls;
std::string game_output;
unsigned long paused_ms;
std::function<void(unsigned int)> on_pause;
std::function<void(const std::string &)> on_sound_call;

namespace {

// The picture's back buffer and screen, 640 by 480; and one pixel of each,
// for tests that check the rules and not the picture.
BITMAP *picture_buffer;
BITMAP *memory_screen;
BITMAP *pixel_buffer;
BITMAP *pixel_screen;
// Kept as a flag because start_new_game chooses the screen again for each game within a test.
bool drawing_into_one_pixel;

// One made-up sample per file name; its name is how the recorder tells them apart.
std::map<std::string, SAMPLE> fake_samples;
// Keyed by the address of an entry in fake_samples, which stays valid as more are added: a
// std::map does not move its elements.
std::map<const SAMPLE *, std::string> sample_names;

void record_sound_call(const std::string &call) {
    sound_calls.push_back(call);
    if (on_sound_call) {
        on_sound_call(call);
    }
}

// A name loaded twice gives the same sample, but the load is recorded both times.
SAMPLE *fake_load(const char *filename) {
    SAMPLE &sample = fake_samples[filename];
    sample.len = 22050;
    sample.freq = 22050;
    sample_names[&sample] = filename;
    record_sound_call(std::string("load ") + filename);
    return &sample;
}

int fake_play(const SAMPLE *sample, int volume, int pan, int frequency, int loop) {
    // Full volume, centred, at the recorded pitch: a sound played any other way fails the test.
    EXPECT_EQ(volume, 255);
    EXPECT_EQ(pan, 128);
    EXPECT_EQ(frequency, 1000);
    record_sound_call("play " + sample_names[sample] + (loop ? " loop" : " once"));
    return 0;
}

void fake_stop(const SAMPLE *sample) { record_sound_call("stop " + sample_names[sample]); }

void keep_output(const char *text) { game_output += text; }

void count_pause(unsigned int milliseconds) {
    // Returns without waiting, so a pause costs the test no time.
    paused_ms += milliseconds;
    if (on_pause) {
        on_pause(milliseconds);
    }
}

// The buttons as the game's mouse callback last heard of them.
int reported_buttons;

// The library, once per test program, with nothing to show a window on.
class LibraryWithoutDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        // The library has to be running before bitmaps are made; a failed ASSERT leaves SetUp at
        // that point.
        ASSERT_TRUE(start_library_without_display());
        buffer = create_bitmap(640, 480);
        memory_screen = create_bitmap(640, 480);
        ASSERT_NE(buffer, nullptr);
        ASSERT_NE(memory_screen, nullptr);
        // The tests swap the game's own pointer, so the full-size bitmap is remembered here to be
        // put back.
        picture_buffer = buffer;
        pixel_buffer = create_bitmap(1, 1);
        pixel_screen = create_bitmap(1, 1);
    }
};

// The constant exists for its initialiser, which registers the environment before main runs the
// tests. GoogleTest owns the object and deletes it.
const auto *const kLibrary = ::testing::AddGlobalTestEnvironment(new LibraryWithoutDisplay);

}  // namespace

BITMAP *test_screen() { return memory_screen; }

// Draws the expected text into a scratch bitmap and uses its white pixels as a mask over the given
// one. "ABC" struck twice 1 pixel apart needs 8 * 3 + 1 = 25 columns.
bool shows_text(BITMAP *bitmap, int x, int y, const std::string &text, const Rgb *background,
                int double_strike_dx) {
    const int width = 8 * static_cast<int>(text.size()) + double_strike_dx;
    const OwnedBitmap glyphs(create_bitmap(width, 8));
    clear_to_color(glyphs.get(), makecol(0, 0, 0));
    // The -1 leaves the background undrawn, so the second pass adds to the first instead of
    // erasing it. The text goes through "%s" so that a percent sign in it is not read as a format.
    textprintf_ex(glyphs.get(), font, 0, 0, makecol(255, 255, 255), -1, "%s", text.c_str());
    if (double_strike_dx != 0) {
        textprintf_ex(glyphs.get(), font, double_strike_dx, 0, makecol(255, 255, 255), -1, "%s",
                      text.c_str());
    }
    bool matches = true;
    for (int dy = 0; dy < 8 && matches; dy++) {
        for (int dx = 0; dx < width && matches; dx++) {
            const bool glyph = pixel_at(glyphs.get(), dx, dy) == kWhite;
            const Rgb seen = pixel_at(bitmap, x + dx, y + dy);
            // Without a background, pixels outside the glyphs are not compared. With one, the
            // columns that only the second strike reaches are still left out.
            if (glyph) {
                matches = seen == kWhite;
            } else if (background != nullptr && dx < 8 * static_cast<int>(text.size())) {
                matches = seen == *background;
            }
        }
    }
    return matches;
}

bool shows_centred_text(BITMAP *bitmap, int y, const std::string &text, const Rgb *background) {
    // Half of an 8-pixel glyph is 4 per character: ten characters start at 320 - 40 = 280.
    return shows_text(bitmap, 320 - 4 * static_cast<int>(text.size()), y, text, background);
}

void HeadlessGame::SetUp() {
    pause_ms = count_pause;
    write_output = keep_output;
    sound_library = {fake_load, fake_play, fake_stop};
    // Settings the game takes from its command line, at their defaults.
    reset_window_scale();
    reset_game_speed();
    show_marks(false);
    // The flag and the buffer are set before start_afresh, which picks the screen by the one and
    // clears the other.
    drawing_into_one_pixel = false;
    buffer = picture_buffer;
    start_afresh();
}

void HeadlessGame::start_afresh() {
    on_pause = nullptr;
    on_sound_call = nullptr;
    mouse_x = 0;
    mouse_y = 0;
    mouse_b = 0;
    reported_buttons = 0;
    key[KEY_ESC] = 0;
    start_new_game();
}

void HeadlessGame::draw_into_one_pixel() {
    drawing_into_one_pixel = true;
    buffer = pixel_buffer;
    screen = pixel_screen;
}

void HeadlessGame::start_new_game() {
    screen = drawing_into_one_pixel ? pixel_screen : memory_screen;
    clear_bitmap(buffer);
    clear_bitmap(screen);
    // Cleared before reset_game, so whatever that call plays or prints counts towards the new
    // game.
    sound_calls.clear();
    game_output.clear();
    paused_ms = 0;
    reset_game();
}

void HeadlessGame::TearDown() {
    buffer = picture_buffer;
    screen = memory_screen;
    // A watcher may refer to locals of the test body, which are gone by now.
    on_pause = nullptr;
    on_sound_call = nullptr;
    key[KEY_ESC] = 0;
    mouse_b = 0;
}

void HeadlessGame::start_first_level_with_a_held_click() {
    // A failed ASSERT returns from this helper alone, so the caller has to check for it.
    ASSERT_TRUE(run_frames(5));
    hold_buttons(1);
    ASSERT_TRUE(run_frames(1));  // the title start
    hold_buttons(0);
    ASSERT_TRUE(run_frames(1));
    ASSERT_EQ(playing, 1);
}

void HeadlessGame::move_mouse(int x, int y) {
    mouse_x = x;
    mouse_y = y;
}

void set_mouse_buttons(int buttons, bool report) {
    mouse_b = buttons;
    if (report) {
        report_mouse_buttons();
    }
}

void report_mouse_buttons() {
    // The flags the library works out from the buttons before and after.
    const int pairs[3][3] = {{1, MOUSE_FLAG_LEFT_DOWN, MOUSE_FLAG_LEFT_UP},
                             {2, MOUSE_FLAG_RIGHT_DOWN, MOUSE_FLAG_RIGHT_UP},
                             {4, MOUSE_FLAG_MIDDLE_DOWN, MOUSE_FLAG_MIDDLE_UP}};
    int flags = 0;
    for (const auto &pair : pairs) {
        const bool was = (reported_buttons & pair[0]) != 0;
        const bool is = (mouse_b & pair[0]) != 0;
        // Going from left held (1) to right held (2) gives MOUSE_FLAG_LEFT_UP and
        // MOUSE_FLAG_RIGHT_DOWN together.
        flags |= is && !was ? pair[1] : !is && was ? pair[2] : 0;
    }
    // Remembering the state makes a second report without a change send nothing; a press and
    // release between two reports goes unseen.
    reported_buttons = mouse_b;
    if (flags != 0) {
        note_mouse_event(flags);
    }
}

void HeadlessGame::hold_esc(bool held) { key[KEY_ESC] = held ? 1 : 0; }

bool HeadlessGame::run_frames(int count) {
    for (int frame = 0; frame < count; frame++) {
        if (!run_frame()) {
            return false;
        }
    }
    return true;
}
