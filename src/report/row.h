// SPDX-License-Identifier: MIT
// row.h -- one entry's row of a competition's report: the entry checked,
// the row as the report writes it, and the row read back from that line.
// A process that checks entries hands them on as these lines, so there is
// one form of a checked entry, the report's own.
#pragma once

#include "report/claim.h"
#include "report/signs.h"
#include "report/table.h"

#include <cstdint>
#include <string>
#include <vector>

// An entry and what checking it found, as the report writes it.
struct Row {
    const Entry *entry = nullptr;  // whose row: its line, entrant, code and replay
    Verdict verdict = Verdict::kCannotCheck;
    std::string reason;   // in plain words when not kept
    bool played = false;  // the replay was read and played: its seed and fingerprint are known
    bool scored = false;  // ... and it kept pace with the game: its score is known
    int32_t score = 0;
    uint32_t seed = 0;
    std::string fingerprint;
    // The signs' numbers, first_move_least to person_pace_score, as the report
    // writes them: "-" where the game gives none.
    std::vector<std::string> measures;
    std::vector<std::string> signs;  // the warning signs that show, in plain words
    int group = 0;                   // set by grouping: its group's number, 0 alone
    std::string same_as;             // set by grouping: the other entries it relates to
};

// The report's header line: the names of a row's columns, between tabs.
std::string report_header();

// The entry checked: its code against its replay, and the warning signs of
// the game played; an entry whose line of the table cannot be read is one
// that cannot be checked, for that reason.
Row checked_row(const Entry &entry, const CompetitionDates &dates);

// An entry that cannot be checked, for the reason given.
Row unchecked_row(const Entry &entry, const std::string &reason);

// A cell as a spreadsheet reads it: on one line, never a formula (a text
// beginning with '=', '+', '-' or '@' begins with a "'" in front of it, as
// spreadsheet makers advise), never a quoted field that swallows the next
// ones ('"' first gets the same); "-" for nothing. A cell written again is
// the same cell.
std::string field(const std::string &text);

// The row as one line of the report, without its line feed.
std::string row_text(const Row &row);

// Reads a line of the report back into the row of this entry. False, and
// the row as it was, unless the line is the very one row_text writes for
// this entry (a line cut short, another entry's or any other text).
bool read_row(const std::string &text, const Entry &entry, Row &row);
