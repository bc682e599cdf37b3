// SPDX-License-Identifier: MIT
// routes.h -- what a route of the server is: a method and a path, who may
// take it, the largest body it reads, and the handler that answers it; the
// organiser's session the server checks for it; what a page for people may
// load and run.
#pragma once

#include "server/http.h"
#include "server/store.h"

#include <cstddef>
#include <string>

// The form's fields beside the replay: a name and a code are a few hundred bytes.
constexpr size_t kLargestForm = 64 * 1024;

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

// What a page for people may load and run, on each answer that is one.
extern const char kPagePolicy[];
