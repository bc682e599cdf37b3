// SPDX-License-Identifier: MIT
// processes.h -- a competition's entries checked in several processes side
// by side, for twinflip-code alone: each process hands its entries back
// through a pipe as rows of the report.
#pragma once

#include "report/signs.h"
#include "report/table.h"

#include <string>
#include <vector>

// Checks the entries in `jobs` processes side by side, each taking every
// jobs-th entry and writing each checked row (row_text) as a line into a
// pipe; with one job or one entry, in this process. Returns each entry's
// row in the table's order, the same whatever the jobs. A process also keeps
// a file that crashes the check from taking the others with it: the rows a
// process never handed back whole are checked again one process each, and a
// row that still does not come back is left empty, for the report to name.
std::vector<std::string> check_entries_side_by_side(const std::vector<Entry> &entries,
                                                    const CompetitionDates &dates, int jobs);
