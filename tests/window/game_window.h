// SPDX-License-Identifier: MIT
// game_window.h -- the fixture every real-window test builds on: an X server
// of its own, a scratch folder, and the game run inside them; the window
// grabbed and read back; the pointer steered and the buttons and keys pressed
// with xdotool; and waits for what a player waits for.
//
// Helpers report a step that cannot go on with stop_test(): the test ends
// there, whichever helper it was in.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "screen.h"

// Xlib's connection and image, by name only (see GameWindow).
struct _XDisplay;
struct _XImage;

namespace window {

// A test's name for a window scale: "Scale2".
std::string scale_name(const testing::TestParamInfo<int> &info);

class GameWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies the six generated sound files into the game's folder.
    void use_standard_sounds();
    // ALSA's default device for the game: silently discarded unless a
    // capture file is given, then also written there raw.
    void route_sound(const std::string &capture_file = "");
    // Starts program_ in program_folder_ with these arguments and waits for
    // its window to show the title (or only for the window, for a game that
    // may be past its title before a look comes: a replay shown quickly). The
    // build's game is started through a launcher that first does to its
    // standard output what `stdout_mode` says ("closed", "broken-pipe"), or
    // leaves it to the harness's file ("").
    void launch(const std::vector<std::string> &arguments = {}, const std::string &stdout_mode = "",
                bool wait_for_title = true);

    // The game's picture, grabbed now from its window (all of it, or a part),
    // in the picture's own 640 by 480 pixels whatever the window's scale:
    // each block of the window read at its top left pixel. Nothing if the
    // window is not on show.
    std::optional<Shot> grab(int left = 0, int top = 0, int width = 640, int height = 480);
    // The whole window, pixel for pixel, at its own size.
    std::optional<Shot> grab_window();
    // Grabs the whole window every `poll_ms` until the condition holds for a
    // shot or the time is up. Only a shot that the next grab repeats counts,
    // so that it shows one whole frame, never the game caught halfway
    // through drawing the next.
    std::optional<Shot> grab_until(const std::function<bool(const Shot &)> &condition, double timeout_seconds,
                                   int poll_ms = 5);
    // One whole frame, as soon as the screen holds still long enough for two grabs.
    std::optional<Shot> steady_grab();

    // Runs xdotool on our display and waits for it; or starts it and returns.
    void xdotool(const std::vector<std::string> &arguments);
    std::unique_ptr<Child> xdotool_async(const std::vector<std::string> &arguments);

    // Waits until the title has shown at least this many more frames, counted
    // by the score meter's colour, which changes on every frame.
    void wait_title_frames(int frames);
    // Holds the left button over a frame or more, then waits long enough
    // after the release for a frame to see that too (a player that watches
    // for the outcome itself need not).
    void click(double hold_seconds = 0.2, double after_release_seconds = 0.15);
    // Starts the game from the title with a held click and waits for the
    // first level's board; returns it.
    Boards start_first_level();

    // The system pointer, in the window's own pixels (it may be outside it).
    Point system_pointer();
    // Puts the system pointer over a point of the game's picture: the middle
    // of that picture pixel's block in the window, whatever the scale.
    void move_pointer_to(Point picture_point);
    // The game's pointer glyph now, and once it has stopped moving.
    std::optional<Point> pointer_glyph();
    // The play board's corner of the window, as pointer_glyph() last grabbed it.
    const Shot &pointer_area() const { return pointer_area_; }
    std::optional<Point> settled_pointer();
    // Whether the game's pointer shows at the point, with this cell of a
    // board of `size` highlighted, within a few seconds. Only the board's
    // corner of the window is looked at: nothing else there changes from
    // frame to frame, so a look is quick and whole even at a large scale on a
    // busy machine.
    bool shows_pointer(Point glyph, Point cell, int size);
    // Moves the system pointer over the middle of a play board cell and waits
    // until the game's pointer shows there, the cell highlighted.
    void point_at_cell(int column, int row);
    // Whether a move's flash shows white on the play cell within the time.
    bool wait_for_flash(const puzzle::Centre &cell, double timeout_seconds);
    // Moves the system pointer by (dx, dy) window pixels so many times, a
    // step every 40 ms.
    void push_pointer(int dx, int dy, int steps);
    // Level `level`'s first whole frame in play (the title shows "Level: 0"
    // too): its boards readable and the pointer on show.
    Shot level_in_play(int level);
    // Esc held long enough for a frame to see it, with the window focused.
    void press_escape();
    // What a window manager sends when the user closes the window.
    void send_close_request();

