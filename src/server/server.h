// SPDX-License-Identifier: MIT
// server.h -- the competition's HTTP service: its routes in one table (the
// page, the competitions, entries, boards and reports, and the organiser's
// review), each request taken to its route, the organiser's checked once
// for all of them.
#pragma once

#include "server/http.h"
#include "server/store.h"

#include <string>
#include <vector>

// The form's fields beside the replay: a name and a code are a few hundred bytes.
constexpr size_t kLargestForm = 64 * 1024;

struct ServerOptions {
    HttpSettings http;        // where it listens, the trusted proxy, the limits of requests
    std::string page_folder;  // the page's files, served at /; none when empty
    int entries_per_minute = 5;
    bool secure_cookies = false;  // the session's cookie Secure even when no proxy says TLS
};

// Who may take a route: anyone, or the organiser: a live session, and for a
// change (any method but GET and HEAD) the session's CSRF token in the body
// or the X-CSRF-Token header, never in the address.
enum class Access { kAnyone, kOrganiser };

// The organiser's session, for the routes that need one.
struct Session {
    std::string token_hash;  // the hash of the cookie's token, as the store keeps it
    std::string csrf;
};

// A handler reads the request, calls the store, and answers; the route's
// access was checked before it is called, and `request.ids` holds the
// numbers of its path.
using Handler = Answer (*)(Database &database, const Request &request, const Session &session);

struct Route {
    const char *method;   // GET routes take HEAD too
    const char *pattern;  // a path, "{id}" for a number (1 to 15 digits), a last "*" for any rest
    Access access;
    size_t largest_body;  // 0: none
    Handler handle;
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

// What a page for people may load and run, on each answer that is one.
extern const char kPagePolicy[];
