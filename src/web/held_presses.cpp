// SPDX-License-Identifier: MIT
// held_presses.cpp -- the player's pointer events kept back while the title
// takes no press, then given to the game as they came, so that a press made
// on a title just shown, or while the page was busy, starts the game once.
// Events only pass through here towards the input, never back.
#include "web/held_presses.h"

#include <allegro.h>

#include "web/page_input.h"

#include <emscripten.h>

#include <vector>

namespace {

struct PointerEvent {
    int x;
    int y;
    int buttons;
    int flags;
};

bool holding;
std::vector<PointerEvent> held;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void page_pointer(int x, int y, int buttons, int flags) {
    if (!holding) {
        pass_pointer(x, y, buttons, flags);
        return;
    }
    // Of the pointer's moves in a row only the last matters to the game,
    // which reads where the pointer is: a long wait keeps few events.
    if (flags == MOUSE_FLAG_MOVE && !held.empty() && held.back().flags == MOUSE_FLAG_MOVE) {
        held.back() = PointerEvent{x, y, buttons, flags};
    } else {
        held.push_back(PointerEvent{x, y, buttons, flags});
    }
}

void page_hold_pointer(bool hold) {
    holding = hold;
    if (hold) {
        return;
    }
    const std::vector<PointerEvent> events = held;
    held.clear();
    for (const PointerEvent &event : events) {
        pass_pointer(event.x, event.y, event.buttons, event.flags);
    }
}
