// SPDX-License-Identifier: MIT
// board.h -- a competition's board: the best kept entry of each entrant,
// ranked, as JSON for scripts and as a small page for people.
#pragma once

#include "server/store.h"

#include <string>
#include <vector>

struct BoardRow {
    long long rank = 0;  // equal scores share a rank
    const BoardEntry *entry = nullptr;
};

// The best of each entrant's entries (the first sent among equals), by
// score; the entries are those the board shows (see board_entries).
std::vector<BoardRow> ranked_board(const std::vector<BoardEntry> &entries);

std::string board_json(const std::vector<BoardRow> &board);
std::string competition_json(const Competition &competition, bool show_seed);

// The page: the board, each entry's "watch" link into the page's replay
// view, and the history of the organiser's decisions. No script.
std::string board_page(const Competition &competition, const std::vector<BoardRow> &board,
                       const std::vector<Decision> &decisions);

// A moment as people read it: "2026-12-18 04:05 UTC".
std::string readable_time(long long when);
