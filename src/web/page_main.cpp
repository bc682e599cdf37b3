// SPDX-License-Identifier: MIT
// page_main.cpp -- the page's entry point: what the desktop's main does
// without a window system or a command line. Plays a game, recording it,
// then offers a new one and the replay's download; shows a replay loaded
// into the page, at its speed, in place of a game. Keeps every game played
// as the desktop does, in a folder the browser's storage holds across visits.
// Its pause is the game's clock in the page: what the page does between two
// looks of the game happens there, and the library's rest() only waits.
#include <allegro.h>

#include "board/board.h"
#include "game/ending.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/level.h"
#include "game/platform.h"
#include "game/session.h"
#include "keeping/history.h"
#include "keeping/scores_report.h"
#include "render/frame_buffer.h"
#include "render/playfield.h"
#include "replay/replay.h"
#include "replay/replay_input.h"
#include "replay/replay_names.h"
#include "sound/sound.h"
#include "text/text.h"
#include "web/held_presses.h"
#include "web/page.h"
#include "web/page_input.h"
#include "web/page_main.h"
#include "web/page_sound_worker.h"

#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" const char *page_state();

namespace {

// Where the game being played is recorded, in the page's memory, and the
// name the desktop would give the file.
constexpr char kRecordingPath[] = "/game.replay";
constexpr char kWatchedFolder[] = "/watched";
FILE *recording;
std::string recording_name;

// Between two games: the one that ended, its replay's text and name.
bool game_over;
std::string last_replay;

// A replay the page was asked to show, read and checked, waiting for the
// game before it to end; and the replay being shown, which the game reads
// from as long as it plays.
bool watch_asked;
Replay asked_replay;
std::string asked_name;
unsigned int asked_speed = 1;
Replay shown_replay;

// The player asked for a new game after the last one ended.
bool new_game_asked;

// The page asked for a game dealt from a seed of its own (a competition's,
// the same for every entrant) rather than the clock's, and that seed.
bool seeded_asked;
uint32_t asked_seed;

// The player's data folder (XDG_DATA_HOME for the game's history), which the
// browser's storage keeps across visits when it is willing.
constexpr char kDataHome[] = "/twinflip-data";

// Games played from presses handed to the page one look at a time (a test's
// way of finishing a whole game): the presses, the next of them, the speed.
bool feed_asked;
Replay fed_replay;
size_t fed_next;
unsigned int fed_speed = 1;
bool feeding;

// The closing screen's code has been handed to the page, once a game.
bool code_shown;

// Esc has gone down, or the page has ended the game, since this game began:
// the game leaves at its next look, so none of its rests need last until
// then, a verdict's included.
bool leave_waiting;

// A replay shown is paused: its rests stand still until it is resumed or
// left. Only a replay is: a game played keeps the desktop's pace.
bool paused;

// How many times quicker than the game's the page's clock runs: 1 but for a
// fed game; and the rests it has passed over since the page last let the
// browser run.
unsigned int clock_divisor = 1;
unsigned int rests_passed;

enum class Game { kPlayed, kSeeded, kWatched, kFed };
Game current_game = Game::kPlayed;

// The page shows the game's state in its own text: the latest verdict, found
// from the score and failures as the last rest saw them; the file the game
// is kept in; the state as last handed to the page.
int32_t seen_score;
int32_t seen_failed;
std::string last_verdict;
std::string kept_name;
std::string handed_state;

// clang-format off
EM_JS(void, show_title, (const char *title), { document.title = UTF8ToString(title); });
EM_JS(void, show_message, (const char *text), { twinflipPage.message(UTF8ToString(text)); });
EM_JS(void, show_playing, (), { twinflipPage.playing(); });
EM_JS(void, show_game_over, (const char *name), { twinflipPage.gameOver(UTF8ToString(name)); });
EM_JS(void, print_to_page, (const char *text), { twinflipPage.output(UTF8ToString(text)); });
EM_JS(void, open_storage, (const char *folder), { twinflipPage.openStorage(UTF8ToString(folder)); });
EM_JS(int, storage_opened, (), { return twinflipPage.storageOpened(); });
EM_JS(void, save_storage, (), { twinflipPage.saveStorage(); });
EM_JS(void, show_code, (const char *code), { twinflipPage.showCode(UTF8ToString(code)); });
EM_JS(void, hand_state, (const char *json), { twinflipPage.state(UTF8ToString(json)); });
// The moments the game starts and ends a rest: what it did between two rests
// (a look, a frame's drawing and its presenting) is what the page's benchmark
// measures.
EM_JS(void, rest_begins, (), { twinflipPage.restBegins(); });
EM_JS(void, rest_ends, (), { twinflipPage.restEnds(); });
// clang-format on

// Text as a JSON string: quotes, backslashes and control characters escaped.
std::string json_text(const std::string &text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned int>(c));
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// The latest verdict in words, as the picture shows it: a rest after the
// score or the failures changed is the verdict's.
void note_verdict() {
    if (lives > seen_failed) {
        last_verdict = "Level " + std::to_string(shown_level()) + " failed: you lost 100";
    } else if (score > seen_score) {
        last_verdict = "Level " + std::to_string(shown_level()) + " finished: you got " +
                       std::to_string(score - seen_score) + " points";
    }
    seen_score = score;
    seen_failed = lives;
}

// Before every look of the game: hands the input of a fed game's next look
// to the page's input, the game's state to the page when it changed, and the
// closing screen's code to the page once it shows.
void before_look() {
    if (feeding) {
        const uint32_t next = looks_taken();
        while (fed_next < fed_replay.events.size() && fed_replay.events[fed_next].look <= next) {
            const ReplayEvent &event = fed_replay.events[fed_next++];
            switch (event.kind) {
                case ReplayEvent::kPointer: pass_pointer(event.x, event.y, 0, MOUSE_FLAG_MOVE); break;
                case ReplayEvent::kClick:
                    pass_pointer(mouse_x, mouse_y, 1, MOUSE_FLAG_LEFT_DOWN);
                    pass_pointer(mouse_x, mouse_y, 0, MOUSE_FLAG_LEFT_UP);
                    break;
                case ReplayEvent::kQuit:
                    page_escape(1);
                    page_escape(0);
                    break;
            }
        }
    }
    note_verdict();
    // The page mirrors the game's state in its own text, told of every change.
    const char *state = page_state();
    if (handed_state != state) {
        handed_state = state;
        hand_state(state);
    }
    // The code as soon as the closing screen shows it; the game's line in
    // the scores has just been written, so the storage is saved too.
    if (!code_shown && all_levels_played() && drawn_code()[0] != '\0') {
        code_shown = true;
        show_code(drawn_code());
        save_storage();
    }
}

// The game's Esc counter, as the library passes a key on to it; Esc also
// ends the rest the game is in.
void note_page_key(int scancode) {
    note_key_event(scancode);
    if (scancode == KEY_ESC) {
        leave_waiting = true;
    }
}

// The game ends at its next look, as when its window is closed; a rest the
// game is in ends at once.
void ask_to_leave() {
    request_quit();
    leave_waiting = true;
}

// A rest in steps of a frame at most, so that the player's leaving ends it
// within a frame (a verdict's rest lasts a second and a half), and a replay's
// speed changed during it counts for what is left of it.
void sleep_in_steps(unsigned int milliseconds) {
    unsigned int speed = game_speed;
    double left = milliseconds;
    while (!leave_waiting) {
        if (paused) {
            rest(kFramePause);
            continue;
        }
        if (game_speed != speed) {
            left = left * speed / game_speed;
            speed = game_speed;
        }
        const unsigned int step = static_cast<unsigned int>(std::min(left, static_cast<double>(kFramePause)));
        const double before = emscripten_get_now();
        rest(step);
        left -= emscripten_get_now() - before;
        if (left < 1) {
            return;
        }
    }
    // The browser still runs once before the game leaves.
    rest(0);
}

// The page's pause, every rest of the game: the page's work before the next
// look, then the wait. A rest that a fed game's quick clock makes nothing
// lets the browser run only every so often, so that the page still answers
// and shows frames.
void page_pause(unsigned int milliseconds) {
    rest_begins();
    before_look();
    const unsigned int asked = milliseconds / clock_divisor;
    if (asked > 0 || clock_divisor == 1 || ++rests_passed >= 16) {
        rests_passed = 0;
        sleep_in_steps(asked);
    }
    rest_ends();
}

// One game, played or shown from a replay, to its end: the title, the
// levels, the closing screen, until Esc or the page's leave control.
void run_game(Game game) {
    const bool watching = game == Game::kWatched;
    current_game = game;
    seen_score = 0;
    seen_failed = 0;
    last_verdict.clear();
    kept_name.clear();
    key[KEY_ESC] = 0;
    leave_waiting = false;
    paused = false;
    clock_divisor = 1;
    mouse_callback = note_mouse_event;
    keyboard_lowlevel_callback = note_page_key;

    std::string title = "twinflip";
    const std::time_t now = std::time(nullptr);
    uint32_t seed = static_cast<uint32_t>(now);
    if (watching) {
        shown_replay = asked_replay;
        seed = shown_replay.seed;
        use_game_speed(asked_speed);
        title = replay_title(asked_name, game_speed);
    } else if (game == Game::kFed) {
        // A game played as any other, its seed and start those of the game
        // whose presses come, at the clock's pace the test asked for.
        seed = fed_replay.seed;
        use_game_speed(std::min(fed_speed, kFastestSpeed));
        clock_divisor = std::max(1u, fed_speed / kFastestSpeed);
    } else if (game == Game::kSeeded) {
        seed = asked_seed;
        use_game_speed(1);
    } else {
        use_game_speed(1);
    }
    show_title(title.c_str());

    recording_name = replay_file_name(watching ? static_cast<std::time_t>(seed) : now);
    recording = std::fopen(kRecordingPath, "w");
    // A replay shown is a game already kept; a game dealt from a given seed
    // is kept under the time it started, as the desktop's --seed keeps it.
    const std::time_t started = game == Game::kSeeded ? now : static_cast<std::time_t>(seed);
    if (start_game({seed, watching ? &shown_replay : nullptr, recording, !watching, started}) != 0) {
        std::fclose(recording);
        recording = nullptr;
    }
    if (!watching) {
        save_storage();
    }
    game_over = false;
    code_shown = false;
    feeding = game == Game::kFed;
    fed_next = 0;
    before_look();
    show_playing();

    // The title's first five frames take no press, and the first game's
    // sounds are made meanwhile by a worker, which the page does not wait
    // for. The player's presses until the title takes one and the sounds
    // are there are held, not lost: the title goes on until then, and takes
    // them at once. A replay's presses come at their own looks: its title
    // waits for the sounds instead.
    const bool player_presses = game == Game::kPlayed || game == Game::kSeeded;
    page_hold_pointer(player_presses);
    // A game asked for from a competition's list begins at once: a press on
    // the title, in its middle, waits with the player's own for the title
    // to take it.
    if (game == Game::kSeeded) {
        page_pointer(kScreenWidth / 2, kScreenHeight / 2, 1, MOUSE_FLAG_MOVE | MOUSE_FLAG_LEFT_DOWN);
        page_pointer(kScreenWidth / 2, kScreenHeight / 2, 0, MOUSE_FLAG_LEFT_UP);
    }
    constexpr int kFramesTakingNoPress = 5;
    bool going = true;
    for (int frame = 0; frame < kFramesTakingNoPress && going; frame++) {
        going = run_frame();
        page_start_making_sounds();
    }
    while (going && !page_sounds_arrived() && !leave_waiting) {
        if (player_presses) {
            going = run_frame();
        } else {
            emscripten_sleep(kFramePause);
        }
    }
    load_samples();
    page_hold_pointer(false);
    while (going && run_frame()) {
    }

    page_silence();
    feeding = false;
    paused = false;
    end_game(recording);
    recording = nullptr;
    kept_name = kept_replay_name();
    save_storage();
    last_replay = page_file_text(kRecordingPath);
    game_over = true;
    hand_state(page_state());
    show_game_over(recording_name.c_str());
}

void print_output(const char *text) { print_to_page(text); }

// The browser's storage read into the data folder before the first game, or
// refused, which the page says; games are then kept for this visit only.
void open_data_folder() {
    mkdir(kDataHome, 0755);
    open_storage(kDataHome);
    while (!storage_opened()) {
        emscripten_sleep(10);
    }
    setenv("XDG_DATA_HOME", kDataHome, 1);
}

}  // namespace

