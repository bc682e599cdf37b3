// SPDX-License-Identifier: MIT
// held_presses.cpp -- the player's pointer events kept back while the title
// takes no press, then given to the game as they came, so that a press made
// on a title just shown, or while the page was busy, starts the game once.
#include "web/held_presses.h"

#include <allegro.h>

#include "web/page.h"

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

void page_hold_pointer(bool hold) {
    holding = hold;
    if (hold) {
        return;
    }
    // Handed on through the entry point itself, which now lets them pass.
    const std::vector<PointerEvent> events = held;
    held.clear();
    for (const PointerEvent &event : events) {
        page_pointer(event.x, event.y, event.buttons, event.flags);
    }
}

bool page_pointer_held(int x, int y, int buttons, int flags) {
    if (!holding) {
        return false;
    }
    // Of the pointer's moves in a row only the last matters to the game,
    // which reads where the pointer is: a long wait keeps few events.
    if (flags == MOUSE_FLAG_MOVE && !held.empty() && held.back().flags == MOUSE_FLAG_MOVE) {
        held.back() = PointerEvent{x, y, buttons, flags};
    } else {
        held.push_back(PointerEvent{x, y, buttons, flags});
    }
    return true;
}