    // The next screen worth acting on while level `level` is played: a
    // verdict on it, the closing screen, or its play board once the board
    // has held still past the next click test and any flash (so no click is
    // still on its way). The next level's board instead means its verdict
    // went unseen.
    View observe(int level, double timeout_seconds = 30);
    // Level `level`'s play board once it holds still, after the verdict on
    // the level before has gone; its own verdict first means a click from
    // before it counted.
    View observe_play(int level, double timeout_seconds = 30);
    // Plays one level plainly: a solving move, one click each, until its verdict.
    View play_plainly(int level);

    // Writes to the progress log in the scratch folder, and to the test output.
    void log(const std::string &line, bool to_output = false);
    // Keeps the scratch folder, with this shot in it.
    void keep_picture(const Shot &shot, const std::string &name);

    std::string game_stdout() const;
    std::string game_stderr() const;
    // Waits for the game to end; its exit status.
    std::optional<int> wait_for_exit(double timeout_seconds = 20);

    // What the window tells a window manager about itself.
    struct WindowFacts {
        int width = 0, height = 0;
        std::string name, class_name;         // WM_CLASS
        bool has_icon = false;                // WM_HINTS names an icon pixmap...
        int icon_width = 0, icon_height = 0;  // ...of this size
        bool takes_close_requests = false;    // WM_PROTOCOLS holds WM_DELETE_WINDOW
        std::string title;                    // WM_NAME
        // WM_NORMAL_HINTS: the sizes a window manager may give the window.
        int min_width = 0, min_height = 0, max_width = 0, max_height = 0;
    };
    WindowFacts window_facts();

    // When observe last saw a whole frame that was not a verdict: a verdict
    // it returns began after this, however late the test came to look.
    Clock::time_point before_verdict_ = Clock::now();

    // How often the player's waits (observe, pointing) look at the window:
    // often enough to catch every frame of 50 ms, and no more, as the game
    // needs the processor too.
    int look_ms_ = 5;

    // The size of the X server's screen, set before SetUp: room for the
    // window three times over, unless a test needs another desktop.
    int desktop_width_ = 2048;
    int desktop_height_ = 1536;
    // Window pixels to a picture pixel, found when the window shows.
    int scale_ = 1;
    // Whether launch() puts the system pointer over the window's middle once
    // it shows, as a player's pointer is over the window they play in;
    // unless a test sets where it is before the game starts.
    bool pointer_to_the_middle_ = true;

    std::unique_ptr<Xvfb> xvfb_;
    std::unique_ptr<Scratch> scratch_;
    // The program launch() starts, and the folder it starts it in: the
    // build's game through the launcher, in the scratch folder, unless a
    // test names another (an installed game, in the folder it is run from).
    std::string program_;
    std::string program_folder_;
    Child game_;
    // Xlib's connection and window, kept out of this header: Xlib's macros
    // (None, Bool, Status) break GoogleTest's headers included after them.
    ::_XDisplay *display_ = nullptr;
    unsigned long window_ = 0;

private:
    // The first view `read` makes of a whole frame that is not a play
    // frame, or a play view that a whole frame a little later repeats.
    std::optional<View> settled_view(const std::function<std::optional<View>(const Shot &)> &read,
                                     double timeout_seconds);
    // Which level the last whole frame seen showed, for messages.
    std::string shown_level() const;

    std::ofstream log_;
    // Grabs the shot's rectangle of the window into it; false if the window is not on show.
    bool grab_into(Shot &shot);

    // Shots grabbed into again and again: the whole window, twice, and the
    // play board's corner where the pointer is looked for.
    Shot grabs_[2] = {Shot(0, 0, 640, 480), Shot(0, 0, 640, 480)};
    Shot pointer_area_{0, 0, 300, 300};
    ::_XImage *whole_image_ = nullptr;
    // The whole window read through memory shared with the X server, when it
    // offers that, at the scale it was made for (see grab_into).
    struct SharedImage *shared_image_ = nullptr;
    bool shared_image_refused_ = false;
    std::optional<Shot> last_seen_;
};

}  // namespace window
