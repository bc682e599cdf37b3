// SPDX-License-Identifier: MIT
// library_without_display.cpp -- the library with no display, started once.
#include "desktop/library_without_display.h"

#include <allegro.h>

#include <cerrno>
#include <cstdlib>

bool start_library_without_display() {
    if (system_driver != nullptr) {
        return true;
    }
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        return false;
    }
    // Colours packed straight into pixels, as on a desktop: at the library's
    // first depth, 8 bits, each one is looked up in a palette.
    set_color_depth(32);
    return true;
}
