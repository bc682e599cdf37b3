// SPDX-License-Identifier: MIT
// server.h -- the competition's HTTP service: its routes in one table (the
// page, the competitions, entries, boards and reports, and the organiser's
// review), each request taken to its route, the organiser's checked once
// for all of them.
#pragma once

#include "server/http.h"
#include "server/routes.h"
#include "server/store.h"

#include <string>
#include <vector>

struct ServerOptions {
    HttpSettings http;        // where it listens, the trusted proxy, the limits of requests
    std::string page_folder;  // the page's files, served at /; none when empty
    int entries_per_minute = 5;
    bool secure_cookies = false;  // the session's cookie Secure even when no proxy says TLS
};

// Every route, in the order they are tried: the public ones, the
// organiser's (organiser.h), and last the page's files.
const std::vector<Route> &all_routes();
// The route that takes the request, and the numbers its path holds; none
// when no route does (a number out of range among them).
const Route *route_for(const std::string &method, const std::string &path, std::vector<long long> &ids);

// Serves until SIGTERM or SIGINT (see serve_http), printing the address as
// "http://ADDRESS:PORT/" on a line of its own once listening; false with the
// reason when it cannot start. What many read is made from `reading`, a
// second connection to the same database, so that it never waits for an
// entry's commit nor holds one up.
bool serve(Database &database, Database &reading, const ServerOptions &options, std::string &problem);

// The competition as it stands now: a one-seed competition whose first day
// has begun has its seed dealt, drawn once within the day so far.
Competition dealt(Database &database, const Competition &competition, long long now);
// True while today (UTC) is within the competition's days.
bool is_open(const Competition &competition, long long now);
// True once its first day has begun.
bool has_begun(const Competition &competition, long long now);
