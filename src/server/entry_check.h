// SPDX-License-Identifier: MIT
// entry_check.h -- an entry sent to the server checked as `twinflip-code
// --entries` checks it, once, into its row of the report; and a
// competition's report written from those rows as that tool writes it.
#pragma once

#include "server/store.h"

#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

// A fault of the server's own, never of what a client sent (its folder for
// the checks cannot be made or written): the request is answered 503 and
// nothing is kept.
struct ServerFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Makes the folder the checks write each replay into while they read it, in
// $TMPDIR (or /tmp), held by this process while it runs; removes first the
// folders of server processes that ended without removing theirs. False with
// the reason when it cannot.
bool start_checking(std::string &problem);
void stop_checking();
// The folder the checks write into now (the tests take it away).
std::string checking_folder();

// The competition's dates as the report reads them, at the moment `now`.
struct CompetitionDates competition_dates(const Competition &competition, std::time_t now);

// What a body sent as an entry's replay turned out to be.
enum class SentReplay {
    kGame,        // a replay this twinflip reads: checked, whatever the verdict
    kTooNew,      // one only a newer twinflip reads: "cannot check", kept for the organiser
    kNotAReplay,  // no replay at all: never kept, the reason in `entry.reason`
};

// Checks the code against the replay's bytes for the competition as of
// `now`, the moment it came: the verdict, reason, score, seed, fingerprint,
// signs and report row of `entry` filled in (its name and competition given).
// A one-seed competition keeps only games dealt its seed. One check at a
// time: the game's state is the process's own. Throws ServerFault when the
// server cannot check it (its folder gone and not to be made again).
SentReplay check_entry(const Competition &competition, const std::string &code, const std::string &replay,
                       std::time_t now, StoredEntry &entry);

// The report `twinflip-code --entries` writes for a table of these entries,
// in this order, whose replays are files named entry-ID.replay, each entry
// checked as of the moment it came: made from the rows kept with the
// entries, without playing a game, so it takes no check's turn.
std::string entries_report(const Competition &competition, const std::vector<StoredEntry> &entries);

// Checks, once, the entries kept before their rows were (a database of an
// older server), and keeps their rows.
void complete_report_rows(Database &database);
