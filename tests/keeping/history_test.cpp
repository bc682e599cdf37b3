// SPDX-License-Identifier: MIT
// The games kept in the player's data folder: a replay for every game, the
// newest hundred of them, a line in scores.tsv for every finished one,
// written whole even when two games end at once; keeping that fails says so
// once and never stops the game nor touches what was kept before; and
// twinflip --scores reading the list back, from the files kept in
// tests/scores as well.
#include "keeping/history.h"
#include "game/competition_code.h"
#include "game/ending.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/level.h"
#include "replay/replay.h"
#include "replay/replay_check.h"
#include "sound/sound.h"
#include "support/headless.h"
#include "support/player.h"
#include "support/program.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> names_in(const std::string &folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// 2026-12-15T20:31:07Z, and the seconds after it.
constexpr std::time_t kStarted = 1797366667;

// A home and a data folder of the test's own, in the environment for as
// long as the test runs; the game played headless, drawn into one pixel.
class History : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        draw_into_one_pixel();
        char pattern[] = "/tmp/twinflip-history-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ + "/home");
        remember("HOME");
        remember("XDG_DATA_HOME");
        setenv("HOME", (root_ + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    }
    void TearDown() override {
        stop_keeping();
        for (const auto &[name, value] : saved_) {
            if (value.has_value()) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        std::error_code error;
        fs::remove_all(root_, error);
        HeadlessGame::TearDown();
    }

    void remember(const char *name) {
        const char *value = std::getenv(name);
        saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }

    std::string folder() const { return root_ + "/data/twinflip"; }
    std::string games() const { return folder() + "/games"; }
    std::string scores() const { return folder() + "/scores.tsv"; }

    // A game as main starts it, kept from `started` on, then played: every
    // level solved to the closing screen and Esc there, or left with Esc in
    // level `leave_at`. What it said on standard error, line by line.
    std::vector<std::string> play_kept_game(std::time_t started, int leave_at = -1) {
        start_new_game();
        ::testing::internal::CaptureStderr();
        const uint32_t seed = static_cast<uint32_t>(started);
        std::srand(seed);
        keep_this_game(seed, started);
        load_samples();
        play_solving_every_level(leave_at);
        stop_keeping();
        return lines_of(::testing::internal::GetCapturedStderr());
    }

    std::string root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(History, AFinishedGameLeavesItsReplayAndOneLineOfScore) {
    EXPECT_EQ(play_kept_game(kStarted), std::vector<std::string>{});
    ASSERT_TRUE(all_levels_played());
    const std::string code = drawn_code();
    ASSERT_EQ(names_in(games()), std::vector<std::string>{"2026-12-15T20-31-07Z.replay"});
    const std::string text = file_text(scores());
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "twinflip-scores 1");
    EXPECT_EQ(lines[1], "finished\tscore\tcode\tfailed\treplay");
    const std::string tail = "\t" + std::to_string(score) + "\t" + code + "\t0\t2026-12-15T20-31-07Z.replay";
    ASSERT_GT(lines[2].size(), tail.size());
    EXPECT_EQ(lines[2].substr(lines[2].size() - tail.size()), tail) << lines[2];
    EXPECT_EQ(lines[2].size(), tail.size() + 20) << "an ISO 8601 time in UTC first: " << lines[2];
    // Each line ends in a newline, the game's own too, so the next game's
    // line is a line of its own.
    EXPECT_EQ(text, lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");

    // The kept replay is the game, to the code the closing screen drew.
    const std::string replay = games() + "/2026-12-15T20-31-07Z.replay";
    const ProgramRun verified = run_program(TWINFLIP_CODE_TOOL, {"--replay", replay, code});
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_NE(verified.out.find("score: " + std::to_string(score) + "\ncode: " + code + "\n"),
              std::string::npos)
        << verified.out;
}

TEST_F(History, AGameLeftWithEscLeavesItsReplayAndNoScore) {
    EXPECT_EQ(play_kept_game(kStarted, 3), std::vector<std::string>{});
    ASSERT_FALSE(all_levels_played());
    ASSERT_EQ(names_in(games()).size(), 1u);
    EXPECT_FALSE(fs::exists(scores()));
    Replay replay;
    std::string problem;
    ASSERT_EQ(read_replay_file((games() + "/" + names_in(games()).front()).c_str(), replay, problem),
              ReplayFile::kRead)
        << problem;
    ReplayCheck check;
    ASSERT_TRUE(check_replay(replay, check));
    EXPECT_EQ(check.levels_played, 3);
    EXPECT_TRUE(check.kept_pace);
}

// Kept by their start times: a second game in the same second gets its own
// name; the hundred and first game pushes out the oldest; files that are not
// kept games stay.
TEST_F(History, TheNewestHundredGamesAreKept) {
    fs::create_directories(games());
    std::ofstream(games() + "/notes.txt") << "mine\n";
    for (int game = 0; game < 101; game++) {
        // Two games in the first second, then one a minute.
        keep_this_game(1, game == 0 ? kStarted : kStarted + 60 * (game - 1));
        keep_begun_game();
        stop_keeping();
    }
    std::vector<std::string> names = names_in(games());
    EXPECT_EQ(names.size(), 101u);  // a hundred games and the notes
    EXPECT_TRUE(std::find(names.begin(), names.end(), "notes.txt") != names.end());
    // The first game of that second has gone; the second, which took a suffix, stays.
    EXPECT_TRUE(std::find(names.begin(), names.end(), "2026-12-15T20-31-07Z.replay") == names.end());
    EXPECT_TRUE(std::find(names.begin(), names.end(), "2026-12-15T20-31-07Z-2.replay") != names.end());
    EXPECT_TRUE(std::find(names.begin(), names.end(), "2026-12-15T22-10-07Z.replay") != names.end());
    keep_this_game(1, kStarted + 60 * 100);
    keep_begun_game();
    names = names_in(games());
    EXPECT_TRUE(std::find(names.begin(), names.end(), "2026-12-15T20-31-07Z-2.replay") == names.end());
    EXPECT_EQ(names.size(), 101u);
}

// The kept games as the page lists them, oldest first in the order the
// history keeps them: a later game of one second after an earlier one,
// which a plain sort of the names would put first ('-' before '.').
TEST_F(History, KeptGamesAreListedInTheOrderTheyBegan) {
    fs::create_directories(games());
    std::ofstream(games() + "/notes.txt") << "mine\n";
    for (const std::time_t started : {kStarted + 60, kStarted, kStarted, kStarted + 1}) {
        keep_this_game(1, started);
        keep_begun_game();
        stop_keeping();
    }
    EXPECT_EQ(kept_games_in_order(),
              (std::vector<std::string>{"2026-12-15T20-31-07Z.replay", "2026-12-15T20-31-07Z-2.replay",
                                        "2026-12-15T20-31-08Z.replay", "2026-12-15T20-32-07Z.replay"}));
}

// A game that never left its title is no game: left with Esc there, nothing
// of it stays, and the oldest of a full history is not pushed out for it.
TEST_F(History, AGameThatNeverLeftItsTitleIsNotKept) {
    for (int game = 0; game < kGamesKept; game++) {
        keep_this_game(1, kStarted + 60 * game);
        keep_begun_game();
        stop_keeping();
    }
    const std::vector<std::string> full = names_in(games());
    ASSERT_EQ(full.size(), static_cast<size_t>(kGamesKept));

    start_new_game();
    ::testing::internal::CaptureStderr();
    keep_this_game(7, kStarted + 60 * kGamesKept);
    load_samples();
    ASSERT_TRUE(run_frames(20));
    // On the title, its replay is being written, under no kept game's name.
    EXPECT_EQ(names_in(games()).size(), full.size() + 1);
    hold_esc(true);
    EXPECT_FALSE(run_frames(1));
    stop_keeping();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(playing, 0);
    EXPECT_EQ(names_in(games()), full);
    EXPECT_FALSE(fs::exists(scores()));

    // A game that began, after one left on its title, is kept as ever.
    hold_esc(false);
    play_kept_game(kStarted + 60 * (kGamesKept + 1), 1);
    std::vector<std::string> names = names_in(games());
    ASSERT_EQ(names.size(), full.size());
    EXPECT_EQ(names.back(), "2026-12-15T22-12-07Z.replay");
    EXPECT_EQ(names.front(), full[1]);
}

// Keeping that cannot be done: the game plays to its end all the same, says
// so in one line, and what was kept before is left as it was.
struct FaultCase {
    const char *name;
    std::function<void(const std::string &root)> arrange;  // the data folder's state, or the environment's
    const char *said;                                      // a part of the one line on standard error
    bool replay_kept;                                      // the game's replay is kept all the same
    bool not_as_root = false;                              // a fault only a user other than root meets
};
void PrintTo(const FaultCase &c, std::ostream *out) { *out << c.name; }

class KeepingFault : public History, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Root writes into any folder, read-only or not: run as root, the game
    // is played in a child process as the user nobody, as a player would be.
    // What it said, and a last line saying whether it reached its end.
    std::vector<std::string> play_kept_game_as_nobody() {
        for (const auto &entry : fs::recursive_directory_iterator(root_)) {
            if (entry.is_directory() && entry.path() != games()) {
                fs::permissions(entry.path(), fs::perms::others_read | fs::perms::others_exec,
                                fs::perm_options::add);
            }
        }
        fs::permissions(root_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            const uid_t nobody = 65534;
            if (setgid(nobody) != 0 || setuid(nobody) != 0) {
                _exit(3);
            }
            std::string told;
            for (const std::string &line : play_kept_game(kStarted)) {
                told += line + "\n";
            }
            told += all_levels_played() ? "reached its end\n" : "stopped short\n";
            _exit(write(ends[1], told.data(), told.size()) == static_cast<ssize_t>(told.size()) ? 0 : 4);
        }
        close(ends[1]);
        std::string told;
        char chunk[256];
        for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) {
            told.append(chunk, static_cast<size_t>(got));
        }
        close(ends[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the child as nobody failed: " << status;
        std::vector<std::string> said = lines_of(told);
        EXPECT_FALSE(said.empty());
        if (!said.empty()) {
            EXPECT_EQ(said.back(), "reached its end");
            said.pop_back();
        }
        return said;
    }
};

const char kOldScores[] =
    "finished\tscore\tcode\tfailed\treplay\n2026-12-01T10:00:00Z\t1003\tcqAL2HPa8vZW\t149\told.replay\n";

TEST_P(KeepingFault, SaysSoOnceAndTheGamePlaysToItsEnd) {
    fs::create_directories(games());
    std::ofstream(games() + "/2026-12-01T09-00-00Z.replay") << "an old game\n";
    std::ofstream(scores()) << kOldScores;
    GetParam().arrange(root_);
    const bool as_nobody = geteuid() == 0 && GetParam().not_as_root;
    const std::vector<std::string> said = as_nobody ? play_kept_game_as_nobody() : play_kept_game(kStarted);
    EXPECT_TRUE(as_nobody || all_levels_played());
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_EQ(said[0].rfind("twinflip: ", 0), 0u) << said[0];
    EXPECT_NE(said[0].find(GetParam().said), std::string::npos) << said[0];
    if (fs::is_directory(games())) {
        EXPECT_EQ(file_text(games() + "/2026-12-01T09-00-00Z.replay"), "an old game\n");
    }
    if (fs::is_regular_file(scores())) {
        EXPECT_EQ(file_text(scores()).rfind(kOldScores, 0), 0u);
    }
    const std::string kept = games() + "/2026-12-15T20-31-07Z.replay";
    EXPECT_EQ(fs::exists(kept) ||
                  fs::exists(root_ + "/home/.local/share/twinflip/games/2026-12-15T20-31-07Z.replay"),
              GetParam().replay_kept);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, KeepingFault,
    ::testing::Values(
        FaultCase{"a_read_only_folder",
                  [](const std::string &root) {
                      fs::permissions(root + "/data/twinflip/games",
                                      fs::perms::owner_read | fs::perms::owner_exec);
                  },
                  "cannot keep this game in", false, true},
        FaultCase{"a_folder_nobody_may_make", [](const std::string &) { setenv("XDG_DATA_HOME", "/sys", 1); },
                  "cannot keep this game in /sys/twinflip/games", false},
        FaultCase{"a_file_where_the_folder_should_be",
                  [](const std::string &root) {
                      fs::remove_all(root + "/data/twinflip");
                      std::ofstream(root + "/data/twinflip") << "not a folder\n";
                  },
                  "Not a directory", false},
        FaultCase{"a_file_where_the_games_should_be",
                  [](const std::string &root) {
                      fs::remove_all(root + "/data/twinflip/games");
                      std::ofstream(root + "/data/twinflip/games") << "not a folder\n";
                  },
                  "cannot keep this game in", false},
        FaultCase{"a_relative_data_home", [](const std::string &) { setenv("XDG_DATA_HOME", "data", 1); },
                  "XDG_DATA_HOME ('data') is not an absolute path; keeping games in", true},
        FaultCase{"an_empty_data_home", [](const std::string &) { setenv("XDG_DATA_HOME", "", 1); },
                  "XDG_DATA_HOME is empty; keeping games in", true},
        FaultCase{"scores_on_a_full_device",
                  [](const std::string &root) {
                      fs::remove(root + "/data/twinflip/scores.tsv");
                      fs::create_symlink("/dev/full", root + "/data/twinflip/scores.tsv");
                  },
                  "cannot add this game to", true},
        FaultCase{"a_folder_where_the_scores_should_be",
                  [](const std::string &root) {
                      fs::remove(root + "/data/twinflip/scores.tsv");
                      fs::create_directories(root + "/data/twinflip/scores.tsv");
                  },
                  "cannot add this game to", true}),
    [](const auto &test) { return std::string(test.param.name); });

// Two games ending at once, in two processes, many times over: every line
// of scores.tsv whole, its format and column names once and first.
TEST_F(History, GamesEndingAtOnceLeaveWholeLines) {
    constexpr int kEndings = 300;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t children[2];
    for (int child = 0; child < 2; child++) {
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            close(go[1]);
            keep_this_game(1, kStarted + child);
            keep_begun_game();
            char ready;
            const bool started = read(go[0], &ready, 1) == 0;  // both start when the pipe closes
            for (int ending = 0; ending < kEndings && started; ending++) {
                keep_finished_game(1003 + child, child == 0 ? "cqAL2HPa8vZW" : "cqAL2HPaRvZW", ending % 151);
            }
            stop_keeping();
            _exit(0);
        }
    }
    close(go[0]);
    close(go[1]);
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<std::string> lines = lines_of(file_text(scores()));
    ASSERT_EQ(lines.size(), 2u + 2 * kEndings);
    EXPECT_EQ(lines[0], "twinflip-scores 1");
    EXPECT_EQ(lines[1], "finished\tscore\tcode\tfailed\treplay");
    for (size_t i = 2; i < lines.size(); i++) {
        const bool first = lines[i].find("\t1003\tcqAL2HPa8vZW\t") == 20 &&
                           lines[i].find("\t2026-12-15T20-31-07Z.replay") != std::string::npos;
        const bool second = lines[i].find("\t1004\tcqAL2HPaRvZW\t") == 20 &&
                            lines[i].find("\t2026-12-15T20-31-08Z.replay") != std::string::npos;
        ASSERT_TRUE(first || second) << "line " << i + 1 << ": " << lines[i];
    }
}

// twinflip --scores on a table of scores.tsv files: its standard output, or
// a part of it, and its standard error.
struct ScoresCase {
    const char *name;
    std::optional<std::string> file;     // scores.tsv, if there is one
    std::vector<std::string> out_parts;  // these, in this order, in the output
    std::string err_has;                 // nothing when empty
};
void PrintTo(const ScoresCase &c, std::ostream *out) { *out << c.name; }

class ScoresTable : public History, public ::testing::WithParamInterface<ScoresCase> {};

TEST_P(ScoresTable, ListsTheBestAndTheLatest) {
    if (GetParam().file.has_value()) {
        fs::create_directories(games());
        std::ofstream(scores()) << *GetParam().file;
        std::ofstream(games() + "/2026-12-15T20-31-07Z.replay") << "kept\n";
    }
    const ProgramRun run = run_program(TWINFLIP_GAME, {"--scores"}, {"XDG_DATA_HOME=" + root_ + "/data"});
    EXPECT_EQ(run.status, 0) << run.err;
    size_t from = 0;
    for (const std::string &part : GetParam().out_parts) {
        const size_t found = run.out.find(part, from);
        ASSERT_NE(found, std::string::npos) << "no '" << part << "' in its place in:\n" << run.out;
        from = found + part.size();
    }
    if (GetParam().err_has.empty()) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_NE(run.err.find(GetParam().err_has), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

const char kHeader[] = "finished\tscore\tcode\tfailed\treplay\n";
// A finished game's line: the code carries the score.
std::string game_line(const char *when, int score, int failed, const char *replay) {
    const std::string stamp = std::string(when);
    FillerDraws draws{};
    return stamp + "\t" + std::to_string(score) + "\t" + encode_competition_code(score, draws) + "\t" +
           std::to_string(failed) + "\t" + replay + "\n";
}

std::string twelve_games() {
    std::string file = kHeader;
    const int scores[12] = {200000, 150000, 250000, 100000, 220000, 180000,
                            260000, 90000,  270000, 210000, 120000, 50000};
    for (int i = 0; i < 12; i++) {
        char when[32];
        std::snprintf(when, sizeof when, "2026-12-%02dT10:00:00Z", i + 1);
        char replay[40];
        std::snprintf(replay, sizeof replay, "2026-12-%02dT09-40-00Z.replay", i + 1);
        file += game_line(when, scores[i], i, replay);
    }
    return file;
}

std::string row(int rank, const char *date, const char *time, int score, int failed,
                const std::string &replay) {
    FillerDraws draws{};
    char text[200];
    std::snprintf(text, sizeof text, "%4d  %s %s  %6d  %6d  %s  %s", rank, date, time, score, failed,
                  encode_competition_code(score, draws).c_str(), replay.c_str());
    return text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, ScoresTable,
    ::testing::Values(
        ScoresCase{"NoFileYet", std::nullopt, {"No finished game yet: a game is listed here once it reaches its closing screen."}, ""},
        ScoresCase{"AnEmptyFile", "", {"No finished game yet: a game is listed here once it reaches its closing screen."}, ""},
        ScoresCase{"OnlyTheFirstLines", "twinflip-scores 1\n" + std::string(kHeader), {"No finished game yet: a game is listed here once it reaches its closing screen."}, ""},
        ScoresCase{"OnlyTheHeader", kHeader, {"No finished game yet: a game is listed here once it reaches its closing screen."}, ""},
        ScoresCase{"OneGame",
                   kHeader + game_line("2026-12-15T20:51:40Z", 279693, 0, "2026-12-15T20-31-07Z.replay"),
                   {"rank  finished (UTC)        score  failed  code          replay",
                    row(1, "2026-12-15", "20:51:40", 279693, 0, "") + "/tmp/", "The latest:"},
                   ""},
        ScoresCase{"MoreThanTen", twelve_games(),
                   {row(1, "2026-12-09", "10:00:00", 270000, 8, "2026-12-09T09-40-00Z.replay (no longer kept)"),
                    row(2, "2026-12-07", "10:00:00", 260000, 6, "2026-12-07T09-40-00Z.replay (no longer kept)"),
                    row(10, "2026-12-04", "10:00:00", 100000, 3, "2026-12-04T09-40-00Z.replay (no longer kept)"),
                    "The latest:",
                    row(12, "2026-12-12", "10:00:00", 50000, 11, "2026-12-12T09-40-00Z.replay (no longer kept)")},
                   ""},
        ScoresCase{"DamagedAndForeignLines",
                   kHeader + std::string("garbage\n") +
                       game_line("2026-12-15T20:51:40Z", 279693, 0, "2026-12-15T20-31-07Z.replay") +
                       "2026-12-15T20:51:40Z\t279693\tTcAL2HnaBkvE\t0\tx.replay\n"  // a code of another score
                       "2026-12-15T20:51:40Z\t279693\n" + std::string("\xff\xfe\n"),
                   {row(1, "2026-12-15", "20:51:40", 279693, 0, "") + "/tmp/"},
                   "skipped 4 lines of"}),
    [](const auto &test) { return std::string(test.param.name); });
// clang-format on

// scores.tsv files written once by hand, each in a data folder of its own
// under tests/scores with the --scores output expected from it: one with
// the format line and every kind of line the reader meets, and one as the
// game wrote them before it had a format line. Players have both; a change
// to how the file is read or the table printed fails here.
class KeptScores : public ::testing::TestWithParam<const char *> {};

TEST_P(KeptScores, PrintTheTableKeptWithThem) {
    const std::string kept = std::string(TWINFLIP_TEST_SOURCE_DIR "/scores/") + GetParam();
    const ProgramRun run = run_program(TWINFLIP_GAME, {"--scores"}, {"XDG_DATA_HOME=" + kept});
    EXPECT_EQ(run.status, 0) << run.err;
    // The paths printed are the test's own; the kept outputs name the folder.
    const auto as_kept = [&](std::string text) {
        for (size_t at; (at = text.find(kept)) != std::string::npos;) {
            text.replace(at, kept.size(), "$XDG_DATA_HOME");
        }
        return text;
    };
    EXPECT_EQ(as_kept(run.out), file_text(kept + "/scores.out"));
    EXPECT_EQ(as_kept(run.err), file_text(kept + "/scores.err"));
}

INSTANTIATE_TEST_SUITE_P(Files, KeptScores, ::testing::Values("format-1", "no-format-line"),
                         [](const auto &test) {
                             std::string name = test.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
