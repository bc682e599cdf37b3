// SPDX-License-Identifier: MIT
// start_library.h -- the library started as the game starts it, less sound,
// for the programs the game is measured against.
#pragma once

#include "render/frame_buffer.h"
#include "system_pointer.h"

#include <allegro.h>
#include <xalleg.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, kScreenWidth * scale, kScreenHeight * scale, 0, 0) != 0) {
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
    // As the game does, or every click's motion would cost these programs
    // more than it costs the game.
    let_the_system_pointer_go();
}
