// SPDX-License-Identifier: MIT
// replay_input.cpp -- a replay's pointer, clicks and quit given to the input
// at the looks they name, and every look's input written into up to two
// replay files.
#include "replay/replay_input.h"

#include "replay/replay.h"

#include <string>

namespace {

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
bool take_replayed(uint32_t look, ReplayEvent::Kind kind, ReplayEvent *taken = nullptr) {
    while (next_event < replay->events.size() && replay->events[next_event].look < look) {
        part_at(replay->events[next_event].look);
        next_event++;
    }
    if (next_event == replay->events.size()) {
        return false;
    }
    const ReplayEvent &event = replay->events[next_event];
    if (event.look != look || event.kind != kind) {
        return false;
    }
    if (taken != nullptr) {
        *taken = event;
    }
    next_event++;
    return true;
}

}  // namespace

void reset_replay_input() {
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

uint32_t replayed_looks_without_a_click(uint32_t next_look_number) {
    if (replay == nullptr) {
        return 0;
    }
    // Up to the next click or quit; after the last event the replay is over
    // at the next look, so the looks up to the last event's are idle too.
    uint32_t end = next_look_number;
    for (size_t i = next_event; i < replay->events.size(); i++) {
        const ReplayEvent &event = replay->events[i];
        if (event.kind != ReplayEvent::kPointer || event.look < next_look_number) {
            return event.look > next_look_number ? event.look - next_look_number : 0;
        }
        end = event.look + 1;
    }
    return end - next_look_number;
}

void pass_replayed_looks(uint32_t next_look, uint32_t looks) {
    if (replay == nullptr) {
        return;
    }
    const uint32_t end = next_look + looks;
    while (next_event < replay->events.size() && replay->events[next_event].look < end) {
        const ReplayEvent &event = replay->events[next_event++];
        replayed_x = event.x;
        replayed_y = event.y;
        record_pointer(event.look, event.x, event.y);
    }
}

void stop_replay_input() { replay = nullptr; }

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

bool replay_playing() { return replay != nullptr; }

bool replay_leaves(uint32_t look) {
    return take_replayed(look, ReplayEvent::kQuit) || next_event == replay->events.size() || replay_parted;
}

void replayed_pointer(uint32_t look, int32_t &x, int32_t &y) {
    ReplayEvent moved{};
    if (take_replayed(look, ReplayEvent::kPointer, &moved)) {
        replayed_x = moved.x;
        replayed_y = moved.y;
    }
    x = replayed_x;
    y = replayed_y;
}

bool take_replayed_click(uint32_t look) { return take_replayed(look, ReplayEvent::kClick); }

void record_pointer(uint32_t look, int32_t x, int32_t y) {
    if (x != recorded_x || y != recorded_y) {
        record_at(look, ReplayEvent::kPointer, x, y);
        recorded_x = x;
        recorded_y = y;
    }
}

void record_click(uint32_t look) { record_at(look, ReplayEvent::kClick); }

void record_quit(uint32_t look) { record_at(look, ReplayEvent::kQuit); }

void flush_recordings() {
    for (int i = 0; i < recording_count; i++) {
        if (std::fflush(recordings[i]) != 0) {
            recording_broken[i] = true;
        }
    }
}
