// SPDX-License-Identifier: MIT
// input.cpp -- left presses counted as the library reports them, the click
// latch, Esc, the close button and the pointer; a replay in their place, and
// a recording of whichever it was.
#include "game/input.h"

#include "game/replay.h"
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
// recordings count in them. Only next_look moves it on.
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

// The files the game is recorded into (the one the player named, and the
// one kept in the player's history), and the pointer as last written.
constexpr int kMostRecordings = 2;
FILE *recordings[kMostRecordings];
bool recording_broken[kMostRecordings];
int recording_count;
int32_t recorded_x;
int32_t recorded_y;

void record_at(uint32_t look, ReplayEvent::Kind kind, int32_t x = 0, int32_t y = 0) {
    if (recording_count == 0) {
        return;
    }
    const std::string line = replay_line({kind, look, x, y});
    for (int i = 0; i < recording_count; i++) {
        if (std::fputs(line.c_str(), recordings[i]) < 0) {
            recording_broken[i] = true;
        }
    }
}

void record(ReplayEvent::Kind kind) { record_at(this_look(), kind); }

// The pointer goes into the recording only when it has moved.
void record_pointer(uint32_t look, int32_t x, int32_t y) {
    if (x != recorded_x || y != recorded_y) {
        record_at(look, ReplayEvent::kPointer, x, y);
        recorded_x = x;
        recorded_y = y;
    }
}

void flush_recordings() {
    for (int i = 0; i < recording_count; i++) {
        if (std::fflush(recordings[i]) != 0) {
            recording_broken[i] = true;
        }
    }
}

// The replay played in the mouse's place, if any: its next event, where it and the game
// first parted (if they did), and the pointer as it last placed it.
const Replay *replay;
size_t next_event;
bool replay_parted;
uint32_t parting_look;
int32_t replayed_x;
int32_t replayed_y;

// Where the replay and the game parted, if they had not yet.
void part_at(uint32_t look) {
    if (!replay_parted) {
        replay_parted = true;
        parting_look = look;
    }
}

// The replay's event of this kind at this look, taken if it is there. An
// event for a look that has gone by was never asked for: the replay and the
// game have parted, and it is passed over.
bool take_replayed(ReplayEvent::Kind kind, ReplayEvent *taken = nullptr) {
    while (next_event < replay->events.size() && replay->events[next_event].look < this_look()) {
        part_at(replay->events[next_event].look);
        next_event++;
    }
    if (next_event == replay->events.size()) {
        return false;
    }
    const ReplayEvent &event = replay->events[next_event];
    if (event.look != this_look() || event.kind != kind) {
        return false;
    }
    if (taken != nullptr) {
        *taken = event;
    }
    next_event++;
    return true;
}

// The replay's pointer at this look, if it moved there.
void take_replayed_pointer() {
    ReplayEvent moved{};
    if (take_replayed(ReplayEvent::kPointer, &moved)) {
        replayed_x = moved.x;
        replayed_y = moved.y;
    }
}

// A click of the replay's: used as a click of the mouse would be.
bool take_replayed_click() {
    if (!take_replayed(ReplayEvent::kClick)) {
        return false;
    }
    mouseclic = 1;
    record(ReplayEvent::kClick);
    return true;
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
    replay = nullptr;
    next_event = 0;
    replay_parted = false;
    parting_look = 0;
    replayed_x = 0;
    replayed_y = 0;
    recording_count = 0;
    recorded_x = -1;  // nowhere, so the first pointer is written
    recorded_y = -1;
}

void replay_input(const Replay &played) {
    replay = &played;
    next_event = 0;
}

bool replay_kept_pace(uint32_t &look) {
    // Events the game never came to ask for part it from the replay too.
    if (replay != nullptr && next_event < replay->events.size()) {
        part_at(replay->events[next_event].look);
    }
    look = parting_look;
    return !replay_parted;
}

uint32_t replayed_looks_without_a_click() {
    if (replay == nullptr) {
        return 0;
    }
    // Up to the next click or quit; after the last event the replay is over
    // at the next look, so the looks up to the last event's are idle too.
    uint32_t end = look_number;
    for (size_t i = next_event; i < replay->events.size(); i++) {
        const ReplayEvent &event = replay->events[i];
        if (event.kind != ReplayEvent::kPointer || event.look < look_number) {
            return event.look > look_number ? event.look - look_number : 0;
        }
        end = event.look + 1;
    }
    return end - look_number;
}

void pass_replayed_looks(uint32_t looks) {
    const uint32_t end = look_number + looks;
    while (next_event < replay->events.size() && replay->events[next_event].look < end) {
        const ReplayEvent &event = replay->events[next_event++];
        replayed_x = event.x;
        replayed_y = event.y;
        record_pointer(event.look, event.x, event.y);
    }
    look_number = end;
}

uint32_t looks_taken() { return look_number; }

bool record_input(FILE *file, uint32_t seed) {
    if (recording_count == kMostRecordings || std::fputs(replay_header(seed).c_str(), file) < 0 ||
        std::fflush(file) != 0) {
        return false;
    }
    recordings[recording_count] = file;
    recording_broken[recording_count] = false;
    recording_count++;
    return true;
}

bool finish_recording(FILE *file) {
    bool whole = true;
    for (int i = 0; i < recording_count; i++) {
        if (recordings[i] == file) {
            whole = !recording_broken[i];
            recording_count--;
            recordings[i] = recordings[recording_count];
            recording_broken[i] = recording_broken[recording_count];
            break;
        }
    }
    return std::fclose(file) == 0 && whole;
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
    if (replay != nullptr) {
        // A replay whose events are all played has nothing more to show, and
        // one that has parted from the game shows nothing true any more.
        leaving = leaving || take_replayed(ReplayEvent::kQuit) || next_event == replay->events.size() ||
                  replay_parted;
    }
    if (leaving) {
        record(ReplayEvent::kQuit);
        flush_recordings();
    }
}

bool quit_requested() { return leaving; }

bool player_asked_to_leave() { return player_leaving; }

void stop_replay_input() { replay = nullptr; }

void read_pointer(int32_t &x, int32_t &y) {
    if (replay != nullptr) {
        take_replayed_pointer();
        x = replayed_x;
        y = replayed_y;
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
    if (replay != nullptr) {
        return may_start && take_replayed_click();
    }
    const MouseReport now = read_report();
    const bool pressed = now.lone_presses != lone_presses_used ||
                         now.accompanied_presses != accompanied_presses_used || now.left_held;
    use_every_press(now);
    if (pressed && mouseclic == 0 && may_start) {
        mouseclic = 1;
        record(ReplayEvent::kClick);
        return true;
    }
    return false;
}

bool take_move_click() {
    if (replay != nullptr) {
        // The replay's click lands where its pointer is at this look, which
        // comes before the click.
        take_replayed_pointer();
        record_pointer(this_look(), replayed_x, replayed_y);
        return take_replayed_click();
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
    if (move) {
        mouseclic = 1;
        pressed_this_look = true;
        pressed_x = picture_position(place.x, kScreenWidth);
        pressed_y = picture_position(place.y, kScreenHeight);
        // The place before the click, as a replay reads them.
        record_pointer(this_look(), pressed_x, pressed_y);
        record(ReplayEvent::kClick);
    }
    return move;
}

void forget_presses() {
    use_every_press(read_report());
    mouseclic = 1;
    flush_recordings();
}
