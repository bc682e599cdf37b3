// SPDX-License-Identifier: MIT
// report.h -- a competition's one report: a row for every entry of its
// table, grouped, then the kept entries ranked.
#pragma once

#include "report/signs.h"
#include "report/table.h"

#include <string>
#include <vector>

// How a competition is reported, beside its dates.
struct ReportOptions {
    bool one_seed = false;  // every entrant plays one seed: sharing it relates no entries
};

// Checks every entry in this process, one after another: each entry's row
// of the report (row_text), in the table's order. The game keeps its state
// in globals, so one process checks one game at a time.
std::vector<std::string> check_entries_one_by_one(const std::vector<Entry> &entries,
                                                  const CompetitionDates &dates);

// Writes the report from the entries' checked rows, one for each entry in
// the table's order, however they were checked: a header and one
// tab-separated row per entry, then a blank line and the ranking of the kept
// entries. A row that is not its entry's whole row (its check stopped) makes
// an entry that could not be checked. Entries are grouped only by the game's
// fingerprint; a shared seed or code between kept entries is named in
// `same_as`. True when every entry could be checked (none came to
// kCannotCheck).
bool competition_report(const std::vector<Entry> &entries, const std::vector<std::string> &checked,
                        const ReportOptions &options, std::string &report);
