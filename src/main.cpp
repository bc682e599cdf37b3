// SPDX-License-Identifier: MIT
// main.cpp -- twinflip's entry point: reads the command line, starts the
// library, runs the frames until Esc, and leaves.
#include "desktop/command_line.h"
#include "desktop/start_library.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/level.h"
#include "game/platform.h"
#include "game/session.h"
#include "keeping/history.h"
#include "keeping/scores_report.h"
#include "render/frame_buffer.h"
#include "render/playfield.h"
#include "replay/replay.h"
#include "replay/replay_input.h"
#include "replay/replay_names.h"
#include "sound/sound.h"
#include "text/text.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <xalleg.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// The library shows this XPM image as the window's icon.
extern "C" void *allegro_icon;

void init();
void deinit();

namespace {

#include "twinflip_icon.xpm"

constexpr char kProgram[] = "twinflip";

// What --help prints: the options main() reads, and the exit statuses.
const char kUsage[] =
    "usage: twinflip [--scale N|auto] [--seed N] [--record FILE] [--no-history]\n"
    "                [--marks]\n"
    "       twinflip --replay FILE [--speed N] [--no-skip] [--scale N|auto]\n"
    "                [--marks]\n"
    "       twinflip --scores | -h | --help | -V | --version\n"
    "A puzzle game in a window: click a block of the left board to flip it and\n"
    "its neighbours until the board matches the right one. Esc leaves.\n"
    "  --scale N|auto  draw every pixel as an N by N block (N from 1 to 4), or\n"
    "                  as large as the desktop has room for\n"
    "  --marks         mark every red block with a black cross, so the two\n"
    "                  colours of blocks differ without colour\n"
    "  --seed N        deal the game from N (0 to 4294967295), a competition's\n"
    "                  seed, rather than from the clock\n"
    "  --record FILE   also write a replay of the game to FILE, a new file\n"
    "  --no-history    keep no replay and no score of this game\n"
    "  --replay FILE   show the game that FILE holds; Esc ends it\n"
    "  --speed N       show the replay N times faster (1 to 16)\n"
    "  --no-skip       show the replay's long stretches in which nothing moves\n"
    "                  too, rather than pass over them\n"
    "  --scores        list the best games kept and the latest, and exit\n"
    "Every game is kept in ~/.local/share/twinflip unless --no-history.\n"
    "Exit status: 0 the game was left (Esc, the close button) or the option\n"
    "answered; 2 trouble (a wrong command line, a file it cannot read or\n"
    "write, a timer, keyboard, mouse or picture that cannot be set up); 255 no\n"
    "display or no window could be opened.\n"
    "The manual page twinflip(6) tells more.\n";

// What the command line asks of this run, settled before the window opens,
// so a mistake costs nothing: the window's scale (a number, or what the
// desktop fits), the replay to show, the file to record into, and whether
// the game is kept in the player's history. Whether red blocks are marked
// is the picture's own setting (show_marks).
bool scale_to_the_desktop;
Replay shown_replay;
bool showing_replay;
FILE *recording;
const char *recording_path;
bool keeping_history = true;
// The seed the game is dealt from when the command line gives one (a
// competition's, the same for every entrant), rather than the clock's.
bool seed_given;
uint32_t given_seed;
// The window's title, when it is not the program's name.
std::string window_title;
// Whether a replay shown passes over its long stretches in which nothing moves.
bool skipping_still_stretches = true;

// A stretch of a replay shown in which nothing moves (no pointer, no click)
// before more play, and that is longer than this, is passed over, all but
// its last second: five seconds of the game's frames.
constexpr uint32_t kStillLooks = 100;
constexpr uint32_t kStillLooksShown = 20;

// Passes over the stretch of the replay from this look on in which nothing
// moves, if it is a long one, saying so once on standard error: exactly the
// state showing every frame of it would leave, as the check of a replay does.
void skip_still_stretch() {
    const uint32_t now = looks_taken();
    const auto next =
        std::lower_bound(shown_replay.events.begin(), shown_replay.events.end(), now,
                         [](const ReplayEvent &event, uint32_t look) { return event.look < look; });
    // A stillness the replay ends with is shown: nothing follows it, and Esc
    // leaves it whenever the watcher likes.
    if (next == shown_replay.events.end() || next->kind == ReplayEvent::kQuit ||
        next->look - now <= kStillLooks) {
        return;
    }
    const uint32_t passed = next->look - now - kStillLooksShown;
    pass_idle_frames(passed);
    say("twinflip", "passed over looks " + std::to_string(now) + " to " + std::to_string(now + passed - 1) +
                        " of the replay (" + clock_time(uint64_t{passed} * kFramePause) +
                        " of the game) in which nothing moves; --no-skip shows them");
}

// A file made for --record that the game then could not start to fill: it
// goes again, so a mistyped option leaves nothing behind.
void remove_unused_recording() {
    if (recording != nullptr) {
        std::fclose(recording);
        recording = nullptr;
        unlink(recording_path);
    }
}

// For what the game cannot run without; the library's text, when it has one,
// says why.
[[noreturn]] void give_up(const char *what, int status) {
    say_what_failed(kProgram, what);
    remove_unused_recording();
    std::exit(status);
}

// A standard stream the game was started without would be taken by the first
// file or connection it opens, and the pattern numbers would be written into
// that (the X server's connection, say); the null device holds its place.
void hold_standard_streams_open() {
    for (int stream = 0; stream <= 2; stream++) {
        if (fcntl(stream, F_GETFD) == -1) {
            open("/dev/null", O_RDWR);
        }
    }
}

// False, having said why on standard error, for a scale the game has not.
bool read_scale(const CommandLine &line) {
    const char *text = line.value("--scale");
    if (text == nullptr) {
        return true;
    }
    if (std::strcmp(text, "auto") == 0) {
        scale_to_the_desktop = true;
        return true;
    }
    uint32_t scale = 0;
    if (read_plain_number(text, kLargestScale, scale) != PlainNumber::kRead || scale == 0) {
        refuse_command_line(kProgram, "the scale is a whole number from 1 to " +
                                          std::to_string(kLargestScale) + " or 'auto', not '" + text + "'");
        return false;
    }
    use_window_scale(static_cast<int>(scale));
    return true;
}

// False, having said why on standard error, for a speed the game has not or
// a speed without a replay to show at it.
bool read_speed(const CommandLine &line) {
    const char *text = line.value("--speed");
    if (text == nullptr) {
        return true;
    }
    if (line.value("--replay") == nullptr) {
        refuse_command_line(kProgram, "option '--speed' goes with '--replay': only a replay can go faster");
        return false;
    }
    uint32_t speed = 0;
    if (read_plain_number(text, kFastestSpeed, speed) != PlainNumber::kRead || speed == 0) {
        refuse_command_line(kProgram, "the speed is a whole number from 1 to " +
                                          std::to_string(kFastestSpeed) + ", not '" + text + "'");
        return false;
    }
    use_game_speed(speed);
    return true;
}

// False, having said why on standard error, for a seed that is no plain
// number a replay could hold, or a seed beside a replay, which has its own.
bool read_seed(const CommandLine &line) {
    const char *text = line.value("--seed");
    if (text == nullptr) {
        return true;
    }
    if (line.value("--replay") != nullptr) {
        refuse_command_line(kProgram,
                            "option '--seed' goes without '--replay': a replay is dealt from its own");
        return false;
    }
    if (read_plain_number(text, UINT32_MAX, given_seed) != PlainNumber::kRead) {
        refuse_command_line(kProgram, "the seed is a whole number from 0 to " + std::to_string(UINT32_MAX) +
                                          ", not '" + text + "'");
        return false;
    }
    seed_given = true;
    return true;
}

// The replay to show and the file to record into. False, having said why on
// standard error, when either will not do; a file to record into is made
// new, never over one that is there.
bool open_replay_files(const CommandLine &line) {
    if (const char *path = line.value("--replay")) {
        std::string problem;
        if (read_replay_file(path, shown_replay, problem) != ReplayFile::kRead) {
            std::fprintf(stderr, "twinflip: replay '%s' %s\n", path, problem.c_str());
            return false;
        }
        showing_replay = true;
    }
    if (const char *path = line.value("--record")) {
        int error = 0;
        recording = create_new_file(path, error);
        if (recording == nullptr) {
            std::fprintf(stderr, "twinflip: cannot create the replay '%s': %s%s\n", path,
                         std::strerror(error),
                         error == EEXIST ? " (a replay is never written over a file)" : "");
            return false;
        }
        recording_path = path;
    }
    return true;
}

// The game's end, as every program that plays one ends it. A recording that
// lost lines is worth a word: it will not replay whole.
void end_the_game() {
    if (!end_game(recording)) {
        std::fprintf(stderr, "twinflip: the replay '%s' could not be written whole\n", recording_path);
    }
}

// The desktop's size, 0 by 0 when the library cannot tell.
void desktop_size(int &width, int &height) {
    if (get_desktop_resolution(&width, &height) != 0) {
        width = height = 0;
    }
}

// A scale the player named is used even when its window is larger than the
// screen (a player may know better, a second screen say), with a word.
void warn_of_a_window_larger_than_the_screen() {
    int desktop_width = 0;
    int desktop_height = 0;
    desktop_size(desktop_width, desktop_height);
    const int width = kScreenWidth * window_scale;
    const int height = kScreenHeight * window_scale;
    if (desktop_width > 0 && desktop_height > 0 && (width > desktop_width || height > desktop_height)) {
        std::fprintf(stderr,
                     "twinflip: the window at scale %d, %d by %d, is larger than the screen, %d by %d; "
                     "--scale auto would pick %d\n",
                     window_scale, width, height, desktop_width, desktop_height,
                     scale_to_fit(desktop_width, desktop_height));
    }
}

// The library knows where the system pointer is only once it moves over the
// window; until then the game's pointer would wait at the board's corner.
// So the pointer is asked for once, as the window opens, and the library
// told where it is when it is over the window. The system pointer itself is
// never moved.
void start_where_the_system_pointer_is() {
    _xwin_lock(nullptr);
    ::Window root = 0;
    ::Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int x = 0;
    int y = 0;
    unsigned int buttons = 0;
    const bool on_this_screen =
        _xwin.display != nullptr && _xwin.window != 0 &&
        XQueryPointer(_xwin.display, _xwin.window, &root, &child, &root_x, &root_y, &x, &y, &buttons) != 0;
    if (on_this_screen && x >= 0 && y >= 0 && x < kScreenWidth * window_scale &&
        y < kScreenHeight * window_scale) {
        _mouse_x = x;
        _mouse_y = y;
        _handle_mouse_input();
    }
    _xwin_unlock(nullptr);
}

}  // namespace

