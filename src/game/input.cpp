// SPDX-License-Identifier: MIT
// input.cpp -- left presses counted as the library reports them, the click
// latch, Esc, the close button and the pointer, or a replay's answers in
// their place; every answer handed on to be recorded.
#include "game/input.h"
#include "replay/replay_input.h"

#include "render/frame_buffer.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>

int32_t mouseclic;

namespace {

// What the library's mouse callback has reported. The callback runs on the
// library's input thread, and the library writes mouse_b before it calls it,
// so mouse_b alone cannot tell the frame whether a press it sees held has been
// counted yet. The frame therefore reads the left button only from here, in a
// copy taken under the lock, where a press and its count always agree.
// Every press also keeps the place it was made, in the window's own pixels,
// as the library had them when it reported the press: the move it makes
// lands there, wherever the pointer has gone by the frame that takes it.
struct PressPlace {
    int32_t x;
    int32_t y;
};
struct MouseReport {
    bool left_held;
    uint32_t lone_presses;         // left presses begun with no other button held
    uint32_t accompanied_presses;  // left presses begun while another button was held
    PressPlace accompanied_place;  // where the latest of those began
};
std::mutex report_lock;
MouseReport report;
// Where the latest lone presses began, press n at n % kKeptPlaces, under the
// same lock. A level grants at most four moves and drops every press at its
// end, so only a flood of presses in one flash outruns these; a press whose
// place has been written over moves where the pointer is.
constexpr uint32_t kKeptPlaces = 64;
PressPlace lone_places[kKeptPlaces];

// How many of the presses counted above the game has used or dropped. Only
// the game's thread touches these; counts wrap around together.
uint32_t lone_presses_used;
uint32_t accompanied_presses_used;

MouseReport read_report() {
    const std::lock_guard<std::mutex> hold(report_lock);
    return report;
}

// Where lone press number `press` began, if its place is still kept.
bool lone_press_place(uint32_t press, PressPlace &place) {
    const std::lock_guard<std::mutex> hold(report_lock);
    if (report.lone_presses - press > kKeptPlaces) {
        return false;
    }
    place = lone_places[press % kKeptPlaces];
    return true;
}

void use_every_press(const MouseReport &now) {
    lone_presses_used = now.lone_presses;
    accompanied_presses_used = now.accompanied_presses;
}

// Set by the library's window thread when the close button is pressed.
std::atomic<bool> close_button_pressed{false};

// Presses of Esc the keyboard callback has counted, and how many of them the
// game has looked at (only the game's thread touches that one).
std::atomic<uint32_t> esc_presses{0};
uint32_t esc_presses_seen;

// The game's looks at the player so far, one a frame and one a wait of the
// closing screen: the one being answered is look_number - 1. Replays and
// recordings count in them. Only next_look and pass_looks move it on.
uint32_t look_number;

uint32_t this_look() { return look_number - 1; }

// Whether the player asked to leave at this look, settled when it began,
// and whether it was the player rather than the replay.
bool leaving;
bool player_leaving;

// Where the press this look's move takes was made, in the picture's pixels:
// the pointer of this look. Cleared as each look begins.
bool pressed_this_look;
int32_t pressed_x;
int32_t pressed_y;

// A click the title or a move takes, from the mouse or the replay: it closes
// the latch and goes into the recording.
void use_click() {
    mouseclic = 1;
    record_click(this_look());
}

}  // namespace

void reset_input() {
    {
        const std::lock_guard<std::mutex> hold(report_lock);
        report = MouseReport{};
        std::fill(std::begin(lone_places), std::end(lone_places), PressPlace{});
    }
    lone_presses_used = 0;
    accompanied_presses_used = 0;
    mouseclic = 1;  // a button already held at start does nothing
    close_button_pressed = false;
    esc_presses = 0;
    esc_presses_seen = 0;
    look_number = 0;
    leaving = false;
    player_leaving = false;
    pressed_this_look = false;
    pressed_x = 0;
    pressed_y = 0;
}

uint32_t looks_taken() { return look_number; }

void pass_looks(uint32_t looks) {
    pass_replayed_looks(look_number, looks);
    look_number += looks;
}

