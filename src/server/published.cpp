// SPDX-License-Identifier: MIT
// published.cpp -- each competition's board and report kept as made, with
// the count of changes it was made at, and made again when that moves.
#include "server/published.h"

#include "server/board.h"
#include "server/entry_check.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// Making something that took this long is never put off: a small
// competition's board is always the newest.
constexpr auto kAlwaysMakeAgain = std::chrono::milliseconds(2);

// One thing published: as made, at which count of changes, and how long
// making it took, which puts off the next making by nine times as long.
struct Made {
    std::mutex lock;
    std::condition_variable ready;
    std::shared_ptr<const std::string> text;
    long long changes = -1;
    bool making = false;
    Clock::duration took{};
    Clock::time_point next{};
};

enum class Kind { kBoardJson, kBoardPage, kReport };

std::mutex everything_lock;
std::map<std::pair<long long, Kind>, Made> everything;

Made &made_for(long long competition, Kind kind) {
    std::lock_guard<std::mutex> hold(everything_lock);
    return everything[{competition, kind}];
}

std::shared_ptr<const std::string> published(long long competition_id, long long changes, Kind kind,
                                             const std::function<std::string()> &make) {
    Made &made = made_for(competition_id, kind);
    std::unique_lock<std::mutex> hold(made.lock);
    for (;;) {
        const bool current = made.text && made.changes == changes;
        const bool put_off =
            made.text && (made.making || (made.took >= kAlwaysMakeAgain && Clock::now() < made.next));
        if (current || put_off) {
            return made.text;
        }
        if (!made.making) {
            break;
        }
        made.ready.wait(hold);  // nothing made yet: wait for the one being made
    }
    made.making = true;
    hold.unlock();
    const Clock::time_point start = Clock::now();
    std::shared_ptr<const std::string> text;
    try {
        text = std::make_shared<const std::string>(make());
    } catch (...) {
        hold.lock();
        made.making = false;
        made.ready.notify_all();
        throw;
    }
    const Clock::time_point end = Clock::now();
    hold.lock();
    made.text = text;
    made.changes = changes;
    made.making = false;
    made.took = end - start;
    made.next = end + 9 * made.took;
    made.ready.notify_all();
    return text;
}

}  // namespace

std::shared_ptr<const std::string> published_board_json(Database &database, const Competition &competition) {
    return published(competition.id, competition.changes, Kind::kBoardJson,
                     [&] { return board_json(ranked_board(board_entries(database, competition.id))); });
}

std::shared_ptr<const std::string> published_board_page(Database &database, const Competition &competition) {
    return published(competition.id, competition.changes, Kind::kBoardPage, [&] {
        return board_page(competition, ranked_board(board_entries(database, competition.id)),
                          competition_decisions(database, competition.id));
    });
}

std::shared_ptr<const std::string> published_report(Database &database, const Competition &competition) {
    return published(competition.id, competition.changes, Kind::kReport, [&] {
        return entries_report(competition, competition_entries(database, competition.id));
    });
}
