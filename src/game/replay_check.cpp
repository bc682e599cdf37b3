// SPDX-License-Identifier: MIT
// replay_check.cpp -- a replay played through in memory: the library with
// no display, a picture too small to cost anything, no sound, no waiting,
// idle frames passed over at once; what the game did level by level, and
// the summary an organiser reads.
#include "game/replay_check.h"

#include "board/board.h"
#include "game/ending.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/level.h"
#include "game/text.h"
#include "platform.h"
#include "render/frame_buffer.h"
#include "render/pointer.h"
#include "sound/sound.h"

#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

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

bool start_library_without_display() {
    if (system_driver == nullptr) {
        if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
            return false;
        }
        // Colours packed straight into pixels, as on a desktop: at the
        // library's first depth, 8 bits, each one is looked up in a palette.
        set_color_depth(32);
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
            PlayedLevel &level = check.levels.back();
            level.moves_at.push_back(look);
            level.judged = true;
            level.solved = lives == before.lives;
            level.points = score - before.score;
            level.meter = std::max<int32_t>(0, kFullMeter - static_cast<int32_t>(look - level.shown_at));
        }
        if (!all_levels_played()) {
            PlayedLevel level;
            level.level = shown_level();
            level.size = NumCas;
            level.budget = movleft;
            level.shown_at = look;
            check.levels.push_back(level);
        }
    } else if (movleft < before.movleft && !check.levels.empty()) {
        check.levels.back().moves_at.push_back(look);
    }
}

}  // namespace

