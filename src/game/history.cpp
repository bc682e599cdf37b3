// SPDX-License-Identifier: MIT
// history.cpp -- the player's data folder: every game's replay under games/,
// the newest kGamesKept of them kept, and scores.tsv, one line a finished
// game, appended and never rewritten; and the table of the best of them.
#include "game/history.h"

#include "command_line.h"
#include "game/competition_code.h"
#include "game/input.h"
#include "game/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Keeps one running game on disk and reads the list of finished ones back. keep_this_game picks
// the folder, prunes old replays, opens a new file and hands it to the recorder;
// keep_finished_game appends the score line; stop_keeping ends the recording. They share folder,
// kept_replay and replay_name, and a null kept_replay means that no game is being kept, so the
// score line has to be added before stop_keeping clears it. print_scores uses none of that state:
// it finds the folder again and checks each line of the list before ranking it.
constexpr char kScoresHeader[] = "finished\tscore\tcode\tfailed\treplay\n";

// The game being kept: its folder, its replay and the replay's file name.
std::string folder;
FILE *kept_replay;
// Outlives kept_replay: stop_keeping leaves it set, so the name can still be asked for once the
// file is closed.
std::string replay_name;

void say(const std::string &line) { std::fprintf(stderr, "twinflip: %s\n", line.c_str()); }

// Takes the error as a value so that a caller can save errno before a later call changes it.
std::string reason(int error) { return std::strerror(error); }

