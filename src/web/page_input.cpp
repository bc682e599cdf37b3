// SPDX-License-Identifier: MIT
// page_input.cpp -- the pointer and Esc as the page's events report them,
// passed on as the library passes on its input: the globals first, then the
// callback the game installed.
#include <allegro.h>

#include "web/held_presses.h"
#include "web/page.h"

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

// A pointer event over the picture: where, in its pixels; the buttons held
// after it (1 left, 2 right, 4 middle); what changed, as the library's flags.
extern "C" EMSCRIPTEN_KEEPALIVE void page_pointer(int x, int y, int buttons, int flags) {
    if (page_pointer_held(x, y, buttons, flags)) {
        return;
    }
    mouse_x = x;
    mouse_y = y;
    mouse_b = buttons;
    if (mouse_callback != nullptr) {
        mouse_callback(flags);
    }
}

// Esc (or the page's button that does what it does) going down or up. A tap
// quicker than a frame is the game's to count, as it counts the library's.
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
