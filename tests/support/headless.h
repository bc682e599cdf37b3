// SPDX-License-Identifier: MIT
// headless.h -- a whole game in memory: no display, a memory bitmap for the
// screen, a clock that only counts, recorded sounds, and mouse buttons that
// reach the game as the library's input thread passes them on.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/bitmap.h"

// A sample a test loaded for real, destroyed with it.
struct SampleDeleter {
    void operator()(SAMPLE *sample) const { destroy_sample(sample); }
};
using LoadedSample = std::unique_ptr<SAMPLE, SampleDeleter>;

// Every sound call the game made, in order, as "load musica.wav",
// "play musica.wav loop", "play change.wav once", "stop musica.wav".
extern std::vector<std::string> sound_calls;

// Called after each sound call is recorded, with its text; a test uses it to
// look at what the screen showed when the sound started.
extern std::function<void(const std::string &)> on_sound_call;

// What the game has printed since the test began (the pattern numbers), in
// the place of standard output.
extern std::string game_output;

// Milliseconds the game has paused for, in total, since the test began.
extern unsigned long paused_ms;
// Called on every pause with its length, after it is counted; a test uses it
// to act while the game waits (press Esc on the closing screen, look at the screen).
extern std::function<void(unsigned int)> on_pause;

// The screen presented to, a 640 by 480 memory bitmap.
BITMAP *test_screen();

// Whether the text stands in the bitmap with its top-left corner at (x, y):
// every pixel of its glyphs white and, with an opaque background, every other
// pixel of its box that colour. Drawn twice, the second pass offset by
// double_strike_dx pixels, when that is not 0.
bool shows_text(BITMAP *bitmap, int x, int y, const std::string &text, const Rgb *background = nullptr,
                int double_strike_dx = 0);
// The same for a text centred on x = 320, as the game centres all its messages.
bool shows_centred_text(BITMAP *bitmap, int y, const std::string &text, const Rgb *background = nullptr);

// The mouse buttons held from now on (1 left, 2 right, 4 middle; 0 none), as
// the library sets them: mouse_b first, then the game's mouse callback with
// what changed. With report false only mouse_b changes, as when the input
// thread has not reached the callback yet; report_mouse_buttons() then
// passes the change on.
void set_mouse_buttons(int buttons, bool report = true);
void report_mouse_buttons();

class HeadlessGame : public ::testing::Test {
protected:
    // Puts the seams in place (the memory screen, the counting clock, the
    // recording sound calls, the kept output) and the settings at their
    // defaults (the window's scale, the game's speed, no marks on the
    // blocks), then starts afresh.
    void SetUp() override;
    void TearDown() override;

    // A new game on the seams as they stand, with no button or Esc held and
    // no hooks: start_new_game with the input and the watchers reset too.
    // For a test that plays one game after another.
    static void start_afresh();

    // Mouse and keyboard, as the library's input thread would set them.
    static void move_mouse(int x, int y);
    static void hold_buttons(int buttons) { set_mouse_buttons(buttons); }
    static void hold_esc(bool held);

    // Runs frames until the game leaves (false) or the count is done (true).
    static bool run_frames(int count);
    // From a new game's title into its first level by a held click, the
    // button let go a frame later: the title takes a press from its sixth
    // frame. Call through ASSERT_NO_FATAL_FAILURE.
    static void start_first_level_with_a_held_click();

    // From now until the test ends the game draws into a single pixel: for
    // tests that check the rules, not the picture, a frame then costs next
    // to nothing.
    static void draw_into_one_pixel();

    // A new game within the test, as at start-up: the game's state, the
    // screen, the sounds and output heard so far. The input as it stands,
    // the settings and the test's own watchers stay.
    static void start_new_game();
};
