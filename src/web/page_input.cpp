// SPDX-License-Identifier: MIT
// page_input.cpp -- the pointer and Esc as the page's events report them,
// passed on as the library passes on its input: the globals first, then the
// callback the game installed.
#include "web/page_input.h"

#include <allegro.h>

#include <emscripten.h>

volatile int mouse_x;
volatile int mouse_y;
volatile int mouse_z;
volatile int mouse_b;
void (*mouse_callback)(int flags);

volatile char key[KEY_MAX];
void (*keyboard_lowlevel_callback)(int scancode);
int (*keyboard_callback)(int key);

namespace {

// The library's scancode bit for a key coming up.
constexpr int kKeyUp = 0x80;

}  // namespace

void pass_pointer(int x, int y, int buttons, int flags) {
    mouse_x = x;
    mouse_y = y;
    mouse_b = buttons;
    if (mouse_callback != nullptr) {
        mouse_callback(flags);
    }
}

// A tap quicker than a frame is the game's to count, as it counts the library's.
extern "C" EMSCRIPTEN_KEEPALIVE void page_escape(int down) {
    if (down) {
        if (key[KEY_ESC]) {
            return;  // the keyboard repeating a held key
        }
        key[KEY_ESC] = 1;
        if (keyboard_lowlevel_callback != nullptr) {
            keyboard_lowlevel_callback(KEY_ESC);
        }
        return;
    }
    if (!key[KEY_ESC]) {
        return;
    }
    key[KEY_ESC] = 0;
    if (keyboard_lowlevel_callback != nullptr) {
        keyboard_lowlevel_callback(KEY_ESC | kKeyUp);
    }
}
