// SPDX-License-Identifier: MIT
// history.cpp -- the player's data folder: every game's replay under games/,
// the newest kGamesKept of them kept, and scores.tsv, one line a finished
// game, appended and never rewritten.
#include "keeping/history.h"

#include "desktop/command_line.h"
#include "game/input.h"
#include "replay/replay_input.h"
#include "replay/replay_names.h"
#include "text/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The game being kept: its folder, its replay and the replay's file name,
// when it started and whether it has left its title. Until it has, the
// replay is written under a name of this process's that is no kept game's
// (waiting_name), and a game that ends on its title leaves nothing.
std::string folder;
FILE *kept_replay;
std::string replay_name;
std::time_t kept_started;
bool kept_begun;

std::string reason(int error) { return std::strerror(error); }

// A kept replay's name, "2026-12-15T20-31-07Z.replay" or with "-2" and so on
// before ".replay" for a later game of the same second: its order among
// them, oldest first, or -1 for a file that is none of ours.
int64_t replay_order(const std::string &name) {
    const std::string stamp = "0000-00-00T00-00-00Z";
    if (name.size() < stamp.size() + 7 || name.compare(name.size() - 7, 7, ".replay") != 0 ||
        !has_shape(name, stamp)) {
        return -1;
    }
    const std::string rest = name.substr(stamp.size(), name.size() - 7 - stamp.size());
    // The suffix: a plain number of at most four digits, from 1.
    uint32_t suffix = 1;
    if (!rest.empty() &&
        (rest[0] != '-' || read_plain_number(rest.substr(1), 9999, suffix) != PlainNumber::kRead ||
         suffix == 0)) {
        return -1;
    }
    std::string digits;
    for (char c : name.substr(0, stamp.size())) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    return std::stoll(digits) * 100000 + suffix;
}

// Our replays in a games/ folder, oldest first.
std::vector<std::string> replays_in_order(const std::string &games) {
    std::vector<std::pair<int64_t, std::string>> kept;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(games, error)) {
        const std::string name = entry.path().filename().string();
        const int64_t order = replay_order(name);
        if (order >= 0) {
            kept.emplace_back(order, name);
        }
    }
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> names;
    for (const auto &ordered : kept) {
        names.push_back(ordered.second);
    }
    return names;
}

// Removes the oldest of our replays until there is room for one more.
void make_room(const std::string &games) {
    const std::vector<std::string> kept = replays_in_order(games);
    std::error_code error;
    for (size_t i = 0; i + kGamesKept <= kept.size(); i++) {
        std::filesystem::remove(games + "/" + kept[i], error);
    }
}

// A new file for the replay, never one that is there already.
FILE *create_replay(const std::string &games, std::time_t started, std::string &name, int &error) {
    for (int suffix = 1; suffix < 1000; suffix++) {
        name = replay_file_name(started, suffix);
        FILE *file = create_new_file(games + "/" + name, error);
        if (file != nullptr || error != EEXIST) {
            return file;
        }
    }
    return nullptr;
}

// The replay of a game still on its title, in games/: no kept replay's
// name, and this process's own, so one left by an earlier process of the
// same number, which ended without a word, may be thrown away.
std::string waiting_name() { return ".title-" + std::to_string(getpid()) + ".waiting"; }

// scores.tsv with its format and column names, made whole or not at all, so
// that they are its first lines however many games end at once.
bool scores_file_ready(const std::string &scores, int &error) {
    if (access(scores.c_str(), F_OK) == 0) {
        return true;
    }
    const std::string draft = scores + "." + std::to_string(getpid()) + ".new";
    if (FILE *file = std::fopen(draft.c_str(), "w")) {
        std::fputs(kScoresFormatLine, file);
        std::fputs(kScoresColumns, file);
        std::fclose(file);
    }
    const bool linked = link(draft.c_str(), scores.c_str()) == 0 || errno == EEXIST;
    error = errno;
    unlink(draft.c_str());
    return linked;
}

// This game is not kept after all: said once, and nothing of it left behind.
void keep_nothing(const std::string &games, const std::string &why) {
    say("twinflip", "cannot keep this game in " + games + ": " + why + "; playing on without keeping it");
    reset_history();
}

}  // namespace

