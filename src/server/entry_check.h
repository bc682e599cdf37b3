// SPDX-License-Identifier: MIT
// entry_check.h -- an entry sent to the server checked as `twinflip-code
// --entries` checks it, and a competition's report written as it writes it.
#pragma once

#include "server/store.h"

#include <ctime>
#include <string>
#include <vector>

// Makes the folder the checks write each replay into while they read it;
// false with the reason when it cannot.
bool start_checking(std::string &problem);
void stop_checking();

// The competition's dates as the report reads them, at the moment `now`.
struct CompetitionDates competition_dates(const Competition &competition, std::time_t now);

// Checks the code against the replay's bytes for the competition: the
// verdict, reason, score, seed, fingerprint and signs of `entry` filled in.
// A one-seed competition keeps only games dealt its seed. One check at a
// time: the game's state is the process's own.
void check_entry(const Competition &competition, const std::string &code, const std::string &replay,
                 std::time_t now, StoredEntry &entry);

// The report `twinflip-code --entries` writes for a table of these entries,
// in this order, whose replays are files named entry-ID.replay: the same bytes.
std::string entries_report(Database &database, const Competition &competition,
                           const std::vector<StoredEntry> &entries, std::time_t now);