bool page_between_games() { return game_over; }

void page_feed_game(const Replay &replay, unsigned int speed) {
    fed_replay = replay;
    fed_speed = std::clamp(speed, 1u, 1024u);
    feed_asked = true;
    if (!game_over) {
        ask_to_leave();
    }
}

void page_say(const std::string &text) { show_message(text.c_str()); }

void page_save_storage() { save_storage(); }

// The page asks for a new game once the last one has ended.
extern "C" EMSCRIPTEN_KEEPALIVE void page_new_game() {
    if (game_over) {
        new_game_asked = true;
    }
}

// A new game dealt from the seed (a competition's) in place of the clock's,
// recorded and kept as any game; the game on the screen ends first, as when
// its window is closed.
extern "C" EMSCRIPTEN_KEEPALIVE void page_play_seed(uint32_t seed) {
    asked_seed = seed;
    seeded_asked = true;
    if (!game_over) {
        request_quit();
    }
}

// A replay file loaded into the page: shown at the speed (1 to 16) in place
// of the game being played, or refused with the reason on the page and
// nothing else changed. True when it will be shown.
extern "C" EMSCRIPTEN_KEEPALIVE int page_watch(const char *name, const char *text, int length, int speed) {
    mkdir(kWatchedFolder, 0755);
    std::string bare = name;
    bare = bare.substr(bare.rfind('/') + 1);
    if (bare.empty() || bare == "." || bare == "..") {
        bare = "replay";
    }
    const std::string path = std::string(kWatchedFolder) + "/" + bare;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        show_message(("replay '" + bare + "' cannot be read: " + std::strerror(errno)).c_str());
        return 0;
    }
    std::fwrite(text, 1, static_cast<size_t>(length), file);
    std::fclose(file);
    Replay replay;
    std::string problem;
    const ReplayFile read = read_replay_file(path.c_str(), replay, problem);
    std::remove(path.c_str());
    if (read != ReplayFile::kRead) {
        show_message(("replay '" + bare + "' " + problem).c_str());
        return 0;
    }
    show_message("");
    asked_replay = replay;
    asked_name = bare;
    asked_speed = speed < 1 ? 1 : speed > static_cast<int>(kFastestSpeed) ? kFastestSpeed : speed;
    watch_asked = true;
    // The game on the screen ends as when its window is closed.
    if (!game_over) {
        ask_to_leave();
    }
    return 1;
}

