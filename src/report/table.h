// SPDX-License-Identifier: MIT
// table.h -- a competition's table of entries read: who sent which code
// with which replay, one entry to a line, as a spreadsheet saves it.
#pragma once

#include <string>
#include <vector>

// One row of a table of entries: who, what they sent, and their replay.
struct Entry {
    int line = 0;  // in the table, counted from 1 (the header is line 1)
    std::string entrant;
    std::string code;
    std::string replay_path;  // as the table gives it
    std::string replay_file;  // ... and where it is read from
    std::string problem;      // when the row itself cannot be read
};

// The table's header line, which must be its first.
constexpr char kEntriesHeader[] = "entrant\tcode\treplay";

// Reads a table of entries: the header line first, then one entrant, code
// and replay path to a line, separated by tabs. Empty lines are passed over;
// a byte-order mark and carriage returns (a table saved on Windows) are read
// through. Paths not beginning with '/' are taken from the table's folder.
// False, with the problem in one line and no entries, for a table whose
// first line is not the header or that holds no entry.
bool read_entries(const std::string &text, const std::string &table_folder, std::vector<Entry> &entries,
                  std::string &problem);
