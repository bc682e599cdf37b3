// SPDX-License-Identifier: MIT
// organiser.h -- the organiser's review: a password, a session, and every
// change carrying the session's CSRF token.
#pragma once

#include "server/store.h"

#include <httplib.h>

#include <string>

// The password's Argon2id hash, as libsodium writes it; empty when it cannot.
std::string hash_password(const std::string &password);

// /organiser: logging in and out, each competition's entries with their
// signs, group and reason, disqualifying and reinstating, new competitions.
void add_organiser_routes(httplib::Server &server, Database &database);
