// SPDX-License-Identifier: MIT
// store.h -- what the server keeps: competitions, entries with their replays
// and verdicts, the organiser's decisions, password and sessions; the same
// statements and schema on either engine.
#pragma once

#include "server/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The schema's version this server writes; an older database is upgraded.
constexpr int kSchemaVersion = 2;

struct Competition {
    long long id = 0;
    std::string name;
    std::string from, until;  // the first and last day, YYYY-MM-DD in UTC
    bool one_seed = false;
    std::optional<long long> seed;  // dealt at the first day's start, for one seed
    // Counts every entry and decision: what is made from the competition's
    // entries (its board, its report) is made again when it moves.
    long long changes = 0;
};

// An entry as the check left it, with the organiser's last word on it.
struct StoredEntry {
    long long id = 0;
    long long competition = 0;
    std::string name, code;
    std::string verdict;  // as the report writes it: kept, refused, cannot check
    std::string reason;
    std::optional<long long> score;  // the replay's, when it was played
    std::optional<long long> seed;   // the replay's, when it was played: a game, served to anyone
    std::string fingerprint;
    std::string signs;       // the warning signs that show, in plain words, "; " between
    long long received = 0;  // seconds since 1970
    bool disqualified = false;
    std::string decision;  // the reason of the last decision on it
    // Its row of the organiser's report, checked once when it came (see
    // entry_check.h); empty when not yet checked so.
    std::string report_row;
};

// What the board shows of an entry, and no more.
struct BoardEntry {
    long long id = 0;
    std::string name;
    long long score = 0;
    long long received = 0;
};

// A body sent as an entry that was no game, or larger than any: never kept
// or served, only what the organiser needs to know of it.
struct Refusal {
    long long id = 0;
    long long competition = 0;
    long long received = 0;
    std::string address;
    long long size = 0;  // bytes, as sent or announced
    std::string name;    // the entrant's name as sent, when it is one
    std::string hash;    // BLAKE2b of the body, hexadecimal; empty when it was not read
    std::string prefix;  // its first kRefusalPrefix bytes
    std::string reason;
};
// How much of a refused body is kept, and how many refusals of each competition.
constexpr size_t kRefusalPrefix = 256;
constexpr long long kRefusalsKept = 1000;

struct Decision {
    long long entry = 0;
    std::string entrant;
    bool disqualified = false;
    std::string reason;
    long long at = 0;
};

// Brings the schema to kSchemaVersion, one step after another, each in the
// transaction that records it; refuses a database a newer server wrote.
void upgrade_schema(Database &database);

long long add_competition(Database &database, const Competition &competition);
std::vector<Competition> all_competitions(Database &database);
std::optional<Competition> find_competition(Database &database, long long id);
// The competition's one seed: `candidate` stored if none was dealt yet, else
// the one that was (so processes dealing at once agree on the first).
long long deal_seed(Database &database, long long competition, long long candidate);

// Stores an entry with its replay's bytes, in a table of their own; its id
// once committed.
long long add_entry(Database &database, const StoredEntry &entry, const std::string &replay,
                    const std::string &address);
std::vector<StoredEntry> competition_entries(Database &database, long long competition);
// The entries the board ranks from: kept, scored and not disqualified.
std::vector<BoardEntry> board_entries(Database &database, long long competition);
std::optional<StoredEntry> find_entry(Database &database, long long id);
// The replay as it was sent, with `played` whether the check played it (a
// game, which anyone may watch).
std::optional<std::string> entry_replay(Database &database, long long id, bool *played = nullptr);
// Entries stored before their report row was kept, and the row once checked.
std::vector<long long> entries_without_row(Database &database);
void set_report_row(Database &database, long long entry, const std::string &row);

// Keeps what the organiser needs of a refused body, and only the newest
// kRefusalsKept of its competition.
void add_refusal(Database &database, const Refusal &refusal);
std::vector<Refusal> competition_refusals(Database &database, long long competition);

void add_decision(Database &database, long long entry, bool disqualified, const std::string &reason,
                  long long at);
std::vector<Decision> competition_decisions(Database &database, long long competition);

// The organiser's password's Argon2id hash, in the form libsodium writes it.
std::optional<std::string> password_hash(Database &database);
void set_password_hash(Database &database, const std::string &hash);

// A session is kept by the hash of its cookie's token, never the token.
void add_session(Database &database, const std::string &token_hash, const std::string &csrf,
                 long long expires);
std::optional<std::string> session_csrf(Database &database, const std::string &token_hash, long long now);
void drop_session(Database &database, const std::string &token_hash);