void init() {
    // The pattern numbers go to standard output; a reader that has gone away
    // must not end the game.
    std::signal(SIGPIPE, SIG_IGN);

    // The icon must be in place before the window exists, as must the class
    // the desktop entry names, which start_library gives it: the program's.
    allegro_icon = const_cast<char **>(twinflip_icon_xpm);
    if (!start_library(kProgram)) {
        give_up("cannot open a display", kNoWindowStatus);
    }
    // The window carries its title from the moment it shows.
    if (!window_title.empty()) {
        set_window_title(window_title.c_str());
    }
    if (scale_to_the_desktop) {
        int desktop_width = 0;
        int desktop_height = 0;
        desktop_size(desktop_width, desktop_height);
        use_window_scale(scale_to_fit(desktop_width, desktop_height));
    } else {
        warn_of_a_window_larger_than_the_screen();
    }
    if (!open_window(window_scale)) {
        // The library's own message box, as the game has always said it.
        const char *reason = allegro_error[0] != '\0' ? allegro_error : "cannot open the game's window";
        allegro_message("%s\n", reason);
        remove_unused_recording();
        std::exit(kNoWindowStatus);
    }
    if (const char *failed = install_timer_keyboard_and_mouse()) {
        give_up(failed, kTroubleStatus);
    }
    start_where_the_system_pointer_is();
    mouse_callback = note_mouse_event;
    keyboard_lowlevel_callback = note_key_event;
    set_close_button_callback(request_quit);
    // Without a sound device the game simply plays in silence.
    install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
}

