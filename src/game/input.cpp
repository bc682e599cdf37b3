// input.cpp -- left presses counted as the library reports them, the click
// latch, Esc and the close button.
#include "game/input.h"

#include <allegro.h>

#include <atomic>
#include <mutex>

int32_t mouseclic;

namespace {

// What the library's mouse callback has reported. The callback runs on the
// library's input thread, and the library writes mouse_b before it calls it,
// so mouse_b alone cannot tell the frame whether a press it sees held has been
// counted yet. The frame therefore reads the left button only from here, in a
// copy taken under the lock, where a press and its count always agree.
struct MouseReport {
    bool left_held;
    uint32_t lone_presses;         // left presses begun with no other button held
    uint32_t accompanied_presses;  // left presses begun while another button was held
};
std::mutex report_lock;
MouseReport report;

// How many of the presses counted above the game has used or dropped. Only
// the game's thread touches these; counts wrap around together.
uint32_t lone_presses_used;
uint32_t accompanied_presses_used;

// Set by the library's window thread when the close button is pressed.
std::atomic<bool> close_button_pressed{false};

MouseReport read_report() {
    const std::lock_guard<std::mutex> hold(report_lock);
    return report;
}

void use_every_press(const MouseReport &now) {
    lone_presses_used = now.lone_presses;
    accompanied_presses_used = now.accompanied_presses;
}

}  // namespace

void reset_input() {
    {
        const std::lock_guard<std::mutex> hold(report_lock);
        report = MouseReport{};
    }
    lone_presses_used = 0;
    accompanied_presses_used = 0;
    mouseclic = 1;  // a button already held at start does nothing
    close_button_pressed = false;
}

void note_mouse_event(int flags) {
    // mouse_b already holds this event's buttons.
    const bool another_button_held = (mouse_b & ~1) != 0;
    const std::lock_guard<std::mutex> hold(report_lock);
    // The game's thread and the input thread can both pass on one change;
    // a second report of a press already held is the same press.
    if ((flags & MOUSE_FLAG_LEFT_DOWN) && !report.left_held) {
        report.left_held = true;
        if (another_button_held) {
            report.accompanied_presses++;
        } else {
            report.lone_presses++;
        }
    }
    if (flags & MOUSE_FLAG_LEFT_UP) {
        report.left_held = false;
    }
}

void request_quit() { close_button_pressed = true; }

bool quit_requested() { return key[KEY_ESC] || close_button_pressed; }

void open_latch_when_idle() {
    // The left button as reported with its count; the others straight from
    // the library, where no count depends on them.
    if (!read_report().left_held && (mouse_b & ~1) == 0) {
        mouseclic = 0;
    }
}

bool take_start_click(bool may_start) {
    const MouseReport now = read_report();
    const bool pressed = now.lone_presses != lone_presses_used ||
                         now.accompanied_presses != accompanied_presses_used || now.left_held;
    use_every_press(now);
    if (pressed && mouseclic == 0 && may_start) {
        mouseclic = 1;
        return true;
    }
    return false;
}

bool take_move_click() {
    const MouseReport now = read_report();
    bool move;
    if (now.lone_presses != lone_presses_used) {
        lone_presses_used++;
        move = true;
    } else {
        move = mouseclic == 0 && (now.accompanied_presses != accompanied_presses_used || now.left_held);
    }
    // A press begun beside another button is looked at once, like a held one.
    accompanied_presses_used = now.accompanied_presses;
    if (move) {
        mouseclic = 1;
    }
    return move;
}

void forget_presses() {
    use_every_press(read_report());
    mouseclic = 1;
}
