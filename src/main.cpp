// SPDX-License-Identifier: MIT
// main.cpp -- twinflip's entry point: reads the command line, starts the
// library, runs the frames until Esc, and leaves.
#include "command_line.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/replay.h"
#include "platform.h"
#include "render/frame_buffer.h"
#include "sound/sound.h"

#include <allegro.h>
#include <xalleg.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>

// The library shows this XPM image as the window's icon.
extern "C" void *allegro_icon;
// The library's lock on its X connection and its state (xwin.h).
extern "C" void _xwin_lock(BITMAP *bitmap);
extern "C" void _xwin_unlock(BITMAP *bitmap);

namespace {

#include "twinflip_icon.xpm"

// For what the game cannot run without; the library's text, when it has one,
// says why.
[[noreturn]] void give_up(const char *what, int status) {
    if (allegro_error[0] != '\0') {
        std::fprintf(stderr, "twinflip: %s: %s\n", what, allegro_error);
    } else {
        std::fprintf(stderr, "twinflip: %s\n", what);
    }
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

// The replay to show and the file to record into, from the command line.
// Both are settled before the window opens, so a mistake costs nothing.
// So is the window's scale: a number, or "auto" for what the desktop fits.
Replay shown_replay;
bool showing_replay;
FILE *recording;
const char *recording_path;
bool scale_to_the_desktop;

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
    const bool one_digit = std::strlen(text) == 1 && text[0] >= '1' && text[0] - '0' <= kLargestScale;
    if (!one_digit) {
        refuse_command_line("twinflip", "the scale is a whole number from 1 to " + std::to_string(kLargestScale) +
                                            " or 'auto', not '" + text + "'");
        return false;
    }
    use_window_scale(text[0] - '0');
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
        refuse_command_line("twinflip", "option '--speed' goes with '--replay': only a replay can go faster");
        return false;
    }
    char *end = nullptr;
    errno = 0;
    const long speed = std::strtol(text, &end, 10);
    const bool plain_number = text[0] >= '1' && text[0] <= '9' && *end == '\0' && errno == 0;
    if (!plain_number || speed > static_cast<long>(kFastestSpeed)) {
        refuse_command_line("twinflip", "the speed is a whole number from 1 to " + std::to_string(kFastestSpeed) +
                                            ", not '" + text + "'");
        return false;
    }
    use_game_speed(static_cast<unsigned int>(speed));
    return true;
}

// False, having said why on standard error, when either file will not do.
bool open_replay_files(const CommandLine &line) {
    if (const char *path = line.value("--replay")) {
        std::string problem;
        if (!read_replay_file(path, shown_replay, problem)) {
            std::fprintf(stderr, "twinflip: replay '%s' %s\n", path, problem.c_str());
            return false;
        }
        showing_replay = true;
    }
    if (const char *path = line.value("--record")) {
        recording = std::fopen(path, "w");
        if (recording == nullptr) {
            std::fprintf(stderr, "twinflip: cannot create the replay '%s': %s\n", path, std::strerror(errno));
            return false;
        }
        recording_path = path;
    }
    return true;
}

// A recording that lost lines is worth a word: it will not replay whole.
void close_recording() {
    if (recording != nullptr && (std::fclose(recording) != 0 || !recording_intact())) {
        std::fprintf(stderr, "twinflip: the replay '%s' could not be written whole\n", recording_path);
    }
}

}  // namespace

void init();
void deinit();

namespace {

// Installing the mouse centres the library's pointer, and with it the
// library's X driver enters, for a moment, the mode in which it reads motion
// as relative and keeps pulling the system pointer back to the window's
// middle, then moves it to where it has counted. Nothing in the game asks
// for that mode: the mouse is read where the player has it, so the mode is
// left at once. The library's pointer then follows the system pointer's
// every motion over the window.
void let_the_system_pointer_go() {
    _xwin_lock(nullptr);
    _xwin.mouse_warped = 0;
    _xwin_unlock(nullptr);
}

}  // namespace

void init() {
    // The pattern numbers go to standard output; a reader that has gone away
    // must not end the game.
    std::signal(SIGPIPE, SIG_IGN);

    // Both must be in place before the window exists: the icon, and the class
    // that the desktop entry names so the desktop matches window and entry.
    allegro_icon = const_cast<char **>(twinflip_icon_xpm);
    xwin_set_window_name("twinflip", "twinflip");

    if (install_allegro(SYSTEM_AUTODETECT, &errno, std::atexit) != 0) {
        give_up("cannot open a display", -1);
    }
    if (scale_to_the_desktop) {
        int desktop_width = 0;
        int desktop_height = 0;
        if (get_desktop_resolution(&desktop_width, &desktop_height) != 0) {
            desktop_width = desktop_height = 0;
        }
        use_window_scale(scale_to_fit(desktop_width, desktop_height));
    }
    const int depth = desktop_color_depth();
    set_color_depth(depth != 0 ? depth : 32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, kScreenWidth * window_scale, kScreenHeight * window_scale, 0, 0) !=
        0) {
        const char *reason = allegro_error[0] != '\0' ? allegro_error : "cannot open the game's window";
        allegro_message("%s\n", reason);
        std::exit(-1);
    }
    if (install_timer() != 0) {
        give_up("cannot install the timer", EXIT_FAILURE);
    }
    if (install_keyboard() != 0) {
        give_up("cannot install the keyboard", EXIT_FAILURE);
    }
    if (install_mouse() < 0) {
        give_up("cannot install the mouse", EXIT_FAILURE);
    }
    let_the_system_pointer_go();
    mouse_callback = note_mouse_event;
    set_close_button_callback(request_quit);
    // Without a sound device the game simply plays in silence.
    install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
}

void deinit() { clear_keybuf(); }

int main(int argc, char **argv) {
    // Before any file is opened, so none takes the place of a closed stream.
    hold_standard_streams_open();
    const CommandLine line = read_command_line(argc, argv, 0,
                                               {{"--record", "a file"},
                                                {"--replay", "a file"},
                                                {"--scale", "a scale"},
                                                {"--speed", "a speed"}});
    if (line.request != Request::kRun) {
        return answer_command_line(line, "twinflip", kGameUsage);
    }
    if (!read_scale(line) || !read_speed(line) || !open_replay_files(line)) {
        return kUsageStatus;
    }
    init();
    buffer = create_bitmap(kScreenWidth, kScreenHeight);
    if (buffer == nullptr) {
        give_up("cannot create the 640 by 480 back buffer", EXIT_FAILURE);
    }
    reset_game();
    // Every random draw of the game follows from this seed.
    const uint32_t seed = showing_replay ? shown_replay.seed : static_cast<uint32_t>(std::time(nullptr));
    std::srand(seed);
    if (showing_replay) {
        replay_input(shown_replay);
        // Nobody should take a replay for a game being played.
        std::string title = std::string("twinflip: replay of ") + line.value("--replay");
        if (game_speed > 1) {
            title += " at " + std::to_string(game_speed) + " times speed";
        }
        set_window_title(title.c_str());
    }
    if (recording != nullptr) {
        record_input(recording, seed);
    }
    find_installed_sounds();
    load_samples();

    while (run_frame()) {
    }

    deinit();
    close_recording();
    return 0;
}
END_OF_MAIN()
