// SPDX-License-Identifier: MIT
// sqlite_database.cpp -- the database as one SQLite file in the data folder.
#include "server/database.h"

#include <sqlite3.h>

#include <csignal>

Value number_value(long long number) { return Value{Value::kNumber, number, ""}; }
Value text_value(const std::string &text) { return Value{Value::kText, 0, text}; }
Value bytes_value(const std::string &bytes) { return Value{Value::kBytes, 0, bytes}; }

namespace {

class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(const std::string &path) {
        if (sqlite3_open_v2(path.c_str(), &connection_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            const std::string problem = connection_ ? sqlite3_errmsg(connection_) : "out of memory";
            // SQLite usually hands back a handle even when opening fails, and it must still be
            // closed. The message is copied first because it belongs to that handle.
            sqlite3_close(connection_);
            connection_ = nullptr;
            throw DatabaseError("cannot open " + path + ": " + problem);
        }
        // Another process (a `competition add`) may hold the lock a moment.
        sqlite3_busy_timeout(connection_, 10000);
        // Comes after the busy timeout, so that switching the journal can wait for a lock too. WAL
        // lets one connection read while another writes.
        run("PRAGMA journal_mode=WAL", {});
        run("PRAGMA synchronous=FULL", {});
        // SQLite keeps this setting per connection, so it has to be given on each opening.
        run("PRAGMA foreign_keys=ON", {});
    }
    ~SqliteDatabase() override { sqlite3_close(connection_); }

    std::vector<Record> run(const std::string &sql, const std::vector<Value> &values) override {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(connection_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            throw DatabaseError(sqlite3_errmsg(connection_));
        }
        for (size_t i = 0; i < values.size(); i++) {
            // SQLite numbers parameters from 1, so values[0] fills the first placeholder.
            const int at = static_cast<int>(i) + 1;
            const Value &value = values[i];
            switch (value.kind) {
                case Value::kNull: sqlite3_bind_null(statement, at); break;
                case Value::kNumber: sqlite3_bind_int64(statement, at, value.number); break;
                case Value::kText:
                    sqlite3_bind_text(statement, at, value.text.data(), static_cast<int>(value.text.size()),
                                      SQLITE_TRANSIENT);
                    break;
                case Value::kBytes:
                    sqlite3_bind_blob(statement, at, value.text.data(), static_cast<int>(value.text.size()),
                                      SQLITE_TRANSIENT);
                    break;
            }
        }
        std::vector<Record> rows;
        for (;;) {
            const int step = sqlite3_step(statement);
            if (step == SQLITE_DONE) {
                break;
            }
            if (step != SQLITE_ROW) {
                // Copied before sqlite3_finalize, since later calls on the connection may replace
                // the message.
                const std::string problem = sqlite3_errmsg(connection_);
                sqlite3_finalize(statement);
                throw DatabaseError(problem);
            }
            Record row;
            for (int column = 0; column < sqlite3_column_count(statement); column++) {
                if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
                    row.push_back(std::nullopt);
                    continue;
                }
                // Numbers are converted to their text, so 42 arrives as "42". The size is asked
                // for after the blob, once any conversion is done, and it keeps zero bytes inside
                // the data.
                const void *data = sqlite3_column_blob(statement, column);
                const int size = sqlite3_column_bytes(statement, column);
                row.push_back(std::string(static_cast<const char *>(data), static_cast<size_t>(size)));
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        return rows;
    }

    // Takes the write lock at once, so waiting for another writer happens here and not at a later
    // statement, midway through the transaction.
    void begin_writing() override { run("BEGIN IMMEDIATE", {}); }
    const char *engine() const override { return "sqlite"; }

private:
    sqlite3 *connection_ = nullptr;
};

}  // namespace

std::unique_ptr<Database> open_sqlite(const std::string &folder) {
    // A file size limit (a quota) must come back as a write refused, not end the server.
    std::signal(SIGXFSZ, SIG_IGN);
    return std::make_unique<SqliteDatabase>(folder + "/twinflip-server.sqlite3");
}
