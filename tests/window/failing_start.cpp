// SPDX-License-Identifier: MIT
// failing_start.cpp -- put before the library with LD_PRELOAD, makes the one
// part of the game's start that TWINFLIP_FAIL names fail, as on a machine
// without it: "timer", "keyboard", "mouse", or "buffer" (the back buffer,
// the first 640 by 480 bitmap asked for once the mouse is in). Everything
// else goes on to the library itself.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

struct BITMAP;

extern "C" {
int install_timer();
int install_keyboard();
int install_mouse();
BITMAP *create_bitmap(int width, int height);
}

namespace {

bool failing(const char *part) {
    const char *named = std::getenv("TWINFLIP_FAIL");
    return named != nullptr && std::strcmp(named, part) == 0;
}

// The library's own function of that name, the next one after this.
template <typename Function>
Function next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool mouse_installed = false;

}  // namespace

int install_timer() { return failing("timer") ? -1 : next<int (*)()>("install_timer")(); }

int install_keyboard() { return failing("keyboard") ? -1 : next<int (*)()>("install_keyboard")(); }

int install_mouse() {
    if (failing("mouse")) {
        return -1;
    }
    const int buttons = next<int (*)()>("install_mouse")();
    mouse_installed = true;
    return buttons;
}

BITMAP *create_bitmap(int width, int height) {
    if (failing("buffer") && mouse_installed && width == 640 && height == 480) {
        return nullptr;
    }
    return next<BITMAP *(*)(int, int)>("create_bitmap")(width, height);
}
