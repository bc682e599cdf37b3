// SPDX-License-Identifier: MIT
// board.cpp -- the board ranked, and written as JSON and as a page.
#include "server/board.h"

#include "server/escaping.h"
#include "text/text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

// Reduces a competition's entries to one ranked row for each name, and writes boards, competitions
// and decisions as JSON or HTML. The ranking comes first: board_json and board_page print the rows
// in the order given, with the ranks already in them. The rows point into the `entries` vector,
// which must therefore outlive them and not be resized while they are in use.
std::vector<BoardRow> ranked_board(const std::vector<BoardEntry> &entries) {
    std::map<std::string, const BoardEntry *> best;
    for (const BoardEntry &entry : entries) {
        // A name not met before gets a null pointer here, and the reference lets the next line
        // replace it inside the map.
        const BoardEntry *&held = best[entry.name];
        // Strictly greater, so among equal scores the entry earlier in `entries` stays: of 5, 7
        // and 7, the second is kept.
        held = held == nullptr || entry.score > held->score ? &entry : held;
    }
    std::vector<BoardRow> board;
    for (const auto &kept : best) {
        board.push_back(BoardRow{0, kept.second});
    }
    // std::sort promises no order for equal elements, so the lower id decides between equal scores
    // and the board comes out the same each time.
    std::sort(board.begin(), board.end(), [](const BoardRow &a, const BoardRow &b) {
        return a.entry->score != b.entry->score ? a.entry->score > b.entry->score : a.entry->id < b.entry->id;
    });
    // Runs forward because a tied row copies the rank already given to the row above: scores 90,
    // 80, 80, 70 get ranks 1, 2, 2, 4.
    for (size_t i = 0; i < board.size(); i++) {
        const bool tied = i > 0 && board[i].entry->score == board[i - 1].entry->score;
        board[i].rank = tied ? board[i - 1].rank : static_cast<long long>(i) + 1;
    }
    return board;
}

std::string board_json(const std::vector<BoardRow> &board) {
    nlohmann::json rows = nlohmann::json::array();
    for (const BoardRow &row : board) {
        rows.push_back({{"rank", row.rank},
                        {"name", row.entry->name},
                        {"score", row.entry->score},
                        {"entry", row.entry->id},
                        {"when", utc_stamp(static_cast<std::time_t>(row.entry->received))}});
    }
    // Written on one line, with UTF-8 left as it is. The `replace` handler puts U+FFFD in place of
    // bytes that are not UTF-8, where the default would throw and lose the whole board for one
    // name.
    return rows.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string competition_json(const Competition &competition, bool show_seed) {
    nlohmann::json object = {{"id", competition.id},
                             {"name", competition.name},
                             {"from", competition.from},
                             {"until", competition.until},
                             {"one_seed", competition.one_seed}};
    // Without permission or without a seed, the key is left out altogether, not written as null.
    if (show_seed && competition.seed) {
        object["seed"] = *competition.seed;
    }
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string readable_time(long long when) {
    return utc_text(static_cast<std::time_t>(when), "%Y-%m-%d %H:%M UTC");
}

std::string board_page(const Competition &competition, const std::vector<BoardRow> &board,
                       const std::vector<Decision> &decisions) {
    const std::string name = html_escaped(competition.name);
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>" +
        name +
        " - twinflip</title><style>body{font:16px/1.4 sans-serif;margin:1em auto;max-width:40em;padding:0 "
        "1em}table{border-collapse:collapse;width:100%}td,th{padding:.2em .5em;text-align:left}"
        "td.n{text-align:right}tr:nth-child(even){background:#eee}</style></head><body>\n<h1>" +
        name + "</h1>\n<p>" + html_escaped(competition.from) + " to " + html_escaped(competition.until) +
        " (UTC)" + (competition.one_seed ? ", one game dealt for everyone" : "") +
        ". <a href=\"/\">Play</a></p>\n";
    // An empty board does not end the page: the history below is still written when there are
    // decisions.
    if (board.empty()) {
        page += "<p>No entries on the board yet.</p>\n";
    } else {
        page +=
            "<table><thead><tr><th>Rank</th><th>Name</th><th>Score</th><th>When</th><th></th></tr></"
            "thead><tbody>\n";
        for (const BoardRow &row : board) {
            // Digits with at most a sign, so the id goes into the link unescaped: entry 7 links to
            // /?watch=/api/entries/7/replay.
            const std::string id = std::to_string(row.entry->id);
            page += "<tr><td class=\"n\">" + std::to_string(row.rank) + "</td><td>" +
                    html_escaped(row.entry->name) + "</td><td class=\"n\">" +
                    std::to_string(row.entry->score) + "</td><td>" + readable_time(row.entry->received) +
                    "</td><td><a href=\"/?watch=/api/entries/" + id + "/replay\">watch</a></td></tr>\n";
        }
        page += "</tbody></table>\n";
    }
    if (!decisions.empty()) {
        page += "<h2>History</h2>\n<ul>\n";
        for (const Decision &decision : decisions) {
            page += "<li>" + readable_time(decision.at) + ": entry " + std::to_string(decision.entry) + " (" +
                    html_escaped(decision.entrant) + ") " +
                    (decision.disqualified ? "disqualified" : "reinstated") + ": " +
                    html_escaped(decision.reason) + "</li>\n";
        }
        page += "</ul>\n";
    }
    return page + "</body></html>\n";
}