// A range running past the end is false rather than read. An empty range is true, so callers that
// need at least one digit test for that themselves.
bool all_digits(const std::string &text, size_t from, size_t count) {
    if (from + count > text.size()) {
        return false;
    }
    for (size_t i = from; i < from + count; i++) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// Whether the text begins as the shape does, a digit for each '0' of it and
// its other characters as they stand: "0000-00-00" for a date.
bool has_shape(const std::string &text, const std::string &shape) {
    if (text.size() < shape.size()) {
        return false;
    }
    for (size_t i = 0; i < shape.size(); i++) {
        // A '0' in the shape matches any digit, so a shape cannot ask for a literal zero. Text
        // after the shape is ignored; a caller that wants an exact fit compares the lengths too.
        if (shape[i] == '0' ? !all_digits(text, i, 1) : text[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

// A kept replay's name, "2026-12-15T20-31-07Z.replay" or with "-2" and so on
// before ".replay" for a later game of the same second: its order among
// them, oldest first, or -1 for a file that is none of ours.
int64_t replay_order(const std::string &name) {
    const std::string stamp = "0000-00-00T00-00-00Z";
    // ".replay" is 7 characters. The length is tested first, so name.size() - 7 cannot wrap below
    // zero.
    if (name.size() < stamp.size() + 7 || name.compare(name.size() - 7, 7, ".replay") != 0 ||
        !has_shape(name, stamp)) {
        return -1;
    }
    const std::string rest = name.substr(stamp.size(), name.size() - 7 - stamp.size());
    int64_t suffix = 1;
    if (!rest.empty()) {
        if (rest[0] != '-' || rest.size() > 5 || !all_digits(rest, 1, rest.size() - 1) || rest[1] == '0') {
            return -1;
        }
        suffix = std::stoll(rest.substr(1));
    }
    std::string digits;
    for (char c : name.substr(0, stamp.size())) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    // The stamp's digits lead and the suffix fills the last five places, so time decides first and
    // the suffix only within one second. "2026-12-15T20-31-07Z-2.replay" gives 20261215203107 *
    // 100000 + 2 = 2026121520310700002, just after the plain name, which counts as suffix 1.
    return std::stoll(digits) * 100000 + suffix;
}

// Removes the oldest of our replays until there is room for one more.
void make_room(const std::string &games) {
    std::vector<std::pair<int64_t, std::string>> kept;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(games, error)) {
        const std::string name = entry.path().filename().string();
        const int64_t order = replay_order(name);
        // Files that are not named like our replays never enter the list, so they are neither
        // counted nor removed.
        if (order >= 0) {
            kept.emplace_back(order, name);
        }
    }
    std::sort(kept.begin(), kept.end());
    // Leaves at most kGamesKept - 1, if the removals succeed: with 100 kept only i = 0 passes (0 +
    // 100 <= 100) and one goes, with 99 none. Adding on the left avoids the unsigned wrap that
    // kept.size() - kGamesKept would give for a short list.
    for (size_t i = 0; i + kGamesKept <= kept.size(); i++) {
        std::filesystem::remove(games + "/" + kept[i].second, error);
    }
}

// A new file for the replay, never one that is there already.
FILE *create_replay(const std::string &games, std::time_t started, std::string &name, int &error) {
    const std::string stamp = utc_text(started, "%Y-%m-%dT%H-%M-%SZ");
    for (int suffix = 1; suffix < 1000; suffix++) {
        name = stamp + (suffix == 1 ? "" : "-" + std::to_string(suffix)) + ".replay";
        // O_EXCL makes the test for an existing file and its creation one step, so two games
        // started in the same second cannot take the same name.
        const int descriptor =
            open((games + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor >= 0) {
            FILE *file = fdopen(descriptor, "w");
            if (file == nullptr) {
                error = errno;
                close(descriptor);
            }
            return file;
        }
        error = errno;
        // Only a taken name is worth another suffix; any other error ends the search and is handed
        // to the caller.
        if (error != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

// scores.tsv with its header, made whole or not at all, so that the header
// is its first line however many games end at once.
bool scores_file_ready(const std::string &scores, int &error) {
    if (access(scores.c_str(), F_OK) == 0) {
        return true;
    }
    const std::string draft = scores + "." + std::to_string(getpid()) + ".new";
    // The temporary stream closes at the end of this statement, so the draft is written out before
    // it is linked into place.
    std::ofstream(draft) << kScoresHeader;
    // link never replaces an existing file. EEXIST means another game put its scores.tsv there
    // first, which serves as well.
    const bool linked = link(draft.c_str(), scores.c_str()) == 0 || errno == EEXIST;
    // Saved before unlink can change errno; it means something only when the result is false.
    error = errno;
    unlink(draft.c_str());
    return linked;
}

// This game is not kept after all: said once, and nothing of it left behind.
void keep_nothing(const std::string &games, const std::string &why) {
    say("cannot keep this game in " + games + ": " + why + "; playing on without keeping it");
    reset_history();
}

}  // namespace

std::string data_folder(std::string &note) {
    note.clear();
    const char *data_home = std::getenv("XDG_DATA_HOME");
    // Only an absolute path is taken, since a relative one would depend on the directory the game
    // was started from.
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

// Lets go of the replay without closing it, so an open one must be finished or closed first.
void reset_history() {
    folder.clear();
    kept_replay = nullptr;
    replay_name.clear();
}

// Expects that no replay is open, because kept_replay is overwritten without being closed. Each
// step that fails says why and returns, leaving play untouched.
void keep_this_game(uint32_t seed, std::time_t started) {
    std::string note;
    folder = data_folder(note);
    if (folder.empty()) {
        say("cannot keep this game: neither XDG_DATA_HOME nor HOME names a folder; playing on without "
            "keeping it");
        return;
    }
    if (!note.empty()) {
        say(note + "; keeping games in " + folder);
    }
    const std::string games = folder + "/games";
    std::error_code made;
    std::filesystem::create_directories(games, made);
    if (made) {
        keep_nothing(games, made.message());
        return;
    }
    // Done before the new file exists, so the new replay is never among those counted or removed.
    make_room(games);
    int error = 0;
    kept_replay = create_replay(games, started, replay_name, error);
    if (kept_replay == nullptr) {
        keep_nothing(games, reason(error));
        return;
    }
    if (!record_input(kept_replay, seed)) {
        // errno is read first, because fclose and unlink may change it.
        const std::string why = reason(errno);
        std::fclose(kept_replay);
        unlink((games + "/" + replay_name).c_str());
        keep_nothing(games, why);
    }
}

void keep_finished_game(int32_t score, const char *code, int32_t failures) {
    if (kept_replay == nullptr) {
        return;
    }
    const std::string scores = folder + "/scores.tsv";
    // The time here is when the game finished, while the replay's name carries when it started.
    // The fields follow the order of kScoresHeader, and read_finished_game expects these five.
    const std::string line = utc_stamp(std::time(nullptr)) + "\t" + std::to_string(score) + "\t" + code +
                             "\t" + std::to_string(failures) + "\t" + replay_name + "\n";
    int error = 0;
    if (!scores_file_ready(scores, error)) {
        say("cannot add this game to " + scores + ": " + reason(error));
        return;
    }
    // One write, so two games ending at once never mix their lines.
    const int descriptor = open(scores.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (descriptor < 0) {
        say("cannot add this game to " + scores + ": " + reason(errno));
        return;
    }
    const ssize_t written = write(descriptor, line.data(), line.size());
    error = errno;
    // close can report a write error that write itself did not, so its result counts as well.
    const bool closed = close(descriptor) == 0;
    if (written != static_cast<ssize_t>(line.size()) || !closed) {
        const std::string why = written < 0 ? reason(error) : written == 0 ? reason(ENOSPC) : reason(errno);
        say("cannot add this game to " + scores + ": " + why);
    }
}

void stop_keeping() {
    if (kept_replay == nullptr) {
        return;
    }
    if (!finish_recording(kept_replay)) {
        say("the replay " + folder + "/games/" + replay_name + " could not be written whole");
    }
    // Makes a second call do nothing.
    kept_replay = nullptr;
}

std::string kept_replay_name() { return replay_name; }

namespace {

// A line of scores.tsv as the game writes it.
struct FinishedGame {
    std::string finished;  // "2026-12-15T20:31:07Z"
    int32_t score;
    std::string code;
    int32_t failures;
    std::string replay;
    size_t line;  // its place in the file, for the latest of one second
};

bool read_finished_game(const std::string &line, FinishedGame &game) {
    const std::vector<std::string> fields = split_at(line, '\t');
    if (fields.size() != 5) {
        return false;
    }
    const std::string &when = fields[0];
    const std::string shape = "0000-00-00T00:00:00Z";
    if (when.size() != shape.size() || !has_shape(when, shape)) {
        return false;
    }
    // The limits on length keep std::stoi within range, at most 999999 and 999, and digits alone
    // rule out a sign. They must come before the conversion, which throws on text that is not a
    // number.
    if (!all_digits(fields[1], 0, fields[1].size()) || fields[1].empty() || fields[1].size() > 6 ||
        !all_digits(fields[3], 0, fields[3].size()) || fields[3].empty() || fields[3].size() > 3) {
        return false;
    }
    const DecodedCode decoded = decode_competition_code(fields[2]);
    // The line number is left 0 here and filled in by print_scores. The game is set even when the
    // result is false, so callers use it only on true.
    game = {when, std::stoi(fields[1]), fields[2], std::stoi(fields[3]), fields[4], 0};
    // The code carries the score: a line whose two disagree is no game's.
    return decoded.valid && decoded.score == game.score && game.failures <= 150 &&
           replay_order(fields[4]) >= 0;
}

std::string row(int rank, const FinishedGame &game, const std::string &games) {
    const std::string path = games + "/" + game.replay;
    const bool there = access(path.c_str(), F_OK) == 0;
    char text[96];
    // Cuts "2026-12-15T20:31:07Z" into "2026-12-15" and "20:31:07"; these offsets hold because
    // read_finished_game has checked the shape. The path is added outside the buffer, so a long
    // folder name is not cut short.
    std::snprintf(text, sizeof text, "%4d  %s %s  %6d  %6d  %s  ", rank, game.finished.substr(0, 10).c_str(),
                  game.finished.substr(11, 8).c_str(), static_cast<int>(game.score),
                  static_cast<int>(game.failures), game.code.c_str());
    return text + (there ? path : game.replay + " (no longer kept)") + "\n";
}

}  // namespace

int print_scores() {
    std::string note;
    const std::string kept_in = data_folder(note);
    if (!note.empty()) {
        say(note + "; reading scores from " + kept_in);
    }
    if (kept_in.empty()) {
        say("cannot find the scores: neither XDG_DATA_HOME nor HOME names a folder");
        return kUsageStatus;
    }
    const std::string scores = kept_in + "/scores.tsv";
    std::vector<FinishedGame> games;
    int skipped = 0;
    // When the file cannot be opened the loop below reads nothing, and the result is the same as
    // for an empty list.
    std::ifstream in(scores);
    std::string line;
    for (size_t number = 1; std::getline(in, line); number++) {
        FinishedGame game{};
        if (number == 1 && line + "\n" == kScoresHeader) {
            continue;
        }
        if (read_finished_game(line, game)) {
            game.line = number;
            games.push_back(game);
        } else {
            skipped++;
        }
    }
    if (games.empty()) {
        std::printf("No finished game yet: a game is listed here once it reaches its closing screen.\n");
    } else {
        std::vector<FinishedGame> ranked = games;
        // Highest score first, and on equal scores the earlier game ranks higher. The stamps have
        // a fixed width with the largest unit first, so comparing them as text compares the times.
        std::stable_sort(ranked.begin(), ranked.end(), [](const FinishedGame &a, const FinishedGame &b) {
            return a.score != b.score ? a.score > b.score : a.finished < b.finished;
        });
        // Within one second the later line wins, as lines are only ever appended. The list is not
        // empty here, so max_element has something to point at.
        const FinishedGame latest =
            *std::max_element(games.begin(), games.end(), [](const FinishedGame &a, const FinishedGame &b) {
                return a.finished != b.finished ? a.finished < b.finished : a.line < b.line;
            });
        const std::string header = "rank  finished (UTC)        score  failed  code          replay\n";
        std::printf("The best of %zu finished games, from %s:\n%s", games.size(), scores.c_str(),
                    header.c_str());
        const std::string folder_of_games = kept_in + "/games";
        for (size_t i = 0; i < ranked.size() && i < 10; i++) {
            std::fputs(row(static_cast<int>(i) + 1, ranked[i], folder_of_games).c_str(), stdout);
        }
        // Looks the latest game up by its line number, which no two games share, to show its true
        // rank even outside the table: the latest of 12 games may print as rank 11.
        for (size_t i = 0; i < ranked.size(); i++) {
            if (ranked[i].line == latest.line) {
                std::printf("\nThe latest:\n%s%s", header.c_str(),
                            row(static_cast<int>(i) + 1, ranked[i], folder_of_games).c_str());
            }
        }
    }
    if (skipped > 0) {
        say("skipped " + std::to_string(skipped) + (skipped == 1 ? " line" : " lines") + " of " + scores +
            " that " + (skipped == 1 ? "is" : "are") + " not a finished game's");
    }
    // Skipped lines do not change the status; only output that could not be written does.
    return standard_output_written("twinflip") ? 0 : kUsageStatus;
}
