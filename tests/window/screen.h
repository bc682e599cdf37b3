// SPDX-License-Identifier: MIT
// screen.h -- the game's picture read back: a grabbed rectangle of its window,
// where the game draws what (boards, labels, meter, pointer), and readings of
// all of it, down to the glyphs of the library's built-in 8 by 8 font.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/puzzle.h"
#include "support/rgb.h"

namespace window {

struct Point {
    int x, y;
    bool operator==(const Point &other) const { return x == other.x && y == other.y; }
    bool operator!=(const Point &other) const { return !(*this == other); }
};
std::ostream &operator<<(std::ostream &out, const Point &point);

// Where the game draws: cells of 32 pixels, the play board's top left cell
// at (10, 10), the target board ending at x = 632; the labels under them.
constexpr int kCellPitch = 32;
constexpr int kBoardOrigin = 10;
constexpr int kTargetRightEdge = 632;
constexpr Point kLevelLabel{11, 410};
constexpr Point kFailedLabel{11, 440};
constexpr Point kScoreLabel{10, 460};
// The top of the "Moves left" label, just under a play board of `size` cells.
constexpr int moves_label_top(int size) { return kCellPitch * size + 20; }
// Where the game's pointer sits when it points at the middle of a play cell.
constexpr Point cell_middle(int column, int row) {
    return {kBoardOrigin + 16 + kCellPitch * column, kBoardOrigin + 16 + kCellPitch * row};
}

// A rectangle of the window as it was at one moment, in window coordinates.
class Shot {
public:
    Shot(int left, int top, int width, int height) : left_(left), top_(top), width_(width), height_(height) {
        pixels_.resize(static_cast<size_t>(width) * height);
    }
    bool covers(int x, int y) const {
        return x >= left_ && y >= top_ && x < left_ + width_ && y < top_ + height_;
    }
    // Black outside the grabbed rectangle, which is what the screen shows
    // beyond the game's picture anyway.
    Rgb at(int x, int y) const { return covers(x, y) ? pixels_[index(x, y)] : kBlack; }
    Rgb &set(int x, int y) { return pixels_[index(x, y)]; }
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Writes the shot as a PNG file, for looking at a failure; false (and a
    // line on standard error) if it cannot.
    bool save(const std::string &path) const;
    bool operator==(const Shot &other) const {
        return left_ == other.left_ && top_ == other.top_ && width_ == other.width_ &&
               height_ == other.height_ && pixels_ == other.pixels_;
    }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y - top_) * width_ + (x - left_); }
    int left_, top_, width_, height_;
    std::vector<Rgb> pixels_;
};

// Both boards as the screen shows them: size, and each cell 0 (blue) or 1
// (red); -1 where a cell shows neither (white while it flashes).
struct Boards {
    int size = 0;
    int play[8][8] = {};
    int target[8][8] = {};
};
std::optional<Boards> read_boards(const Shot &shot);
// Every cell plainly blue or red: no flash, nothing covering a board.
bool cells_readable(const Boards &boards);
bool same_boards(const Boards &a, const Boards &b);
// The red cells of either board, as the rules count them.
puzzle::Cells play_cells(const Boards &boards);
puzzle::Cells target_cells(const Boards &boards);
// The value the play board cell shows: 0, 1, 2 for white, -1 for anything else.
int play_cell(const Shot &shot, int column, int row);
int target_cell(const Shot &shot, int size, int column, int row);

// The game's pointer glyph: a black disc whose white cross shows only at
// distances 2 and 3 from its centre.
std::optional<Point> find_pointer(const Shot &shot);
// The play board cell framed yellow (on its border), white inside, green outside.
std::optional<Point> highlighted_cell(const Shot &shot, int size);

// The built-in 8 by 8 font's rendering of a text, as the game's library draws it.
// True when the shot shows it with its left edge at x and top at y: white on
// the glyphs; on the rest of each character cell the background, when given.
bool shows_text(const Shot &shot, int x, int y, const std::string &text,
                std::optional<Rgb> background = std::nullopt);
bool shows_centred_text(const Shot &shot, int y, const std::string &text,
                        std::optional<Rgb> background = std::nullopt);
// The score label: white on navy, printed twice one pixel apart.
bool shows_score(const Shot &shot, int score);
// The "Level" and "Failed" labels under the boards, white on black.
bool shows_level(const Shot &shot, int level);
bool shows_failures(const Shot &shot, int failures);
// The level label while a level is played: the title shows "Level: 0" too.
bool shows_level_in_play(const Shot &shot, int level);
// The first line of either verdict on level `level`, white on its black box:
// "LEVEL n FINISHED", or "FAILED", which names no level.
bool shows_verdict(const Shot &shot, int level);
// The "Moves left" label under a play board of `size` cells.
std::optional<int> read_moves_left(const Shot &shot, int size);

// The character among `candidates` that the font draws in the 8 by 8 cell
// at (x, y), white on black; nothing when none or several fit.
std::optional<char> glyph_at(const Shot &shot, int x, int y, const std::string &candidates);
// A text of `length` characters centred at y, read glyph by glyph.
std::optional<std::string> centred_word(const Shot &shot, int y, int length, const std::string &candidates);
// A number printed centred at y.
std::optional<int> centred_number(const Shot &shot, int y);

// The points a finished level's verdict names: "you got N points".
std::optional<int> verdict_points(const Shot &shot);

// The score meter's bar: its colour and its lowest row, if it is drawn.
struct Meter {
    Rgb colour;
    int bottom;
};
std::optional<Meter> read_meter(const Shot &shot);

// What the window shows at a moment a player may act on, while level `level`
// is being played: its verdict, the closing screen, or a play frame (with the
// pointer, so no flash) of this level or the next.
struct View {
    enum Kind { kPlay, kVerdict, kClosing } kind = kPlay;
    Shot shot{0, 0, 1, 1};
    Boards boards;
    int moves = -1;         // the "Moves left" label
    int level = -1;         // the "Level" label
    bool finished = false;  // for a verdict: "LEVEL ... FINISHED" rather than "FAILED"
};
std::optional<View> read_view(const Shot &shot, int level);

}  // namespace window
