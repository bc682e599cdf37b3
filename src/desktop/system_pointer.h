// SPDX-License-Identifier: MIT
// system_pointer.h -- the system pointer left to the player, on the library's
// X driver. Needs nothing linked but the library, so the programs the game is
// measured against start the same way.
#pragma once

#include <allegro.h>
#include <xalleg.h>

// The library's lock on its X connection and its state (xwin.h).
extern "C" void _xwin_lock(BITMAP *bitmap);
extern "C" void _xwin_unlock(BITMAP *bitmap);

// Installing the mouse centres the library's pointer, and with it the
// library's X driver enters, for a moment, the mode in which it reads motion
// as relative and keeps pulling the system pointer back to the window's
// middle, then moves it to where it has counted. Nothing in the game asks
// for that mode: the mouse is read where the player has it, so the mode is
// left at once, right after install_mouse(). The library's pointer then
// follows the system pointer's every motion over the window.
inline void let_the_system_pointer_go() {
    _xwin_lock(nullptr);
    _xwin.mouse_warped = 0;
    _xwin_unlock(nullptr);
}
