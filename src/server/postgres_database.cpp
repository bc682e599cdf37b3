// SPDX-License-Identifier: MIT
// postgres_database.cpp -- the database on a PostgreSQL server, shared by as
// many server processes as stand behind a proxy.
#include "server/database.h"

#include <libpq-fe.h>

namespace {

// PostgreSQL numbers its parameters: '?' becomes $1, $2, ... in order.
std::string numbered(const std::string &sql) {
    std::string out;
    int next = 1;
    for (char c : sql) {
        out += c == '?' ? "$" + std::to_string(next++) : std::string(1, c);
    }
    return out;
}

// The two column types PostgreSQL names its own way; SQLite's are the schema's words.
constexpr unsigned kByteaType = 17;

class PostgresDatabase : public Database {
public:
    explicit PostgresDatabase(const std::string &url) : url_(url) { connect(); }
    ~PostgresDatabase() override { PQfinish(connection_); }

    std::vector<Record> run(const std::string &sql, const std::vector<Value> &values) override {
        // A server restarted since the last statement: connect again, outside a transaction only.
        if (PQstatus(connection_) != CONNECTION_OK && !in_transaction_) {
            reconnect();
        }
        PGresult *result = execute(sql, values);
        // A statement outside a transaction (a read alone, or the BEGIN of
        // one) that finds the connection lost is sent once more on a new
        // one: nothing of it was done. Within a transaction the client is
        // refused instead, as what it did is gone with the connection.
        if (failed(result) && !in_transaction_ && PQstatus(connection_) != CONNECTION_OK) {
            PQclear(result);
            reconnect();
            result = execute(sql, values);
        }
        if (failed(result)) {
            const std::string problem = PQerrorMessage(connection_);
            PQclear(result);
            // A lost connection ends its transaction with it.
            in_transaction_ = in_transaction_ && PQstatus(connection_) == CONNECTION_OK;
            throw DatabaseError(problem);
        }
        std::vector<Record> rows;
        for (int r = 0; r < PQntuples(result); r++) {
            Record row;
            for (int column = 0; column < PQnfields(result); column++) {
                if (PQgetisnull(result, r, column)) {
                    row.push_back(std::nullopt);
                    continue;
                }
                const char *text = PQgetvalue(result, r, column);
                if (PQftype(result, column) != kByteaType) {
                    row.push_back(std::string(text, static_cast<size_t>(PQgetlength(result, r, column))));
                    continue;
                }
                size_t size = 0;
                unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
                row.push_back(std::string(reinterpret_cast<const char *>(bytes), size));
                PQfreemem(bytes);
            }
            rows.push_back(row);
        }
        PQclear(result);
        const std::string word = sql.substr(0, sql.find(' '));
        in_transaction_ = word == "BEGIN"                          ? true
                          : word == "COMMIT" || word == "ROLLBACK" ? false
                                                                   : in_transaction_;
        return rows;
    }

    PGresult *execute(const std::string &sql, const std::vector<Value> &values) {
        std::vector<std::string> texts(values.size());
        std::vector<const char *> pointers(values.size());
        std::vector<int> lengths(values.size()), formats(values.size());
        for (size_t i = 0; i < values.size(); i++) {
            const Value &value = values[i];
            texts[i] = value.kind == Value::kNumber ? std::to_string(value.number) : value.text;
            pointers[i] = value.kind == Value::kNull ? nullptr : texts[i].c_str();
            lengths[i] = static_cast<int>(texts[i].size());
            formats[i] = value.kind == Value::kBytes ? 1 : 0;
        }
        return PQexecParams(connection_, numbered(sql).c_str(), static_cast<int>(values.size()), nullptr,
                            pointers.data(), lengths.data(), formats.data(), 0);
    }

    static bool failed(PGresult *result) {
        const ExecStatusType status = PQresultStatus(result);
        return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
    }

    void reconnect() {
        PQreset(connection_);
        if (PQstatus(connection_) == CONNECTION_OK) {
            PQclear(PQexec(connection_, "SET client_min_messages TO WARNING"));
        }
    }

    void begin_writing() override {
        run("BEGIN", {});
        in_transaction_ = true;
        // One writer at a time across every server process, as SQLite's lock does.
        run("SELECT pg_advisory_xact_lock(20261218)", {});
    }
    const char *engine() const override { return "postgresql"; }

private:
    void connect() {
        connection_ = PQconnectdb(url_.c_str());
        if (PQstatus(connection_) != CONNECTION_OK) {
            // The URL may hold a password: the message is the library's, without it.
            const std::string problem = PQerrorMessage(connection_);
            PQfinish(connection_);
            connection_ = nullptr;
            throw DatabaseError("cannot connect to PostgreSQL: " + problem);
        }
        run("SET client_min_messages TO WARNING", {});
    }

    std::string url_;
    PGconn *connection_ = nullptr;
    bool in_transaction_ = false;
};

}  // namespace

bool url_holds_password(const std::string &url) {
    char *problem = nullptr;
    PQconninfoOption *options = PQconninfoParse(url.c_str(), &problem);
    PQfreemem(problem);
    bool holds = false;
    for (PQconninfoOption *option = options; option != nullptr && option->keyword != nullptr; option++) {
        holds =
            holds || (std::string(option->keyword) == "password" && option->val != nullptr && *option->val);
    }
    PQconninfoFree(options);
    return holds;
}

std::unique_ptr<Database> open_postgres(const std::string &url) {
    return std::make_unique<PostgresDatabase>(url);
}