std::string data_folder(std::string &note) {
    note.clear();
    const char *data_home = std::getenv("XDG_DATA_HOME");
    if (data_home != nullptr && data_home[0] == '/') {
        return std::string(data_home) + "/twinflip";
    }
    if (data_home != nullptr) {
        note = data_home[0] == '\0'
                   ? "XDG_DATA_HOME is empty"
                   : "XDG_DATA_HOME ('" + std::string(data_home) + "') is not an absolute path";
    }
    const char *home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        return "";
    }
    return std::string(home) + "/.local/share/twinflip";
}

void reset_history() {
    folder.clear();
    kept_replay = nullptr;
    replay_name.clear();
    kept_started = 0;
    kept_begun = false;
}

void keep_this_game(uint32_t seed, std::time_t started) {
    kept_begun = false;
    std::string note;
    folder = data_folder(note);
    if (folder.empty()) {
        say("twinflip",
            "cannot keep this game: neither XDG_DATA_HOME nor HOME names a folder; playing on without "
            "keeping it");
        return;
    }
    if (!note.empty()) {
        say("twinflip", note + "; keeping games in " + folder);
    }
    const std::string games = folder + "/games";
    std::error_code made;
    std::filesystem::create_directories(games, made);
    if (made) {
        keep_nothing(games, made.message());
        return;
    }
    const std::string waiting = games + "/" + waiting_name();
    unlink(waiting.c_str());
    int error = 0;
    kept_replay = create_new_file(waiting, error);
    if (kept_replay == nullptr) {
        keep_nothing(games, reason(error));
        return;
    }
    if (!record_input(kept_replay, seed)) {
        const std::string why = reason(errno);
        std::fclose(kept_replay);
        unlink(waiting.c_str());
        keep_nothing(games, why);
        return;
    }
    kept_started = started;
}

void keep_begun_game() {
    if (kept_replay == nullptr || kept_begun) {
        return;
    }
    const std::string games = folder + "/games";
    const std::string waiting = games + "/" + waiting_name();
    make_room(games);
    // The name is taken by a new empty file, which the replay then replaces.
    int error = 0;
    FILE *taken = create_replay(games, kept_started, replay_name, error);
    if (taken != nullptr) {
        std::fclose(taken);
        if (std::rename(waiting.c_str(), (games + "/" + replay_name).c_str()) == 0) {
            kept_begun = true;
            return;
        }
        error = errno;
        unlink((games + "/" + replay_name).c_str());
    }
    finish_recording(kept_replay);
    unlink(waiting.c_str());
    keep_nothing(games, reason(error));
}

void keep_finished_game(int32_t score, const char *code, int32_t failures) {
    if (kept_replay == nullptr) {
        return;
    }
    const std::string scores = folder + "/scores.tsv";
    const std::string line = utc_stamp(std::time(nullptr)) + "\t" + std::to_string(score) + "\t" + code +
                             "\t" + std::to_string(failures) + "\t" + replay_name + "\n";
    int error = 0;
    if (!scores_file_ready(scores, error)) {
        say("twinflip", "cannot add this game to " + scores + ": " + reason(error));
        return;
    }
    // One write, so two games ending at once never mix their lines.
    const int descriptor = open(scores.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (descriptor < 0) {
        say("twinflip", "cannot add this game to " + scores + ": " + reason(errno));
        return;
    }
    const ssize_t written = write(descriptor, line.data(), line.size());
    error = errno;
    const bool closed = close(descriptor) == 0;
    if (written != static_cast<ssize_t>(line.size()) || !closed) {
        const std::string why = written < 0 ? reason(error) : written == 0 ? reason(ENOSPC) : reason(errno);
        say("twinflip", "cannot add this game to " + scores + ": " + why);
    }
}

void stop_keeping() {
    if (kept_replay == nullptr) {
        return;
    }
    if (!kept_begun) {
        // Never left its title: no game to keep.
        finish_recording(kept_replay);
        unlink((folder + "/games/" + waiting_name()).c_str());
        kept_replay = nullptr;
        return;
    }
    if (!finish_recording(kept_replay)) {
        say("twinflip", "the replay " + folder + "/games/" + replay_name + " could not be written whole");
    }
    kept_replay = nullptr;
}

std::string kept_replay_name() { return replay_name; }

bool is_kept_replay_name(const std::string &name) { return replay_order(name) >= 0; }

std::vector<std::string> kept_games_in_order() {
    std::string note;
    const std::string kept_in = data_folder(note);
    return kept_in.empty() ? std::vector<std::string>{} : replays_in_order(kept_in + "/games");
}
