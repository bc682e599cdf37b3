// SPDX-License-Identifier: MIT
// start_library.h -- the library started with a window, step by step, the
// one way: the game takes the steps with its own between them, and the
// programs it is measured against take them all at once. Needs nothing
// linked but the library, so those programs run none of the game's code.
#pragma once

#include "desktop/system_pointer.h"
#include "render/frame_buffer.h"

#include <allegro.h>
#include <xalleg.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// The library on its X driver, its shutdown run at exit. Its window will
// carry the program's own class, by which the desktop matches a window to
// its entry and keeps one program's window from being taken for another's.
// False when no display can be opened.
inline bool start_library(const char *program) {
    xwin_set_window_name(program, program);
    return install_allegro(SYSTEM_AUTODETECT, &errno, std::atexit) == 0;
}

// The window: the game's 640 by 480 picture times the scale, at the
// desktop's colour depth (32 bits when the library cannot tell). False when
// it cannot be opened.
inline bool open_window(int scale) {
    const int depth = desktop_color_depth();
    set_color_depth(depth != 0 ? depth : 32);
    return set_gfx_mode(GFX_AUTODETECT_WINDOWED, kScreenWidth * scale, kScreenHeight * scale, 0, 0) == 0;
}

// The timer, the keyboard and the mouse, in that order, and the system
// pointer left to the player. Null when all are in place, or what could not
// be installed ("cannot install the mouse").
inline const char *install_timer_keyboard_and_mouse() {
    if (install_timer() != 0) {
        return "cannot install the timer";
    }
    if (install_keyboard() != 0) {
        return "cannot install the keyboard";
    }
    if (install_mouse() < 0) {
        return "cannot install the mouse";
    }
    let_the_system_pointer_go();
    return nullptr;
}

// What could not be started, in one line on standard error after the
// program's name, with the library's reason when it has one.
inline void say_what_failed(const char *program, const char *what) {
    if (allegro_error[0] != '\0') {
        std::fprintf(stderr, "%s: %s: %s\n", program, what, allegro_error);
    } else {
        std::fprintf(stderr, "%s: %s\n", program, what);
    }
}

// Every step at once, for a program with nothing of its own between them:
// null when the library, the window at the scale, the timer, the keyboard
// and the mouse are all in place, or what could not be started.
inline const char *start_library_with_window(const char *program, int scale) {
    if (!start_library(program)) {
        return "cannot open a display";
    }
    if (!open_window(scale)) {
        return "cannot open the window";
    }
    return install_timer_keyboard_and_mouse();
}
