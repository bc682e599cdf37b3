// SPDX-License-Identifier: MIT
// organiser.h -- the organiser's review: a password, a session, and the
// organiser's routes, whose session and CSRF token the server checks once
// for all of them (see server.h).
#pragma once

#include "server/routes.h"

#include <optional>
#include <string>
#include <vector>

// The password's Argon2id hash, as libsodium writes it; empty when it cannot.
std::string hash_password(const std::string &password);

// /organiser: logging in and out, each competition's entries with their
// signs, group and reason, the bodies refused, disqualifying and
// reinstating, new competitions.
const std::vector<Route> &organiser_routes();

// The live session the request's cookie names, if any.
std::optional<Session> session_of(Database &database, const Request &request);
// Whether the request carries the session's CSRF token, in its form's
// "csrf" field or its X-CSRF-Token header (never in the address).
bool carries_token(const Request &request, const Session &session);

// The session's cookie is Secure when the request came over TLS (as the
// trusted proxy says), and always when this is set.
void set_secure_cookies(bool always);
