// SPDX-License-Identifier: MIT
// page_main.cpp -- the page's entry point: what the desktop's main does
// without a window system or a command line. Plays a game, recording it,
// then offers a new one and the replay's download; shows a replay loaded
// into the page, at its speed, in place of a game. Keeps every game played
// as the desktop does, in a folder the browser's storage holds across visits.
#include <allegro.h>

#include "board/board.h"
#include "game/competition_code.h"
#include "game/ending.h"
#include "game/frame.h"
#include "game/history.h"
#include "game/input.h"
#include "game/level.h"
#include "game/replay.h"
#include "game/replay_input.h"
#include "game/scores_report.h"
#include "game/text.h"
#include "platform.h"
#include "render/frame_buffer.h"
#include "sound/sound.h"
#include "web/held_presses.h"
#include "web/page.h"
#include "web/page_sound_worker.h"

#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The game's Esc counter, where the game has one: the page passes Esc on to
// it as the library passes on a key. Weak, so the page builds on a game that
// only looks at key[] as well.
void note_key_event(int scancode) __attribute__((weak));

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
// clang-format on

// The desktop names a game's replay by the moment it started, in UTC.
std::string replay_name_for(std::time_t started) {
    return utc_text(started, "%Y-%m-%dT%H-%M-%SZ") + ".replay";
}

