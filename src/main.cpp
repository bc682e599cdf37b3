// main.cpp -- twinflip's entry point: starts the library, runs the frames
// until Esc, and leaves.
#include "command_line.h"
#include "game/frame.h"
#include "game/input.h"
#include "render/frame_buffer.h"
#include "sound/sound.h"

#include <allegro.h>
#include <xalleg.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

}  // namespace

void init();
void deinit();

void init() {
    hold_standard_streams_open();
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
    const CommandLine line = read_command_line(argc, argv, 0);
    if (line.request != Request::kRun) {
        return answer_command_line(line, "twinflip", kGameUsage);
    }
    init();
    buffer = create_bitmap(kScreenWidth, kScreenHeight);
    if (buffer == nullptr) {
        give_up("cannot create the 640 by 480 back buffer", EXIT_FAILURE);
    }
    reset_game();
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    find_installed_sounds();
    load_samples();

    while (run_frame()) {
    }

    deinit();
    return 0;
}
END_OF_MAIN()
