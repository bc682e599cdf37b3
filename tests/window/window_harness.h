// window_harness.h -- the real game in a real window: each test starts its own
// Xvfb, runs the game binary in a scratch folder, drives it with xdotool and
// reads it back from screenshots of its window.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Xlib's connection, by name only (see GameWindow).
struct _XDisplay;

namespace window {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb &other) const { return !(*this == other); }
};
std::ostream &operator<<(std::ostream &out, const Rgb &colour);

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kNavy{0, 0, 128};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kGreen{0, 255, 0};
// The middle of a cell: the lightest ring of a blue (0) and of a red (1) cell.
constexpr Rgb kBlueMiddle{192, 192, 255};
constexpr Rgb kRedMiddle{255, 192, 192};

struct Point {
    int x, y;
    bool operator==(const Point &other) const { return x == other.x && y == other.y; }
};
std::ostream &operator<<(std::ostream &out, const Point &point);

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
    // Writes the shot as a PPM image, for looking at a failure.
    void save(const std::string &path) const;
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

// The score meter's bar: its colour and its lowest row, if it is drawn.
struct Meter {
    Rgb colour;
    int bottom;
};
std::optional<Meter> read_meter(const Shot &shot);

// The move rule: the cells (column, row) of the 3 by 3 block around a centre,
// clipped to the board.
bool in_block(int size, int centre_column, int centre_row, int column, int row);
// The centre whose move turns the play board into the target, if one move does.
std::optional<Point> solving_move(const Boards &boards);

using Clock = std::chrono::steady_clock;
// Polls until the condition holds or the time is up; true if it held.
bool wait_until(const std::function<bool()> &condition, double timeout_seconds, int poll_ms = 10);
void sleep_ms(int milliseconds);

// A child process: started, waited for, and always killed at the end.
class Child {
public:
    Child() = default;
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child() { kill(); }

    void start(const std::vector<std::string> &argv, const std::vector<std::string> &environment,
               const std::string &folder = "", const std::string &out_path = "/dev/null",
               const std::string &err_path = "/dev/null");
    bool running();
    // The exit status, or -1 - signal when it was killed; nothing if still running after the timeout.
    std::optional<int> wait(double timeout_seconds);
    void kill();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The environment of this process with some variables replaced or added.
std::vector<std::string> environment_with(const std::vector<std::string> &overrides);

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &contents);

// An X server of our own, on the first free display number.
class Xvfb {
public:
    explicit Xvfb(const std::string &log_path);
    ~Xvfb();
    const std::string &display() const { return display_; }

private:
    Child server_;
    std::string display_;
};

// Scratch folders: the game's working folder and its HOME.
class Scratch {
public:
    Scratch();
    ~Scratch();
    std::string path(const std::string &name) const { return root_ + "/" + name; }
    const std::string &game_folder() const { return game_folder_; }
    const std::string &home() const { return home_; }
    void keep() { keep_ = true; }

private:
    std::string root_, game_folder_, home_;
    bool keep_ = false;
};

// The generated sound files, by name.
extern const char *const kSoundNames[6];
std::string sound_source(const std::string &name);

// The fixture: an X server, a scratch folder, and the game run inside them.
class GameWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies the six generated sound files into the game's folder.
    void use_standard_sounds();
    // ALSA's default device for the game: silently discarded unless a
    // capture file is given, then also written there raw.
    void route_sound(const std::string &capture_file = "");
    // Starts the game with these arguments and waits for its window to show the title.
    void launch(const std::vector<std::string> &arguments = {});

    // The window, grabbed now (all of it, or a part); nothing if it is not on show.
    std::optional<Shot> grab(int left = 0, int top = 0, int width = 640, int height = 480);
    // Grabs until the condition holds for a shot or the time is up. Only a
    // shot that the next grab repeats counts, so that it shows one whole
    // frame, never the game caught halfway through drawing the next.
    std::optional<Shot> grab_until(const std::function<bool(const Shot &)> &condition, double timeout_seconds,
                                   int left = 0, int top = 0, int width = 640, int height = 480);
    // One whole frame, as soon as the screen holds still long enough for two grabs.
    std::optional<Shot> steady_grab();
    // Runs xdotool on our display and waits for it; or starts it and returns.
    void xdotool(const std::vector<std::string> &arguments);
    std::unique_ptr<Child> xdotool_async(const std::vector<std::string> &arguments);

    // Waits until the title has shown at least this many more frames, counted
    // by the score meter's colour, which changes on every frame.
    void wait_title_frames(int frames);
    // Holds the left button long enough for a frame to see it, then waits
    // long enough after the release for a frame to see that too.
    void click();
    // Starts the game from the title with a held click and waits for the
    // first level's board; returns it.
    Boards start_first_level();
    // Moves the game's pointer onto a play board cell in small relative steps,
    // checking each from a screenshot.
    void point_at_cell(int column, int row);
    // Moves the real pointer by (dx, dy) so many times, a step every 40 ms.
    void push_pointer(int dx, int dy, int steps);
    // Esc held long enough for a frame to see it, with the window focused.
    void press_escape();
    // What a window manager sends when the user closes the window.
    void send_close_request();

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
    };
    WindowFacts window_facts();

    std::unique_ptr<Xvfb> xvfb_;
    std::unique_ptr<Scratch> scratch_;
    Child game_;
    // Xlib's connection and window, kept out of this header: Xlib's macros
    // (None, Bool, Status) break GoogleTest's headers included after them.
    ::_XDisplay *display_ = nullptr;
    unsigned long window_ = 0;
};

}  // namespace window
