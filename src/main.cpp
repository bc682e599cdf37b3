// SPDX-License-Identifier: MIT
// main.cpp -- twinflip's entry point: reads the command line, starts the
// library, runs the frames until Esc, and leaves.
#include "command_line.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/replay.h"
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
Replay shown_replay;
bool showing_replay;
FILE *recording;
const char *recording_path;

// False, having said why on standard error, when either file will not do.
bool open_replay_files(const CommandLine &line) {
    if (const char *path = line.file("--replay")) {
        std::string problem;
        if (!read_replay_file(path, shown_replay, problem)) {
            std::fprintf(stderr, "twinflip: replay '%s' %s\n", path, problem.c_str());
            return false;
        }
        showing_replay = true;
    }
    if (const char *path = line.file("--record")) {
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
    const int depth = desktop_color_depth();
    set_color_depth(depth != 0 ? depth : 32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, kScreenWidth, kScreenHeight, 0, 0) != 0) {
        const char *reason = allegro_error[0] != '\0' ? allegro_error : "cannot open a 640 by 480 window";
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
    mouse_callback = note_mouse_event;
    set_close_button_callback(request_quit);
    // Without a sound device the game simply plays in silence.
    install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
}

void deinit() { clear_keybuf(); }

int main(int argc, char **argv) {
    // Before any file is opened, so none takes the place of a closed stream.
    hold_standard_streams_open();
    const CommandLine line = read_command_line(argc, argv, 0, {"--record", "--replay"});
    if (line.request != Request::kRun) {
        return answer_command_line(line, "twinflip", kGameUsage);
    }
    if (!open_replay_files(line)) {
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