// The page's files cannot be linked, which the game's history does once to
// make its scores file whole or not at all: here, where no other program
// shares the folder, a new file with the same bytes does as well.
extern "C" int link(const char *from, const char *to) {
    const std::string text = page_file_text(from);
    const int made = open(to, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (made < 0) {
        return -1;
    }
    const bool written = write(made, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    close(made);
    if (!written) {
        unlink(to);
        errno = error;
        return -1;
    }
    return 0;
}

// The replay of the game being played so far, or of the last one.
extern "C" EMSCRIPTEN_KEEPALIVE const char *page_replay_text() {
    static std::string text;
    if (recording != nullptr) {
        std::fflush(recording);
        text = page_file_text(kRecordingPath);
    } else {
        text = last_replay;
    }
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char *page_replay_name() { return recording_name.c_str(); }

// The competition code once the closing screen has shown it.
extern "C" EMSCRIPTEN_KEEPALIVE const char *page_code() { return all_levels_played() ? drawn_code() : ""; }

// The game's state as the page shows it and the test hook gives it, in JSON:
// the level, score, failures and moves left, the board's size, whether a game
// is in play, over, at its closing screen, a replay shown and at what speed,
// the latest verdict, the code, whether a replay shown is paused, and the
// file the game is kept in (from the moment it leaves its title).
extern "C" EMSCRIPTEN_KEEPALIVE const char *page_state() {
    static char text[512];
    const char *code = all_levels_played() ? drawn_code() : "";
    const std::string kept = game_over ? kept_name : current_game == Game::kWatched ? "" : kept_replay_name();
    std::snprintf(text, sizeof text,
                  "{\"level\":%d,\"score\":%d,\"failed\":%d,\"movesLeft\":%d,\"playing\":%s,\"over\":%s,"
                  "\"closing\":%s,\"size\":%d,\"watching\":%s,\"speed\":%u,\"paused\":%s,\"verdict\":\"%s\","
                  "\"code\":\"%s\",\"kept\":\"%s\"}",
                  static_cast<int>(shown_level()), static_cast<int>(score), static_cast<int>(lives),
                  static_cast<int>(movleft), playing != 0 ? "true" : "false", game_over ? "true" : "false",
                  all_levels_played() ? "true" : "false", static_cast<int>(NumCas),
                  current_game == Game::kWatched ? "true" : "false", game_speed, paused ? "true" : "false",
                  last_verdict.c_str(), code, kept.c_str());
    return text;
}

// The game's figures the page's script needs, in JSON: the picture's size,
// the fastest speed a replay is shown at, the largest replay the game reads.
extern "C" EMSCRIPTEN_KEEPALIVE const char *page_figures() {
    static char text[128];
    std::snprintf(text, sizeof text, "{\"width\":%d,\"height\":%d,\"fastestSpeed\":%u,\"largestReplay\":%ld}",
                  kScreenWidth, kScreenHeight, kFastestSpeed, kLargestReplay);
    return text;
}

// Whether a place in the picture lies on the play board, where the game
// holds no pointer: a finger's tap off it only moves the framed block.
extern "C" EMSCRIPTEN_KEEPALIVE int page_on_board(int x, int y) {
    return held_on_board(x) == x && held_on_board(y) == y ? 1 : 0;
}

// The games kept, as the page's "Games" panel lists them, in JSON: the
// scores list as `--scores` reads it (the number of finished games, the ten
// best and the latest, each with its replay and whether it is still kept),
// and every kept game's replay, oldest first, in the desktop's order.
extern "C" EMSCRIPTEN_KEEPALIVE const char *page_games() {
    static std::string text;
    ScoresList list;
    const bool read = read_scores_list(list);
    const auto row = [](const ScoresRow &game) {
        return "{\"rank\":" + std::to_string(game.rank) + ",\"finished\":" + json_text(game.finished) +
               ",\"score\":" + std::to_string(game.score) + ",\"failed\":" + std::to_string(game.failures) +
               ",\"code\":" + json_text(game.code) + ",\"replay\":" + json_text(game.replay) +
               ",\"kept\":" + (game.kept ? "true" : "false") + "}";
    };
    text = "{\"finished\":" + std::to_string(read ? list.finished_games : 0) + ",\"best\":[";
    for (size_t i = 0; i < list.best.size(); i++) {
        text += (i > 0 ? "," : "") + row(list.best[i]);
    }
    text +=
        "],\"latest\":" + (list.finished_games > 0 ? row(list.latest) : std::string("null")) + ",\"kept\":[";
    const std::vector<std::string> kept = kept_games_in_order();
    for (size_t i = 0; i < kept.size(); i++) {
        text += (i > 0 ? "," : "") + json_text(kept[i]);
    }
    text += "]}";
    return text.c_str();
}

// A replay being shown paused (1) or going on (0); nothing for a game played.
extern "C" EMSCRIPTEN_KEEPALIVE void page_pause_replay(int pause) {
    paused = pause != 0 && current_game == Game::kWatched && !game_over;
    // Told at once: a paused replay begins no rest, where the state is told.
    handed_state = page_state();
    hand_state(handed_state.c_str());
}

// Red blocks marked (1), so the two colours differ without colour, or not
// (0), from the next picture on; the page remembers the player's choice.
extern "C" EMSCRIPTEN_KEEPALIVE void page_show_marks(int shown) { show_marks(shown != 0); }

// The speed (1 to 16) of a replay being shown, changed at once.
extern "C" EMSCRIPTEN_KEEPALIVE void page_set_speed(int speed) {
    if (current_game == Game::kWatched && !game_over) {
        use_game_speed(static_cast<unsigned int>(std::clamp(speed, 1, static_cast<int>(kFastestSpeed))));
        show_title(replay_title(asked_name, game_speed).c_str());
    }
}

int main() {
    install_allegro(SYSTEM_NONE, &errno, std::atexit);
    set_color_depth(32);
    screen = create_bitmap(kScreenWidth, kScreenHeight);
    buffer = create_bitmap(kScreenWidth, kScreenHeight);
    if (screen == nullptr || buffer == nullptr) {
        show_message("twinflip: cannot create the 640 by 480 picture");
        return 1;
    }
    write_output = print_output;
    pause_ms = page_pause;
    open_data_folder();

    Game game = Game::kPlayed;
    for (;;) {
        run_game(game);
        while (!new_game_asked && !watch_asked && !feed_asked && !seeded_asked) {
            emscripten_sleep(kFramePause);
        }
        game = feed_asked     ? Game::kFed
               : watch_asked  ? Game::kWatched
               : seeded_asked ? Game::kSeeded
                              : Game::kPlayed;
        watch_asked = false;
        new_game_asked = false;
        feed_asked = false;
        seeded_asked = false;
    }
}
