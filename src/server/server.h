// SPDX-License-Identifier: MIT
// server.h -- the competition's HTTP service: the page, the competitions,
// entries, boards and reports, and the organiser's review.
#pragma once

#include "server/store.h"

#include <string>

struct ServerOptions {
    int port = 0;             // 0: any free port
    std::string page_folder;  // the page's files, served at /; none when empty
    int entries_per_minute = 5;
};

// Serves on 127.0.0.1 until the process ends, printing the address as
// "http://127.0.0.1:PORT/" on a line of its own once listening; false with
// the reason when it cannot start.
bool serve(Database &database, const ServerOptions &options, std::string &problem);

// The competition as it stands now: a one-seed competition whose first day
// has begun has its seed dealt, drawn once within the day so far.
Competition dealt(Database &database, const Competition &competition, long long now);
// True while today (UTC) is within the competition's days.
bool is_open(const Competition &competition, long long now);
// True once its first day has begun.
bool has_begun(const Competition &competition, long long now);
