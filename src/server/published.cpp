// SPDX-License-Identifier: MIT
// published.cpp -- each competition's board and report kept as made, with
// the count of changes it was made at, and made again when that moves.
#include "server/published.h"

#include "server/board.h"
#include "server/entry_check.h"

#include <sodium.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// Making something is put off only after two makings in a row took this
// long or longer (one alone may be a new connection's first query, or a
// moment the machine was busy): the board of a competition of a thousand
// entries or so is always the newest.
constexpr auto kSlowMaking = std::chrono::milliseconds(10);

// One thing published: as made, at which count of changes, and how long
// making it took, which puts off the next making by nine times as long once
// making is slow.
struct Made {
    std::mutex lock;
    std::condition_variable ready;
    Published made;
    long long changes = -1;
    bool making = false;
    Clock::duration took{};
    int slow_in_a_row = 0;
    Clock::time_point next{};
};

enum class Kind { kBoardJson, kBoardPage, kReport };

std::mutex everything_lock;
std::map<std::pair<long long, Kind>, Made> everything;
// The connection things are made from, when the server gave one.
Database *reading_database = nullptr;

Database &source(Database &given) { return reading_database != nullptr ? *reading_database : given; }

std::string gzipped(const std::string &text) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string tag_of(const std::string &text) {
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(text.data()),
                       text.size(), nullptr, 0);
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    // Weak: the same tag names the plain and the gzipped bytes alike.
    return "W/\"" + std::string(hex) + "\"";
}

Made &made_for(long long competition, Kind kind) {
    std::lock_guard<std::mutex> hold(everything_lock);
    return everything[{competition, kind}];
}

Published published(long long competition_id, long long changes, Kind kind,
                    const std::function<std::string()> &make) {
    Made &made = made_for(competition_id, kind);
    std::unique_lock<std::mutex> hold(made.lock);
    for (;;) {
        const bool some = made.made.text != nullptr;
        const bool current = some && made.changes == changes;
        const bool put_off = some && (made.making || (made.slow_in_a_row >= 2 && Clock::now() < made.next));
        if (current || put_off) {
            return made.made;
        }
        if (!made.making) {
            break;
        }
        made.ready.wait(hold);  // nothing made yet: wait for the one being made
    }
    made.making = true;
    hold.unlock();
    const Clock::time_point start = Clock::now();
    Published fresh;
    try {
        const std::string text = make();
        fresh.gzipped = std::make_shared<const std::string>(gzipped(text));
        fresh.tag = tag_of(text);
        fresh.text = std::make_shared<const std::string>(text);
    } catch (...) {
        hold.lock();
        made.making = false;
        made.ready.notify_all();
        throw;
    }
    const Clock::time_point end = Clock::now();
    hold.lock();
    made.made = fresh;
    made.changes = changes;
    made.making = false;
    made.took = end - start;
    made.slow_in_a_row = made.took >= kSlowMaking ? made.slow_in_a_row + 1 : 0;
    made.next = end + 9 * made.took;
    made.ready.notify_all();
    return fresh;
}

}  // namespace

void publish_from(Database &reading) { reading_database = &reading; }

Database &publishing_database(Database &database) { return source(database); }

Published published_board_json(Database &database, const Competition &competition) {
    return published(competition.id, competition.changes, Kind::kBoardJson, [&] {
        return board_json(ranked_board(board_entries(source(database), competition.id)));
    });
}

Published published_board_page(Database &database, const Competition &competition) {
    return published(competition.id, competition.changes, Kind::kBoardPage, [&] {
        Database &from = source(database);
        return board_page(competition, ranked_board(board_entries(from, competition.id)),
                          competition_decisions(from, competition.id));
    });
}

Published published_report(Database &database, const Competition &competition) {
    return published(competition.id, competition.changes, Kind::kReport, [&] {
        return entries_report(competition, competition_entries(source(database), competition.id));
    });
}

Answer published_answer(const Request &request, const Published &published, const char *type) {
    Answer answer{200, type, published.text, {{"ETag", published.tag}, {"Vary", "Accept-Encoding"}}};
    // Asked again each time, and "not modified" while it is not.
    answer.headers.emplace_back("Cache-Control", "no-cache");
    if (request.header("If-None-Match") == published.tag) {
        answer.status = 304;
        answer.body = nullptr;
    } else if (request.header("Accept-Encoding").find("gzip") != std::string::npos) {
        answer.body = published.gzipped;
        answer.headers.emplace_back("Content-Encoding", "gzip");
    }
    return answer;
}
