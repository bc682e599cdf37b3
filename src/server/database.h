// SPDX-License-Identifier: MIT
// database.h -- the one way the server speaks to its database, SQLite in a
// folder or PostgreSQL at a URL: statements with bound parameters, rows back
// as text, and transactions; each engine's file speaks it its own way.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A database that cannot answer (a full disk, a stopped server): the request
// is refused with 503 and nothing it would have written is acknowledged.
struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A parameter bound to a statement, never written into its text.
struct Value {
    enum Kind { kNull, kNumber, kText, kBytes } kind = kNull;
    long long number = 0;
    std::string text;  // text, or bytes for kBytes
};
Value number_value(long long number);
Value text_value(const std::string &text);
Value bytes_value(const std::string &bytes);

using Record = std::vector<std::optional<std::string>>;

// A connection. Statements are written once for both engines, with '?' for
// each parameter and `{id}`/`{bytes}` in the schema for the two column types
// the engines name apart. One connection serves a whole server process, so
// every use holds `lock` for the statement or the whole transaction.
class Database {
public:
    virtual ~Database() = default;
    // Runs one statement; its rows, each column as text (bytes as they are), or
    // none for NULL. Throws DatabaseError when the engine refuses.
    virtual std::vector<Record> run(const std::string &sql, const std::vector<Value> &values = {}) = 0;
    // Begins a transaction that writes, taking the engine's write lock first
    // so two processes upgrading or dealing at once take turns.
    virtual void begin_writing() = 0;
    virtual const char *engine() const = 0;
    std::mutex lock;
};

// Opens (creating the folder's file when new) `twinflip-server.sqlite3` in
// WAL mode with synchronous=FULL: a commit that returned is on the disk.
std::unique_ptr<Database> open_sqlite(const std::string &folder);
// Connects to PostgreSQL at a postgresql:// URL. Its password, when it needs
// one, is libpq's to find: PGPASSWORD, or a password file (PGPASSFILE, or
// ~/.pgpass), never the URL (see url_holds_password).
std::unique_ptr<Database> open_postgres(const std::string &url);
// Whether the URL carries a password, which every process list would show.
bool url_holds_password(const std::string &url);

// Runs `work` as one transaction under the connection's lock: committed when
// it returns, rolled back when it throws.
template <typename Work>
auto in_transaction(Database &database, Work work) -> decltype(work()) {
    std::lock_guard<std::mutex> hold(database.lock);
    database.begin_writing();
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            database.run("COMMIT");
        } else {
            auto result = work();
            database.run("COMMIT");
            return result;
        }
    } catch (...) {
        try {
            database.run("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}
