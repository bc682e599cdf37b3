// SPDX-License-Identifier: MIT
// history.h -- every game kept, unasked: its replay in the player's data
// folder, a line in the list of scores once it reaches the closing screen,
// and that list read back as a table. Keeping never stops a game: what
// cannot be kept is said in one line on standard error, and play goes on.
//
//   ~/.local/share/twinflip/games/2026-12-15T20-31-07Z.replay
//   ~/.local/share/twinflip/scores.tsv
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

// The newest games whose replays are kept.
constexpr int kGamesKept = 100;

// The player's folder for the game: $XDG_DATA_HOME/twinflip, or
// $HOME/.local/share/twinflip when XDG_DATA_HOME is unset, empty or not an
// absolute path (which `note` then explains, for a line on standard error).
// Empty when neither can be found.
std::string data_folder(std::string &note);

// Start values: this game is not being kept.
void reset_history();

// Keeps the game that starts now, at `started` (its seed's time): makes the
// folder and its games/ if need be, removes the oldest replays there so that
// with this one kGamesKept remain, and records the game into a new file named
// by `started` in UTC, with a suffix when a game of the same second is there
// already. A folder that cannot be used is said in one line on standard error.
void keep_this_game(uint32_t seed, std::time_t started);

// The game has reached its closing screen: appends its line to scores.tsv,
// the time it finished (UTC), its score, code, failed levels and the name of
// its replay, in one write, after a header when the file is new. Nothing when
// the game is not being kept.
void keep_finished_game(int32_t score, const char *code, int32_t failures);

// Closes the kept replay, saying on standard error if it could not be
// written whole. Its file name within games/, or empty when none was kept.
void stop_keeping();
std::string kept_replay_name();

// `twinflip --scores`: the ten best finished games and the latest, as an
// aligned table on standard output (or a line saying there is none yet);
// lines of scores.tsv that are not a game's are skipped and counted on
// standard error. The exit status.
int print_scores();
