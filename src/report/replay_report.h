// SPDX-License-Identifier: MIT
// replay_report.h -- what an organiser reads of a checked replay: the
// summary of how the game was played, and why a replay draws no code or is
// refused, in plain words naming the line or the level.
#pragma once

#include "replay/replay.h"
#include "replay/replay_check.h"

#include <cstdint>
#include <string>

// A first move taken at the fourth frame after its level showed, or sooner,
// was pressed within 200 ms of it: a person can, but not level after level.
// The summary counts such levels; a competition's report warns of a game
// with half its levels so.
constexpr uint32_t kQuickFirstMove = 4;

// Why a replay that parted from the game is refused, in plain words naming
// its line: a click where the game takes none, or lines after the closing
// screen.
std::string parting_reason(const Replay &replay, const ReplayCheck &check);

// Where a replay that kept pace but never reached the closing screen ends
// (the quit, or its last line) and during which level, and the first failed
// level when levels failed: what to look at in a game that draws no code.
std::string unfinished_reason(const Replay &replay, const ReplayCheck &check);

// When levels failed: how many, and the first of them and the line of its
// last move, as "; 3 of the 150 levels played failed, the first level 0 (its
// last move at line 10)"; else nothing. Where an edited game shows first.
std::string failed_levels(const Replay &replay, const ReplayCheck &check);

// How the game was played, for an organiser to read or a spreadsheet to
// take: a tab-separated table of the levels under one header row, then a
// blank line and the totals, a name and a value to a line.
std::string replay_summary(const Replay &replay, const ReplayCheck &check);