void deinit() { clear_keybuf(); }

int main(int argc, char **argv) {
    // Before any file is opened, so none takes the place of a closed stream.
    hold_standard_streams_open();
    const CommandLine line = read_command_line(argc, argv, 0,
                                               {{"--scale", "a scale"},
                                                {"--record", "a file"},
                                                {"--replay", "a file"},
                                                {"--speed", "a speed"},
                                                {"--seed", "a seed"},
                                                {"--no-history"},
                                                {"--no-skip"},
                                                {"--marks"},
                                                {"--scores"}});
    if (line.request != Request::kRun) {
        return answer_command_line(line, kProgram, kUsage);
    }
    if (line.has("--scores")) {
        if (line.values.size() + line.flags.size() > 1) {
            return refuse_command_line(kProgram, "option '--scores' goes alone");
        }
        return print_scores();
    }
    if (line.has("--no-skip") && line.value("--replay") == nullptr) {
        return refuse_command_line(kProgram, "option '--no-skip' goes with '--replay'");
    }
    if (!read_scale(line) || !read_speed(line) || !read_seed(line) || !open_replay_files(line)) {
        return kUsageStatus;
    }
    skipping_still_stretches = !line.has("--no-skip");
    show_marks(line.has("--marks"));
    // A replay shown is a game already kept; --no-history keeps nothing.
    keeping_history = !showing_replay && !line.has("--no-history");
    if (showing_replay) {
        window_title = replay_title(line.value("--replay"), game_speed);
    }

    init();
    buffer = create_bitmap(kScreenWidth, kScreenHeight);
    if (buffer == nullptr) {
        give_up("cannot create the 640 by 480 back buffer", kTroubleStatus);
    }
    // Every random draw of the game follows from this seed: the clock's,
    // which is also when the game began, unless one was given.
    const std::time_t now = std::time(nullptr);
    const uint32_t seed = showing_replay ? shown_replay.seed
                          : seed_given   ? given_seed
                                         : static_cast<uint32_t>(now);
    const int error =
        start_game({seed, showing_replay ? &shown_replay : nullptr, recording, keeping_history, now});
    if (error != 0) {
        std::fprintf(stderr, "twinflip: cannot write the replay '%s': %s; playing on without it\n",
                     recording_path, std::strerror(error));
        remove_unused_recording();
    }
    find_installed_sounds();
    load_samples();

    do {
        if (showing_replay && skipping_still_stretches) {
            skip_still_stretch();
        }
    } while (run_frame());
    // A replay shown to its end holds the closing screen until Esc, as the
    // game played did.
    if (showing_replay && all_levels_played() && !player_asked_to_leave()) {
        stop_replay_input();
        use_game_speed(1);
        hold_closing_screen();
    }

    deinit();
    end_the_game();
    return 0;
}
END_OF_MAIN()
