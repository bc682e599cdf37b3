// soak_window.h -- a scripted player for the real game in a window: it reads
// the screen, plans its moves with a small search and carries them out, and it
// can push the pointer away, press other buttons or Esc at awkward moments.
// Built on the window tests' harness.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window_harness.h"

namespace window {

// The moves the game grants on a level shown as `level`: one, one more on the
// last two levels of every five, one more for each fifty levels.
int level_budget(int level);

// Both boards alike, cell for cell, and of one size.
bool same_boards(const Boards &a, const Boards &b);

// The cells of the play board that differ from the target, one bit per cell
// (bit 8 * column + row), and the cells a move at a centre flips.
uint64_t difference(const Boards &boards);
uint64_t block(int size, Point centre);

// Exactly `moves` centres that turn the play board into the target, fewest
// distinct ones first (a centre clicked twice undoes itself, so spare moves
// are spent in pairs); empty when no such set exists.
std::vector<Point> plan_moves(const Boards &boards, int moves);

// What standard output holds once the game has loaded `levels` patterns, as
// far as it is fixed: levels 0 to 99 take 0, 0, 0, 0, 0, 1, ... 19; after
// that one random digit per level.
std::string fixed_pattern_numbers(int levels);
bool well_formed_pattern_numbers(const std::string &output, int levels);

// The character among `candidates` that the built-in font draws in the 8 by
// 8 cell at (x, y), white on black; nothing when none or several fit.
std::optional<char> glyph_at(const Shot &shot, int x, int y, const std::string &candidates);
// The twelve-character text centred at y, read glyph by glyph.
std::optional<std::string> centred_word(const Shot &shot, int y, int length, const std::string &candidates);
// A number printed centred at y.
std::optional<int> centred_number(const Shot &shot, int y);

// A sanitizer's report in a process's standard error, if there is one.
std::optional<std::string> sanitizer_report(const std::string &error_output);

// What the window shows at a moment the player may act on.
struct View {
    enum Kind { kPlay, kVerdict, kClosing } kind = kPlay;
    Shot shot{0, 0, 1, 1};
    Boards boards;
    int moves = -1;         // the "Moves left" label
    int level = -1;         // the "Level" label
    bool finished = false;  // for a verdict: "LEVEL ... FINISHED" rather than "FAILED"
};

class SoakWindow : public GameWindow {
protected:
    void TearDown() override;

    // Starts the game, its standard output as the launcher is told ("closed",
    // "broken-pipe", or "" to leave it to the harness's file).
    void launch_with_stdout(const std::string &mode);

    // Runs xdotool on our display; a failure ends the test.
    void xdo(const std::vector<std::string> &arguments);

    // A whole frame of the window for which the condition holds, if one
    // comes in time.
    std::optional<Shot> steady_shot(const std::function<bool(const Shot &)> &condition,
                                    double timeout_seconds);

    // Which level the last whole frame seen showed, for messages.
    std::string shown_level() const;

    // Waits for the next screen worth acting on while playing level `level`:
    // the play board once it has stayed the same for a while (so no click is
    // still on its way), a verdict on level `level`, or the closing screen.
    // The next level's board instead means its verdict went unseen: an error.
    View observe(int level, double timeout_seconds = 30);
    // The same, but only a play view of `level`.
    View observe_play(int level, double timeout_seconds = 30);

    // Where the real pointer is, in the window.
    Point real_pointer();
    // The library sees motion only while the real pointer is inside the
    // window, and it lets the pointer wander there, warping it back to the
    // window's middle only now and then. Whether a motion of (dx, dy) fits
    // from where the real pointer is; moving it back to the middle (which
    // the game takes as motion too); moving it by (dx, dy), or as far as
    // the window lets the library see.
    bool room_for(int dx, int dy);
    void recentre_real_pointer();
    void move_real_pointer(int dx, int dy);
    // The game's pointer glyph now, and once it has stopped moving.
    std::optional<Point> pointer_glyph();
    std::optional<Point> settled_pointer();
    // Moves the game's pointer onto a cell in as few relative jumps as the
    // window allows, each checked from a screenshot.
    void aim_at(const Point &cell, int size);
    // Pushes the real pointer again and again towards (sign_x, sign_y) within
    // the window, the library taking each push as motion, until the game's
    // pointer rests at the board's corner that way; that cell.
    Point push_far(int sign_x, int sign_y, int size);
    // Waits for a move's flash to show white on a cell, the button held.
    bool wait_for_flash(const Point &cell, double timeout_seconds);

    // Plays one level plainly: the planned moves, one click each.
    View play_plainly(int level);

    // Writes to the progress log (in the scratch folder) and to the test output.
    void log(const std::string &line, bool to_output = false);
    void keep_picture(const Shot &shot, const std::string &name);

    std::ofstream log_;
    std::optional<Shot> last_shot_;
};

}  // namespace window
