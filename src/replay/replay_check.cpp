// SPDX-License-Identifier: MIT
// replay_check.cpp -- a replay played through in memory: the library with
// no display, a picture too small to cost anything, no sound, no waiting,
// idle frames passed over at once; what the game did level by level and
// the clicks it took.
#include "replay/replay_check.h"

#include "board/board.h"
#include "desktop/library_without_display.h"
#include "game/ending.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/level.h"
#include "game/platform.h"
#include "render/frame_buffer.h"
#include "replay/replay_input.h"
#include "sound/sound.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>

namespace {

void no_pause(unsigned int) {}

// What the game prints while a replay is checked, kept for the report.
std::string printed;
void keep_output(const char *text) { printed += text; }

// Every sound the game asks for is there and silent.
SAMPLE silent_sample;
SAMPLE *load_silence(const char *) { return &silent_sample; }
int play_nothing(const SAMPLE *, int, int, int, int) { return 0; }
void stop_nothing(const SAMPLE *) {}

// The library without a display, started on first use unless it runs
// already, and two bitmaps of one pixel: nothing is looked at, so the
// drawing is clipped to almost nothing.
BITMAP *pixel_buffer;
BITMAP *pixel_screen;

bool start_library_and_pixels() {
    if (!start_library_without_display()) {
        return false;
    }
    if (pixel_buffer == nullptr) {
        pixel_buffer = create_bitmap_ex(32, 1, 1);
        pixel_screen = create_bitmap_ex(32, 1, 1);
    }
    return pixel_buffer != nullptr && pixel_screen != nullptr;
}

// The seams and bitmaps the check puts its own in place of, given back after.
struct Borrowed {
    BITMAP *buffer = ::buffer;
    BITMAP *screen = ::screen;
    void (*pause)(unsigned int) = pause_ms;
    void (*output)(const char *) = write_output;
    SoundLibrary sounds = sound_library;
    unsigned int speed = game_speed;
    ~Borrowed() {
        ::buffer = buffer;
        ::screen = screen;
        pause_ms = pause;
        write_output = output;
        sound_library = sounds;
        use_game_speed(speed);
    }
};

// What a frame changed that tells a level's story.
struct Before {
    int32_t playing, nivel, movleft, score, lives;
};

void note_frame(uint32_t look, const Before &before, ReplayCheck &check) {
    if (before.playing == 0 && playing != 0) {
        check.clicks.push_back({look, true, 0, 0});
    } else if (before.playing != 0 && (nivel != before.nivel || movleft < before.movleft)) {
        // The move landed on the cell this frame framed.
        check.clicks.push_back({look, false, last_move.column, last_move.row});
    }
    if (nivel != before.nivel) {
        // The last move of a level, its verdict and the next set-up all
        // happen in one frame (or the title's click sets up the first).
        if (!check.levels.empty()) {
            PlayedLevel &judged = check.levels.back();
            judged.moves_at.push_back(look);
            judged.judged = true;
            judged.solved = lives == before.lives;
            judged.points = score - before.score;
            judged.meter = judged_meter;
        }
        if (!all_levels_played()) {
            PlayedLevel shown;
            shown.level = shown_level();
            shown.size = NumCas;
            shown.budget = movleft;
            shown.shown_at = look;
            check.levels.push_back(shown);
        }
    } else if (movleft < before.movleft && !check.levels.empty()) {
        check.levels.back().moves_at.push_back(look);
    }
}

}  // namespace

bool check_replay(const Replay &replay, ReplayCheck &check) {
    if (!start_library_and_pixels()) {
        return false;
    }
    const Borrowed borrowed;
    buffer = pixel_buffer;
    screen = pixel_screen;
    pause_ms = no_pause;
    write_output = keep_output;
    printed.clear();
    sound_library = {load_silence, play_nothing, stop_nothing};
    reset_game_speed();
    reset_game();
    std::srand(replay.seed);
    replay_input(replay);
    load_samples();

    check = ReplayCheck{};
    bool going_on = true;
    while (going_on) {
        // The frames until the next click or quit change only counts.
        pass_idle_frames(replayed_looks_without_a_click(looks_taken()));
        const Before before{playing, nivel, movleft, score, lives};
        // The frame's own look: the closing screen takes looks of its own.
        const uint32_t look = looks_taken();
        going_on = run_frame();
        note_frame(look, before, check);
    }

    check.finished = all_levels_played();
    check.score = score;
    check.failures = lives;
    check.code = drawn_code();
    check.kept_pace = replay_kept_pace(check.parting_look);
    check.last_look = looks_taken() - 1;
    check.output = printed;
    for (const PlayedLevel &played : check.levels) {
        check.levels_played += played.judged ? 1 : 0;
    }
    check.fingerprint = game_fingerprint(replay.seed, check.clicks);
    return true;
}

std::string game_fingerprint(uint32_t seed, const std::vector<TakenClick> &clicks) {
    std::string facts = "seed " + std::to_string(seed) + "\n";
    for (const TakenClick &click : clicks) {
        facts += std::to_string(click.look) + (click.starts ? " start\n"
                                                            : " move " + std::to_string(click.column) + " " +
                                                                  std::to_string(click.row) + "\n");
    }
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : facts) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}