bool check_replay(const Replay &replay, ReplayCheck &check) {
    if (!start_library_without_display()) {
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
        pass_idle_frames(replayed_looks_without_a_click());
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
    for (const PlayedLevel &level : check.levels) {
        check.levels_played += level.judged ? 1 : 0;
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

int line_of(const Replay &replay, uint32_t look, ReplayEvent::Kind kind) {
    // Events come in the order of their looks; the header takes two lines.
    const auto first =
        std::lower_bound(replay.events.begin(), replay.events.end(), look,
                         [](const ReplayEvent &event, uint32_t at) { return event.look < at; });
    for (auto event = first; event != replay.events.end() && event->look == look; ++event) {
        if (event->kind == kind) {
            return static_cast<int>(event - replay.events.begin()) + 3;
        }
    }
    return 0;
}

namespace {

std::string line_text(int line) { return "line " + std::to_string(line); }

// The look the last move was made at: the closing screen showed in that
// frame, and every look after it is one of the closing screen's waits.
uint32_t closing_look(const ReplayCheck &check) {
    return check.clicks.empty() ? 0 : check.clicks.back().look;
}

}  // namespace

std::string parting_reason(const Replay &replay, const ReplayCheck &check) {
    const uint32_t look = check.parting_look;
    const int click = line_of(replay, look, ReplayEvent::kClick);
    const int pointer = line_of(replay, look, ReplayEvent::kPointer);
    const std::string at = " at look " + std::to_string(look);
    if (check.finished && look > closing_look(check)) {
        return line_text(click != 0 ? click : pointer) + (click != 0 ? " clicks" : " moves the pointer") +
               at + ", after the closing screen showed (at look " + std::to_string(closing_look(check)) +
               "), where the game waits for Esc and reads nothing else: the file was edited after the game";
    }
    if (click != 0) {
        const bool on_the_title = check.clicks.empty() || check.clicks.front().look >= look;
        return line_text(click) + " clicks" + at +
               (on_the_title ? ", while the title takes no click yet (it takes one from its sixth frame on)"
                             : ", where the game takes no click");
    }
    return line_text(pointer) + " moves the pointer" + at + ", where the game does not read it";
}

std::string unfinished_reason(const Replay &replay, const ReplayCheck &check) {
    std::string where;
    const ReplayEvent *last = replay.events.empty() ? nullptr : &replay.events.back();
    const int last_line = static_cast<int>(replay.events.size()) + 2;
    const std::string during = check.levels.empty()
                                   ? "on the title, before the first level"
                                   : "during level " + std::to_string(check.levels.back().level);
    if (last != nullptr && last->kind == ReplayEvent::kQuit) {
        where = "the player left " + during + " (" + line_text(last_line) + " quits at look " +
                std::to_string(last->look) + ")";
    } else {
        where = "the file ends " + during + " (its last line, " + std::to_string(last_line) + ", at look " +
                std::to_string(last != nullptr ? last->look : 0) + ")";
    }
    return where + failed_levels(replay, check);
}

std::string failed_levels(const Replay &replay, const ReplayCheck &check) {
    for (const PlayedLevel &level : check.levels) {
        if (level.judged && !level.solved) {
            const int line =
                level.moves_at.empty() ? 0 : line_of(replay, level.moves_at.back(), ReplayEvent::kClick);
            return "; " + std::to_string(check.failures) + " of the " + std::to_string(check.levels_played) +
                   " levels played failed, the first level " + std::to_string(level.level) +
                   (line != 0 ? " (its last move at " + line_text(line) + ")" : "");
        }
    }
    return "";
}

namespace {

std::string joined(const std::vector<uint32_t> &numbers) {
    if (numbers.empty()) {
        return "-";
    }
    std::string text;
    for (uint32_t number : numbers) {
        text += (text.empty() ? "" : ",") + std::to_string(number);
    }
    return text;
}

// A first move taken at the fourth frame after the level showed, or sooner,
// was pressed within 200 ms of it: a person can, but not level after level.
constexpr uint32_t kQuickFirstMove = 4;

std::string clock_time(uint64_t milliseconds) {
    const uint64_t seconds = milliseconds / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

}  // namespace

std::string replay_summary(const Replay &replay, const ReplayCheck &check) {
    std::string table =
        "level\tsize\tbudget\toutcome\tpoints\tmeter\tlooks_to_first_move\tlooks_between_moves\t"
        "pointer_moves_before_each_move\n";
    size_t next_pointer = 0;
    uint64_t moves = 0;
    int quick_first_moves = 0;
    int solved = 0;
    for (const PlayedLevel &level : check.levels) {
        std::vector<uint32_t> between;
        std::vector<uint32_t> pointer_moves;
        uint32_t since = level.shown_at;
        for (uint32_t move : level.moves_at) {
            if (move != level.moves_at.front()) {
                between.push_back(move - since);
            }
            uint32_t count = 0;
            while (next_pointer < replay.events.size() && replay.events[next_pointer].look <= move) {
                count += replay.events[next_pointer].kind == ReplayEvent::kPointer &&
                                 replay.events[next_pointer].look > since
                             ? 1
                             : 0;
                next_pointer++;
            }
            pointer_moves.push_back(count);
            since = move;
        }
        moves += level.moves_at.size();
        const bool moved = !level.moves_at.empty();
        const uint32_t to_first = moved ? level.moves_at.front() - level.shown_at : 0;
        quick_first_moves += moved && to_first <= kQuickFirstMove ? 1 : 0;
        solved += level.judged && level.solved ? 1 : 0;
        const char *outcome = !level.judged ? "unfinished" : level.solved ? "solved" : "failed";
        table += std::to_string(level.level) + "\t" + std::to_string(level.size) + "\t" +
                 std::to_string(level.budget) + "\t" + outcome + "\t" + std::to_string(level.points) + "\t" +
                 (level.judged ? std::to_string(level.meter) : "-") + "\t" +
                 (moved ? std::to_string(to_first) : "-") + "\t" + joined(between) + "\t" +
                 joined(pointer_moves) + "\n";
    }
    // At the game's pace: a rest after every frame, a flash after every move
    // and a pause on every verdict.
    const uint64_t play_ms = (static_cast<uint64_t>(check.last_look) + 1) * kFramePause +
                             moves * kFlashPause + static_cast<uint64_t>(check.levels_played) * kVerdictPause;
    table += "\nplay_time\t" + clock_time(play_ms) + "\n";
    table += "levels_solved\t" + std::to_string(solved) + "\n";
    table += "levels_failed\t" + std::to_string(check.failures) + "\n";
    table += "score\t" + std::to_string(check.score) + "\n";
    table += "seed\t" + std::to_string(replay.seed) + " (" + utc_stamp(replay.seed) + ")\n";
    table += "game_version\t" + replay.game_version + "\n";
    table += "quick_first_moves\t" + std::to_string(quick_first_moves) + "\n";
    return table;
}