void note_mouse_event(int flags) {
    // mouse_b, mouse_x and mouse_y already hold this event's buttons and
    // place.
    const bool another_button_held = (mouse_b & ~1) != 0;
    const PressPlace place{mouse_x, mouse_y};
    const std::lock_guard<std::mutex> hold(report_lock);
    // The game's thread and the input thread can both pass on one change;
    // a second report of a press already held is the same press.
    if ((flags & MOUSE_FLAG_LEFT_DOWN) && !report.left_held) {
        report.left_held = true;
        if (another_button_held) {
            report.accompanied_presses++;
            report.accompanied_place = place;
        } else {
            lone_places[report.lone_presses % kKeptPlaces] = place;
            report.lone_presses++;
        }
    }
    if (flags & MOUSE_FLAG_LEFT_UP) {
        report.left_held = false;
    }
}

void note_key_event(int scancode) {
    if (scancode == KEY_ESC) {
        esc_presses++;
    }
}

void request_quit() { close_button_pressed = true; }

void next_look() {
    look_number++;
    pressed_this_look = false;
    const uint32_t esc_now = esc_presses;
    const bool esc_pressed = esc_now != esc_presses_seen;
    esc_presses_seen = esc_now;
    leaving = key[KEY_ESC] || esc_pressed || close_button_pressed;
    player_leaving = leaving;
    leaving = leaving || (replay_playing() && replay_leaves(this_look()));
    if (leaving) {
        record_quit(this_look());
        flush_recordings();
    }
}

bool quit_requested() { return leaving; }

bool player_asked_to_leave() { return player_leaving; }

void read_pointer(int32_t &x, int32_t &y) {
    if (replay_playing()) {
        replayed_pointer(this_look(), x, y);
    } else if (pressed_this_look) {
        x = pressed_x;
        y = pressed_y;
    } else {
        // Where the system pointer last was in the window, in the picture's
        // own pixels, whatever the window's scale: replays hold these.
        const int32_t mouse_now_x = mouse_x;
        const int32_t mouse_now_y = mouse_y;
        x = picture_position(mouse_now_x, kScreenWidth);
        y = picture_position(mouse_now_y, kScreenHeight);
    }
    record_pointer(this_look(), x, y);
}

void open_latch_when_idle() {
    // The left button as reported with its count; the others straight from
    // the library, where no count depends on them.
    if (!read_report().left_held && (mouse_b & ~1) == 0) {
        mouseclic = 0;
    }
}

bool take_start_click(bool may_start) {
    bool start;
    if (replay_playing()) {
        start = may_start && take_replayed_click(this_look());
    } else {
        const MouseReport now = read_report();
        const bool pressed = now.lone_presses != lone_presses_used ||
                             now.accompanied_presses != accompanied_presses_used || now.left_held;
        use_every_press(now);
        start = pressed && mouseclic == 0 && may_start;
    }
    if (start) {
        use_click();
    }
    return start;
}

bool take_move_click(int32_t &x, int32_t &y) {
    if (replay_playing()) {
        // The replay's click lands where its pointer is at this look, which
        // comes before the click.
        replayed_pointer(this_look(), x, y);
        record_pointer(this_look(), x, y);
        if (!take_replayed_click(this_look())) {
            return false;
        }
        use_click();
        return true;
    }
    const MouseReport now = read_report();
    // A held button moves where the pointer is now.
    PressPlace place{mouse_x, mouse_y};
    bool move;
    if (now.lone_presses != lone_presses_used) {
        lone_press_place(lone_presses_used, place);
        lone_presses_used++;
        move = true;
    } else if (mouseclic == 0 && now.accompanied_presses != accompanied_presses_used) {
        place = now.accompanied_place;
        move = true;
    } else {
        move = mouseclic == 0 && now.left_held;
    }
    // A press begun beside another button is looked at once, like a held one.
    accompanied_presses_used = now.accompanied_presses;
    if (!move) {
        return false;
    }
    pressed_this_look = true;
    pressed_x = picture_position(place.x, kScreenWidth);
    pressed_y = picture_position(place.y, kScreenHeight);
    x = pressed_x;
    y = pressed_y;
    // The place before the click, as a replay reads them.
    record_pointer(this_look(), pressed_x, pressed_y);
    use_click();
    return true;
}

void forget_presses() {
    use_every_press(read_report());
    mouseclic = 1;
    flush_recordings();
}
