// SPDX-License-Identifier: MIT
// history.h -- every game kept, unasked: its replay in the player's data
// folder, and a line in the list of scores once it reaches the closing
// screen (scores_report.h reads that list back). Keeping never stops a game:
// what cannot be kept is said in one line on standard error, and play goes on.
//
//   ~/.local/share/twinflip/games/2026-12-15T20-31-07Z.replay
//   ~/.local/share/twinflip/scores.tsv
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// The newest games whose replays are kept.
constexpr int kGamesKept = 100;

// scores.tsv begins with its format, then the names of its columns, and has
// a line for each finished game after them:
//
//   twinflip-scores 1
//   finished<TAB>score<TAB>code<TAB>failed<TAB>replay
//   2026-12-15T20:51:40Z<TAB>279693<TAB>TcAL2HnaBkvE<TAB>0<TAB>2026-12-15T20-31-07Z.replay
//
// The format's number changes whenever what a line means does. A file made
// before the game wrote its format begins with the names of the columns,
// and its lines mean what format 1's do.
constexpr char kScoresFormatLine[] = "twinflip-scores 1\n";
constexpr char kScoresColumns[] = "finished\tscore\tcode\tfailed\treplay\n";

// The player's folder for the game: $XDG_DATA_HOME/twinflip, or
// $HOME/.local/share/twinflip when XDG_DATA_HOME is unset, empty or not an
// absolute path (which `note` then explains, for a line on standard error).
// Empty when neither can be found.
std::string data_folder(std::string &note);

// Start values: this game is not being kept.
void reset_history();

// Keeps the game that starts now, at `started` (its seed's time): makes the
// folder and its games/ if need be and records the game into a file there,
// named once the game leaves its title (keep_begun_game) by `started` in
// UTC, with a suffix when a game of the same second is there already. A
// folder that cannot be used is said in one line on standard error.
void keep_this_game(uint32_t seed, std::time_t started);

// The game kept has left its title: its replay takes its name in games/
// (removing the oldest replays there so that with it kGamesKept remain).
// Until then it is no kept game, and a game that ends on its title is not
// kept at all.
void keep_begun_game();

// The game has reached its closing screen: appends its line to scores.tsv,
// the time it finished (UTC), its score, code, failed levels and the name of
// its replay, in one write, after the format and the column names when the
// file is new. Nothing when the game is not being kept.
void keep_finished_game(int32_t score, const char *code, int32_t failures);

// Closes the kept replay, saying on standard error if it could not be
// written whole; removes it when the game never left its title. Its file
// name within games/, or empty when none was kept.
void stop_keeping();
std::string kept_replay_name();

// Whether a file name within games/ is one this history gives a kept replay.
bool is_kept_replay_name(const std::string &name);

// The names of the replays kept in the player's games/, oldest first: by the
// second each game began, then a later game of one second after an earlier.
std::vector<std::string> kept_games_in_order();
