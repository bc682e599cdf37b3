// SPDX-License-Identifier: MIT
// page_input.cpp -- the pointer and Esc as the page's events report them,
// passed on as the library passes on its input: the globals first, then the
// callback the game installed.
#include <allegro.h>

#include "game/input.h"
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

// A tap of Esc quicker than a frame would be gone before the game looks: it
// stays held until a look has begun since it went down.
uint32_t esc_down_before_look;
bool esc_release_waiting;

// Esc has gone down, or the page has ended the game, since this game began:
// the game leaves at its next look, so no rest need last until then.
bool leave_waiting;

void let_esc_go() {
    key[KEY_ESC] = 0;
    esc_release_waiting = false;
}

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

// Esc (or the page's button that does what it does) going down or up.
extern "C" EMSCRIPTEN_KEEPALIVE void page_escape(int down) {
    if (down) {
        if (key[KEY_ESC]) {
            return;  // the keyboard repeating a held key
        }
        key[KEY_ESC] = 1;
        esc_release_waiting = false;
        leave_waiting = true;
        esc_down_before_look = looks_taken();
        if (keyboard_lowlevel_callback != nullptr) {
            keyboard_lowlevel_callback(KEY_ESC);
        }
        return;
    }
    if (!key[KEY_ESC]) {
        return;
    }
    if (keyboard_lowlevel_callback != nullptr) {
        keyboard_lowlevel_callback(KEY_ESC | kKeyUp);
    }
    if (looks_taken() != esc_down_before_look) {
        let_esc_go();
    } else {
        esc_release_waiting = true;
    }
}

void page_before_rest() {
    if (esc_release_waiting && looks_taken() != esc_down_before_look) {
        let_esc_go();
    }
}

void page_forget_keys() {
    let_esc_go();
    leave_waiting = false;
}

void page_ask_to_leave() {
    request_quit();
    leave_waiting = true;
}

bool page_leave_waiting() { return leave_waiting; }
