// SPDX-License-Identifier: MIT
// page_main.cpp -- the page's entry point: what the desktop's main does
// without a window system or a command line. Plays a game, recording it,
// then offers a new one and the replay's download; shows a replay loaded
// into the page, at its speed, in place of a game.
#include <allegro.h>

#include "game/ending.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/level.h"
#include "game/replay.h"
#include "game/text.h"
#include "platform.h"
#include "render/frame_buffer.h"
#include "sound/sound.h"
#include "web/page.h"

#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <sys/stat.h>

// The game's Esc counter, where the game has one: the page passes Esc on to
// it as the library passes on a key. Weak, so the page builds on a game that
// only looks at key[] as well.
void note_key_event(int scancode) __attribute__((weak));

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

// The game's sounds have been made, once a visit.
bool sounds_made;

// clang-format off
EM_JS(void, show_title, (const char *title), { document.title = UTF8ToString(title); });
EM_JS(void, show_message, (const char *text), { twinflipPage.message(UTF8ToString(text)); });
EM_JS(void, show_playing, (), { twinflipPage.playing(); });
EM_JS(void, show_game_over, (const char *name), { twinflipPage.gameOver(UTF8ToString(name)); });
EM_JS(void, print_to_page, (const char *text), { twinflipPage.output(UTF8ToString(text)); });
// clang-format on

// The desktop names a game's replay by the moment it started, in UTC.
std::string replay_name_for(std::time_t started) {
    return utc_text(started, "%Y-%m-%dT%H-%M-%SZ") + ".replay";
}

// One game, played or shown from a replay, to its end: the title, the
// levels, the closing screen, until Esc or the page's leave control.
void run_game(bool watching) {
    reset_game();
    page_forget_keys();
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
        // Nobody should take a replay for a game being played.
        title = "twinflip: replay of " + asked_name;
        if (game_speed > 1) {
            title += " at " + std::to_string(game_speed) + " times speed";
        }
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
    game_over = false;
    show_playing();

    // The first title frame is shown before the sounds are made: it plays
    // none, and making them takes a moment the player sees the title in.
    bool going = true;
    if (!sounds_made) {
        going = run_frame();
        sounds_made = page_make_sounds();
    }
    load_samples();
    while (going && run_frame()) {
    }

    page_silence();
    if (recording != nullptr) {
        finish_recording(recording);
        recording = nullptr;
    }
    last_replay = page_file_text(kRecordingPath);
    game_over = true;
    show_game_over(recording_name.c_str());
}

void print_output(const char *text) { print_to_page(text); }

}  // namespace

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
        request_quit();
    }
    return 1;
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

// The game's state as the test hook gives it, in JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char *page_state() {
    static char text[256];
    std::snprintf(text, sizeof text,
                  "{\"level\":%d,\"score\":%d,\"failed\":%d,\"movesLeft\":%d,\"playing\":%s,\"over\":%s,"
                  "\"closing\":%s}",
                  static_cast<int>(nivel / 2), static_cast<int>(score), static_cast<int>(lives),
                  static_cast<int>(movleft), playing != 0 ? "true" : "false", game_over ? "true" : "false",
                  all_levels_played() ? "true" : "false");
    return text;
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

    bool watching = false;
    for (;;) {
        run_game(watching);
        while (!new_game_asked && !watch_asked) {
            emscripten_sleep(kFramePause);
        }
        watching = watch_asked;
        watch_asked = false;
        new_game_asked = false;
    }
}
