// SPDX-License-Identifier: MIT
// start_library.h -- the library started as the game starts it, less sound,
// for the programs the game is measured against.
#pragma once

#include <allegro.h>
#include <xalleg.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// The library's lock on its X connection and its state (xwin.h), as the game
// declares them.
extern "C" void _xwin_lock(BITMAP *bitmap);
extern "C" void _xwin_unlock(BITMAP *bitmap);

// Names the failure after the program and ends it.
[[noreturn]] inline void give_up(const char *program, const char *what) {
    std::fprintf(stderr, "%s: %s: %s\n", program, what, allegro_error);
    std::exit(EXIT_FAILURE);
}

// The program's own window class keeps its window from being taken for the game's.
// The window is the game's at the given scale: 640 by 480 times scale.
inline void start_library(const char *program, int scale = 1) {
    xwin_set_window_name(program, program);
    if (install_allegro(SYSTEM_AUTODETECT, &errno, std::atexit) != 0) {
        give_up(program, "cannot open a display");
    }
    const int depth = desktop_color_depth();
    set_color_depth(depth != 0 ? depth : 32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640 * scale, 480 * scale, 0, 0) != 0) {
        give_up(program, "cannot open the window");
    }
    if (install_timer() != 0) {
        give_up(program, "cannot install the timer");
    }
    if (install_keyboard() != 0) {
        give_up(program, "cannot install the keyboard");
    }
    if (install_mouse() < 0) {
        give_up(program, "cannot install the mouse");
    }
    // Installing the mouse puts the library's X driver in the mode where it
    // reads motion as relative and pulls the system pointer back to the
    // window's middle on every motion; the game leaves that mode at once, and
    // so do these programs, or every click's motion would cost them more
    // than it costs the game.
    _xwin_lock(nullptr);
    _xwin.mouse_warped = 0;
    _xwin_unlock(nullptr);
}