// Nobody should take a replay for a game being played.
std::string replay_title() {
    std::string title = "twinflip: replay of " + asked_name;
    if (game_speed > 1) {
        title += " at " + std::to_string(game_speed) + " times speed";
    }
    return title;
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

// One game, played or shown from a replay, to its end: the title, the
// levels, the closing screen, until Esc or the page's leave control.
void run_game(Game game) {
    const bool watching = game == Game::kWatched;
    current_game = game;
    reset_game();
    seen_score = 0;
    seen_failed = 0;
    last_verdict.clear();
    kept_name.clear();
    page_forget_keys();
    page_clock_divisor = 1;
    mouse_callback = note_mouse_event;
    keyboard_lowlevel_callback = note_key_event;

    std::string title = "twinflip";
    const std::time_t now = std::time(nullptr);
    uint32_t seed = static_cast<uint32_t>(now);
    if (watching) {
        shown_replay = asked_replay;
        seed = shown_replay.seed;
        use_game_speed(asked_speed);
        replay_input(shown_replay);
        title = replay_title();
    } else if (game == Game::kFed) {
        // A game played as any other, its seed and start those of the game
        // whose presses come, at the clock's pace the test asked for.
        seed = fed_replay.seed;
        use_game_speed(std::min(fed_speed, kFastestSpeed));
        page_clock_divisor = std::max(1u, fed_speed / kFastestSpeed);
    } else if (game == Game::kSeeded) {
        seed = asked_seed;
        use_game_speed(1);
    } else {
        use_game_speed(1);
    }
    show_title(title.c_str());
    std::srand(seed);

    recording_name = replay_name_for(watching ? static_cast<std::time_t>(seed) : now);
    recording = std::fopen(kRecordingPath, "w");
    if (recording != nullptr && !record_input(recording, seed)) {
        std::fclose(recording);
        recording = nullptr;
    }
    // A replay shown is a game already kept; a game dealt from a given seed
    // is kept under the time it started, as the desktop's --seed keeps it.
    if (!watching) {
        keep_this_game(seed, game == Game::kSeeded ? now : static_cast<std::time_t>(seed));
        save_storage();
    }
    game_over = false;
    code_shown = false;
    feeding = game == Game::kFed;
    fed_next = 0;
    page_feed_look();
    show_playing();

    // The title's first five frames take no press, and the first game's
    // sounds are made meanwhile by a worker, which the page does not wait
    // for. The player's presses until the title takes one and the sounds
    // are there are held, not lost: the title goes on until then, and takes
    // them at once. A replay's presses come at their own looks: its title
    // waits for the sounds instead.
    const bool player_presses = game == Game::kPlayed || game == Game::kSeeded;
    page_hold_pointer(player_presses);
    constexpr int kFramesTakingNoPress = 5;
    bool going = true;
    for (int frame = 0; frame < kFramesTakingNoPress && going; frame++) {
        going = run_frame();
        page_start_making_sounds();
    }
    while (going && !page_sounds_arrived() && !page_leave_waiting()) {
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
    kept_name = kept_replay_name();
    stop_keeping();
    save_storage();
    if (recording != nullptr) {
        finish_recording(recording);
        recording = nullptr;
    }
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

void page_feed_look() {
    if (feeding) {
        const uint32_t next = looks_taken();
        while (fed_next < fed_replay.events.size() && fed_replay.events[fed_next].look <= next) {
            const ReplayEvent &event = fed_replay.events[fed_next++];
            switch (event.kind) {
                case ReplayEvent::kPointer: page_pointer(event.x, event.y, 0, MOUSE_FLAG_MOVE); break;
                case ReplayEvent::kClick:
                    page_pointer(mouse_x, mouse_y, 1, MOUSE_FLAG_LEFT_DOWN);
                    page_pointer(mouse_x, mouse_y, 0, MOUSE_FLAG_LEFT_UP);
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

std::string page_file_text(const char *path) {
    std::string text;
    FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        return text;
    }
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        text.append(chunk, got);
    }
    std::fclose(file);
    return text;
}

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
        page_ask_to_leave();
    }
    return 1;
}

// A test's whole game: a new game played with the replay's seed, the replay's
// pointer places, clicks and quit handed to the page's input one look at a
// time, each just before the look it belongs to, resting speed times less
// (1 to 1024: the game's speed up to 16, the page's clock beyond). False,
// and nothing changed, for a text that is no replay.
extern "C" EMSCRIPTEN_KEEPALIVE int page_feed(const char *text, int length, int speed) {
    Replay replay;
    std::string problem;
    if (!parse_replay(std::string(text, static_cast<size_t>(length)), replay, problem)) {
        show_message(("replay to feed " + problem).c_str());
        return 0;
    }
    fed_replay = replay;
    fed_speed = static_cast<unsigned int>(std::clamp(speed, 1, 1024));
    feed_asked = true;
    if (!game_over) {
        page_ask_to_leave();
    }
    return 1;
}

// `twinflip --scores` as the desktop prints it, from the same code, its
// standard output caught in a file of the page's memory.
extern "C" EMSCRIPTEN_KEEPALIVE const char *page_scores() {
    static std::string text;
    constexpr char kCaught[] = "/scores.txt";
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int caught = open(kCaught, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (saved < 0 || caught < 0) {
        text.clear();
        return text.c_str();
    }
    dup2(caught, STDOUT_FILENO);
    close(caught);
    // It closes standard output when done, as the desktop's command does.
    print_scores();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::clearerr(stdout);
    text = page_file_text(kCaught);
    std::remove(kCaught);
    return text.c_str();
}

// Between games, a test's quick way of filling the history: `count` games
// kept by the game's own code, started a second apart from `first`, each
// with only its replay's header; with `finished`, each also leaves a line in
// the scores, its score and failures made from its number. The count kept.
extern "C" EMSCRIPTEN_KEEPALIVE int page_keep_test_games(int count, int first, int finished) {
    if (!game_over) {
        return 0;
    }
    int kept = 0;
    for (int i = 0; i < count; i++) {
        const uint32_t started = static_cast<uint32_t>(first) + static_cast<uint32_t>(i);
        keep_this_game(started, static_cast<std::time_t>(started));
        keep_begun_game();
        if (kept_replay_name().empty()) {
            continue;
        }
        if (finished != 0) {
            const int32_t points = (i * 7919 + 13) % 40 * 1000 + i % 3;
            FillerDraws draws{};
            for (size_t d = 0; d < draws.size(); d++) {
                draws[d] = static_cast<int>((static_cast<size_t>(i) + d) % 10);
            }
            keep_finished_game(points, encode_competition_code(points, draws).c_str(), i % 151);
        }
        stop_keeping();
        reset_history();
        kept++;
    }
    save_storage();
    return kept;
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
// the latest verdict, the code, and the file an ended game is kept in.
extern "C" EMSCRIPTEN_KEEPALIVE const char *page_state() {
    static char text[512];
    const char *code = all_levels_played() ? drawn_code() : "";
    std::snprintf(text, sizeof text,
                  "{\"level\":%d,\"score\":%d,\"failed\":%d,\"movesLeft\":%d,\"playing\":%s,\"over\":%s,"
                  "\"closing\":%s,\"size\":%d,\"watching\":%s,\"speed\":%u,\"verdict\":\"%s\","
                  "\"code\":\"%s\",\"kept\":\"%s\"}",
                  static_cast<int>(shown_level()), static_cast<int>(score), static_cast<int>(lives),
                  static_cast<int>(movleft), playing != 0 ? "true" : "false", game_over ? "true" : "false",
                  all_levels_played() ? "true" : "false", static_cast<int>(NumCas),
                  current_game == Game::kWatched ? "true" : "false", game_speed, last_verdict.c_str(), code,
                  game_over ? kept_name.c_str() : "");
    return text;
}

// The speed (1 to 16) of a replay being shown, changed at once.
extern "C" EMSCRIPTEN_KEEPALIVE void page_set_speed(int speed) {
    if (current_game == Game::kWatched && !game_over) {
        use_game_speed(static_cast<unsigned int>(std::clamp(speed, 1, static_cast<int>(kFastestSpeed))));
        show_title(replay_title().c_str());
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
    pause_ms = rest;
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
