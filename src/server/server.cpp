// SPDX-License-Identifier: MIT
// server.cpp -- the public routes and their handlers, each request taken
// to its route with the organiser's session and token checked there once,
// and every fault of the server answered 503, never made a verdict.
#include "server/server.h"

#include "replay/replay.h"
#include "server/board.h"
#include "server/entry_check.h"
#include "server/escaping.h"
#include "server/organiser.h"
#include "server/pace.h"
#include "server/published.h"
#include "text/text.h"

#include <sodium.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace {

// The database and the page's folder, set once before the first request.
Database *served_database = nullptr;
// While this is empty, serve_page_file answers 404 to any path that reaches it.
std::string page_folder;

// The limit covers the whole form, so a replay may exceed kLargestReplay by part of the room left
// for the other fields and still arrive; post_entry measures the replay field again by itself.
constexpr size_t kLargestEntry = static_cast<size_t>(kLargestReplay) + kLargestForm;

// What the game's own page may load and run: its files, its WebAssembly,
// its workers, and the server's answers; nothing from elsewhere.
const char kGamePagePolicy[] =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data: blob:; "
    "media-src 'self' data: blob:; connect-src 'self'; worker-src 'self' blob:; manifest-src 'self'; "
    "object-src 'none'; frame-ancestors 'none'; base-uri 'none'; form-action 'self'";

long long now_seconds() { return static_cast<long long>(std::time(nullptr)); }

// Year, month and day with leading zeros sort as text in the order of time ("2031-09-30" <
// "2031-10-01"), which is what lets has_begun and is_open compare dates as plain strings.
std::string today(long long now) { return utc_text(static_cast<std::time_t>(now), "%Y-%m-%d"); }

// Compact, on one line. Bytes that are not valid UTF-8 are replaced instead of making dump throw,
// so odd text in a field cannot turn an answer into a failure.
std::string json_text(const nlohmann::json &json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Answer people_page(int status, std::string html) {
    Answer answer = page_answer(status, std::move(html));
    answer.headers.emplace_back("Content-Security-Policy", kPagePolicy);
    return answer;
}

const char kNoCompetition[] = "there is no such competition";

// What the organiser is shown of a body that was no entry; a client gets
// to leave only so many of them a minute, so a flood of junk writes nothing.
void keep_refusal(Database &database, const Request &request, long long competition, const std::string &body,
                  const std::string &reason) {
    // The turn is taken before any hashing or writing, so a client past its share costs nothing
    // more here.
    if (!take_refusal_turn(request.client, now_seconds())) {
        return;
    }
    Refusal refusal;
    refusal.competition = competition;
    refusal.received = now_seconds();
    refusal.address = request.client;
    // With no bytes in hand, as when the body was refused for its size, the request's own count
    // stands in for the length.
    refusal.size = static_cast<long long>(body.empty() ? request.body_size : body.size());
    const std::string name = request.field("name");
    // A name that name_problem objects to is kept as empty, not as sent.
    refusal.name = name_problem(name).empty() ? name : "";
    // Without bytes there is nothing to hash, and the refusal's hash stays as it was constructed.
    if (!body.empty()) {
        unsigned char digest[32];
        crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(body.data()),
                           body.size(), nullptr, 0);
        // Two hex digits for each of the 32 bytes, and the closing zero that sodium_bin2hex
        // writes.
        char hex[65];
        sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
        refusal.hash = hex;
    }
    refusal.prefix = body.substr(0, kRefusalPrefix);
    refusal.reason = reason;
    add_refusal(database, refusal);
}

Answer list_competitions(Database &database, const Request &, const Session &) {
    const long long now = now_seconds();
    std::string list;
    for (const Competition &competition : all_competitions(database)) {
        // An open competition has also begun, so `true` here agrees with the has_begun that
        // show_competition passes. One `now` serves the whole list, so midnight cannot fall
        // between two of its items.
        if (is_open(competition, now)) {
            list += (list.empty() ? "" : ",") + competition_json(dealt(database, competition, now), true);
        }
    }
    return json_answer(200, "[" + list + "]");
}

Answer show_competition(Database &database, const Request &request, const Session &) {
    const long long now = now_seconds();
    // The route's pattern holds one "{id}", so path_matches has put exactly one number in ids
    // before this handler runs.
    const std::optional<Competition> competition = find_competition(database, request.ids[0]);
    if (!competition) {
        return error_answer(404, kNoCompetition);
    }
    // Both calls get the same `now`: read apart, the clock could pass midnight between them and
    // show a begun competition without its seed dealt.
    return json_answer(200,
                       competition_json(dealt(database, *competition, now), has_begun(*competition, now)));
}

// Goes from the cheap refusals to the dear ones: the competition, the body's size, the dates, the
// form, the name, the replay's size, then the client's pace, and last the check and the store. A
// request turned away before the pace is asked uses no turn.
Answer post_entry(Database &database, const Request &request, const Session &) {
    const long long now = now_seconds();
    const std::optional<Competition> found = find_competition(database, request.ids[0]);
    if (!found) {
        return error_answer(404, kNoCompetition);
    }
    // answer_request lets a refused body through to this handler alone, so that it can be kept as
    // a refusal. It must be handled before the fields are looked at, since the form was not taken
    // in.
    if (request.body_refused) {
        keep_refusal(database, request, found->id, "", "larger than any replay the game writes");
        return error_answer(413, "the body is larger than any replay the game writes");
    }
    if (!is_open(*found, now)) {
        return error_answer(400, "the competition is not open: it runs from " + found->from + " to " +
                                     found->until + " (UTC)");
    }
    if (request.form_broken) {
        return error_answer(400, "the form cannot be read: cut short, or a field sent twice");
    }
    // Presence is tested here, not content: an empty field passes. The fields.at("replay") further
    // down relies on this loop and would throw without it.
    for (const char *field : {"name", "code", "replay"}) {
        if (request.fields.count(field) == 0) {
            return error_answer(400,
                                "an entry is a form (multipart/form-data) with a name, a code and a "
                                "replay; this one has no field '" +
                                    std::string(field) + "'");
        }
    }
    StoredEntry entry;
    entry.competition = found->id;
    entry.name = request.field("name");
    entry.received = now;
    const std::string problem = name_problem(entry.name);
    if (!problem.empty()) {
        return error_answer(400, problem);
    }
    const std::string &replay = request.fields.at("replay");
    // Reached when the whole form fits kLargestEntry but the replay alone is over its own limit.
    // Here the bytes are in hand, so the refusal gets a hash and a prefix.
    if (replay.size() > static_cast<size_t>(kLargestReplay)) {
        keep_refusal(database, request, found->id, replay, "larger than any replay the game writes");
        return error_answer(413, "the replay is larger than any the game writes");
    }
    // Only kept entries count against the client's pace: a turn taken here
    // is given back when no entry is kept.
    if (!take_entry_turn(request.client, now)) {
        // No turn was granted, so none is given back on this way out.
        Answer refused =
            error_answer(429, "more than " + std::to_string(entries_per_minute()) +
                                  " entries a minute from one address: wait a minute and send it again");
        refused.headers.emplace_back("Retry-After", "60");
        return refused;
    }
    // From here on a turn is held. Both ways out that keep no entry, the return for what is no
    // replay and the catch, must give it back; a new early return in this block has to do the
    // same.
    try {
        // Dealt before the check, so that in a one-seed competition the entry is held against the
        // seed. The `now` that found the competition open is used again, so the day cannot change
        // in between.
        const Competition competition = dealt(database, *found, now);
        // The check writes its findings into `entry`, whose reason is read just below. Anything
        // other than kNotAReplay goes on to be stored with its verdict, so a replay that fails the
        // check is still an entry and is answered 201.
        if (check_entry(competition, request.field("code"), replay, static_cast<std::time_t>(now), entry) ==
            SentReplay::kNotAReplay) {
            give_back_entry_turn(request.client);
            keep_refusal(database, request, found->id, replay, entry.reason);
            return error_answer(400, "this is no replay: " + entry.reason);
        }
        // A throw from here lands in the catch below, which returns the turn; answer_request then
        // turns a DatabaseError into a 503 that asks the client to send again.
        entry.id = add_entry(database, entry, replay, request.client);
    } catch (...) {
        give_back_entry_turn(request.client);
        throw;
    }
    nlohmann::json answer = {{"entry", entry.id}, {"verdict", entry.verdict}, {"reason", entry.reason}};
    // The key is present even when the entry has no score, as null, so a client can tell "no
    // score" from a score of 0.
    answer["score"] = entry.score ? nlohmann::json(*entry.score) : nlohmann::json(nullptr);
    return json_answer(201, json_text(answer));
}

// The competition is looked up on the connection the board is made from, not on `database`,
// because its count of changes decides whether the kept board is still current. Count and board
// thus come from the same view of the data.
Answer show_board(Database &database, const Request &request, const Session &) {
    const std::optional<Competition> competition =
        find_competition(publishing_database(database), request.ids[0]);
    if (!competition) {
        return error_answer(404, kNoCompetition);
    }
    return published_answer(request, published_board_json(database, *competition), "application/json");
}

// Works as show_board does: the lookup on the publishing connection supplies the count of changes
// the kept report is compared with.
Answer show_report(Database &database, const Request &request, const Session &) {
    const std::optional<Competition> competition =
        find_competition(publishing_database(database), request.ids[0]);
    if (!competition) {
        return error_answer(404, kNoCompetition);
    }
    return published_answer(request, published_report(database, *competition),
                            "text/tab-separated-values; charset=utf-8");
}

// Only a game, that is a replay the check played, is served to anyone.
Answer show_replay(Database &database, const Request &request, const Session &) {
    bool played = false;
    // `played` is set by the call. A replay that is stored but was not played gets the same 404 as
    // an unknown id, so the answer does not tell the two apart.
    std::optional<std::string> replay = entry_replay(database, request.ids[0], &played);
    if (!replay || !played) {
        return error_answer(404, "there is no such game");
    }
    // The text is moved into the shared body, not copied, so `replay` must not be read after this.
    return Answer{
        200, "text/plain; charset=utf-8", std::make_shared<const std::string>(std::move(*replay)), {}};
}

Answer show_board_page(Database &database, const Request &request, const Session &) {
    const std::optional<Competition> competition =
        find_competition(publishing_database(database), request.ids[0]);
    if (!competition) {
        return people_page(404,
                           "<!DOCTYPE html><title>Not found</title><p>There is no such competition.</p>\n");
    }
    Answer answer =
        published_answer(request, published_board_page(database, *competition), "text/html; charset=utf-8");
    // published_answer builds a new Answer for each request, so adding a header here leaves the
    // kept page alone. The policy goes out with a 304 as well.
    answer.headers.emplace_back("Content-Security-Policy", kPagePolicy);
    return answer;
}

// Matches the ending exactly, case included: "a.mjs" does not end in ".js", so the order of the
// list does not matter. An ending not listed is sent as plain bytes.
const char *content_type_of(const std::string &path) {
    const std::pair<const char *, const char *> types[] = {{".html", "text/html; charset=utf-8"},
                                                           {".js", "text/javascript"},
                                                           {".mjs", "text/javascript"},
                                                           {".css", "text/css"},
                                                           {".wasm", "application/wasm"},
                                                           {".json", "application/json"},
                                                           {".webmanifest", "application/manifest+json"},
                                                           {".png", "image/png"},
                                                           {".svg", "image/svg+xml"},
                                                           {".ico", "image/x-icon"},
                                                           {".txt", "text/plain; charset=utf-8"}};
    for (const auto &type : types) {
        const std::string ending = type.first;
        // The size is tested first because the subtraction is unsigned and would wrap for a path
        // shorter than the ending.
        if (path.size() >= ending.size() &&
            path.compare(path.size() - ending.size(), ending.size(), ending) == 0) {
            return type.second;
        }
    }
    return "application/octet-stream";
}

// A path of plain names below the folder: letters, digits, '-', '_' and
// '.', none empty or beginning with '.', so never a way out of it, a hidden
// file or the folder itself.
bool plain_page_path(const std::string &path) {
    // A lone "/" fails here, which is why serve_page_file turns it into "/index.html" beforehand.
    if (path.size() < 2 || path[0] != '/') {
        return false;
    }
    for (const std::string &name : split_at(path.substr(1), '/')) {
        // For "/js/../x" the name ".." begins with '.' and the path is refused. The cast matters:
        // isalnum is undefined for a negative char, which a byte above 127 can be.
        if (name.empty() || name[0] == '.' || !std::all_of(name.begin(), name.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
            })) {
            return false;
        }
    }
    return true;
}

// A file of the page, its .gz beside it to a browser that takes gzip.
Answer serve_page_file(Database &, const Request &request, const Session &) {
    const std::string path = request.path == "/" ? "/index.html" : request.path;
    // The empty folder has to be caught first: the file name is folder plus path, so with no
    // folder "/index.html" would be looked for at the root of the file system.
    if (page_folder.empty() || !plain_page_path(path)) {
        return error_answer(404, "not found");
    }
    const std::string file = page_folder + path;
    const bool gzip = request.header("Accept-Encoding").find("gzip") != std::string::npos;
    std::string bytes, problem;
    // The type is taken from the path as asked, without ".gz", since the compressed copy is the
    // same content with another encoding. Vary is set on both forms so that a cache keeps them
    // apart.
    Answer answer{200, content_type_of(path), nullptr, {{"Vary", "Accept-Encoding"}}};
    answer.headers.emplace_back("Content-Security-Policy", kGamePagePolicy);
    // When the ".gz" is missing or cannot be read, the next branch tries the plain file, so
    // compressed copies are optional for each file. Either is read up to 64 MiB (64 * 1,048,576
    // bytes).
    if (gzip && read_regular_file((file + ".gz").c_str(), 64u << 20, bytes, problem) == FileRead::kRead) {
        answer.headers.emplace_back("Content-Encoding", "gzip");
    } else if (read_regular_file(file.c_str(), 64u << 20, bytes, problem) != FileRead::kRead) {
        return error_answer(404, "not found");
    }
    answer.body = std::make_shared<const std::string>(std::move(bytes));
    return answer;
}

// A limit of 0 marks a route that takes no body; posting an entry is the one route here that does.
std::vector<Route> public_routes() {
    return {
        {"GET", "/api/competitions", Access::kAnyone, 0, list_competitions},
        {"GET", "/api/competitions/{id}", Access::kAnyone, 0, show_competition},
        {"POST", "/api/competitions/{id}/entries", Access::kAnyone, kLargestEntry, post_entry},
        {"GET", "/api/competitions/{id}/board", Access::kAnyone, 0, show_board},
        {"GET", "/api/competitions/{id}/report.tsv", Access::kAnyone, 0, show_report},
        {"GET", "/api/entries/{id}/replay", Access::kAnyone, 0, show_replay},
        {"GET", "/competitions/{id}", Access::kAnyone, 0, show_board_page},
    };
}

// An id in a path: 1 to 15 digits, not 0; anything else is no route's.
bool read_id(const std::string &text, long long &id) {
    uint64_t value = 0;
    if (text.size() > 15 || !read_digits(text, 15, value) || value == 0) {
        return false;
    }
    // Fifteen digits reach at most 999,999,999,999,999, well inside a long long, so the cast
    // cannot overflow. `id` is left untouched on failure.
    id = static_cast<long long>(value);
    return true;
}

// Compares piece by piece between slashes. "/api/competitions/{id}/board" against
// "/api/competitions/12/board" leaves ids as {12}; against "/api/competitions/x/board" it fails at
// the third name. A failed match may leave numbers in ids, so each try starts by clearing them.
bool path_matches(const std::string &pattern, const std::string &path, std::vector<long long> &ids) {
    ids.clear();
    const std::vector<std::string> want = split_at(pattern, '/');
    const std::vector<std::string> have = split_at(path, '/');
    for (size_t i = 0; i < want.size(); i++) {
        // A "*" counts as a wildcard only as the last piece, and it needs at least one piece of
        // the path to stand for.
        if (want[i] == "*" && i + 1 == want.size()) {
            return have.size() >= want.size();
        }
        long long id = 0;
        // The length is tested before have[i] is read; a path shorter than the pattern stops here.
        if (i >= have.size() || (want[i] == "{id}" ? !read_id(have[i], id) : want[i] != have[i])) {
            return false;
        }
        if (want[i] == "{id}") {
            ids.push_back(id);
        }
    }
    // Refuses a path that matched the whole pattern but goes on beyond it.
    return have.size() == want.size();
}

bool changes_something(const std::string &method) { return method != "GET" && method != "HEAD"; }

// The organiser's routes refuse anyone without a live session: a page for
// people is taken to the login, a script gets JSON; a change also needs the
// session's token.
Answer refused_for_organiser(const Request &request, bool logged_in) {
    const bool script = request.path.rfind("/api/", 0) == 0;
    // Only a read is sent to the login page: a redirected change would lose its body, so it gets
    // the 403 below.
    if (!logged_in && !changes_something(request.method) && !script) {
        return see_other("/organiser/login");
    }
    const char *why = logged_in ? "this change did not come from the organiser's own page"
                                : "log in as the organiser first";
    if (script) {
        return error_answer(403, why);
    }
    return people_page(403, "<!DOCTYPE html><title>Refused</title><p>" + std::string(why) +
                                ": <a href=\"/organiser/login\">log in</a>.</p>\n");
}

// Asked with the request's head, before a handler runs, so it can go by method and path alone. An
// address without a route gets 0, so no body is taken for it.
size_t largest_body_of(const Request &head) {
    std::vector<long long> ids;
    const Route *route = route_for(head.method, head.path, ids);
    return route != nullptr ? route->largest_body : 0;
}

Answer answer_request(Request &request) {
    // Also fills request.ids, which the handlers index without checking.
    const Route *route = route_for(request.method, request.path, request.ids);
    if (route == nullptr) {
        return error_answer(404, "not found");
    }
    try {
        // Stays empty for a route open to anyone; a handler may rely on its contents only when the
        // route's access is kOrganiser.
        Session session;
        if (route->access == Access::kOrganiser) {
            // The session comes before the token, as the token is compared with the one this
            // session holds.
            const std::optional<Session> live = session_of(*served_database, request);
            if (!live) {
                return refused_for_organiser(request, false);
            }
            if (changes_something(request.method) && !carries_token(request, *live)) {
                return refused_for_organiser(request, true);
            }
            session = *live;
        }
        // Placed after the access check, so someone without a session learns of that and not of
        // the size. post_entry is let through because it records the refusal and answers 413
        // itself.
        if (request.body_refused && route->handle != post_entry) {
            return error_answer(413, "the body is larger than this address takes");
        }
        return route->handle(*served_database, request, session);
    } catch (const DatabaseError &error) {
        // The database refuses: nothing was acknowledged, the client may send again.
        std::fprintf(stderr, "twinflip-server: the database refused: %s\n", error.what());
        // The details go to stderr above; the client is told only that it may try again.
        Answer answer =
            error_answer(503, "the competition's database cannot take this now; send it again later");
        answer.headers.emplace_back("Retry-After", "5");
        return answer;
    } catch (const ServerFault &fault) {
        std::fprintf(stderr, "twinflip-server: %s\n", fault.what());
        Answer answer = error_answer(503, "the server cannot check entries now; send it again later");
        answer.headers.emplace_back("Retry-After", "5");
        return answer;
    } catch (const std::exception &error) {
        // Leaves the try and falls to the 500 below. The narrower catches must stay ahead of this
        // one, since the first that fits is taken.
        std::fprintf(stderr, "twinflip-server: %s\n", error.what());
    }
    return error_answer(500, "the server failed");
}

}  // namespace

// A const at namespace scope is private to its file unless declared extern before; the declaration
// in routes.h is what lets other files link to this one. With 'none' as the default and no
// script-src, these pages run no script.
const char kPagePolicy[] =
    "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; frame-ancestors 'none'; base-uri 'none'; "
    "form-action 'self'";

const std::vector<Route> &all_routes() {
    // Built on the first call, once even if several threads arrive together, and never changed
    // after, so the pointers route_for hands out stay good while the program runs.
    static const std::vector<Route> routes = [] {
        std::vector<Route> every = public_routes();
        // organiser_routes() is called twice, so both calls must return the same container for the
        // two iterators to form a range.
        every.insert(every.end(), organiser_routes().begin(), organiser_routes().end());
        every.push_back(Route{"GET", "/*", Access::kAnyone, 0, serve_page_file});
        return every;
    }();
    return routes;
}

const Route *route_for(const std::string &method, const std::string &path, std::vector<long long> &ids) {
    // Looked up as GET, so one table entry serves both methods; the request itself keeps HEAD.
    const std::string as = method == "HEAD" ? "GET" : method;
    for (const Route &route : all_routes()) {
        if (as == route.method && path_matches(route.pattern, path, ids)) {
            return &route;
        }
    }
    // The last pattern tried may have read a number before it failed, so the list is emptied for
    // the caller.
    ids.clear();
    return nullptr;
}

bool has_begun(const Competition &competition, long long now) { return today(now) >= competition.from; }

bool is_open(const Competition &competition, long long now) {
    const std::string day = today(now);
    // Both ends are included: with `until` at "2031-05-03", the competition is open through
    // 23:59:59 UTC of that day.
    return day >= competition.from && day <= competition.until;
}

Competition dealt(Database &database, const Competition &competition, long long now) {
    // Returned unchanged when it is not a one-seed competition, when its seed is already dealt, or
    // before the first day. The last keeps the seed from being drawn, and so from being shown,
    // early.
    if (!competition.one_seed || competition.seed || !has_begun(competition, now)) {
        return competition;
    }
    // Within the first day, and never later than now: the seed is a game's
    // start, so the report's signs read it as one played in time.
    std::time_t first = 0;
    read_utc_date(competition.from, false, first);
    // The number of seconds to draw from. At 99 seconds into the first day it is 100, and
    // randombytes_uniform(100) gives 0 to 99, so the latest draw is `now` itself. From the end of
    // that day it stays at 86,400, whose largest offset, 86,399, is the day's last second. The
    // lower bound of 1 keeps the unsigned cast from seeing zero or less.
    const long long span = std::max(1LL, std::min<long long>(24 * 60 * 60, now - first + 1));
    Competition with_seed = competition;
    // The seed taken is the one deal_seed returns, not the number drawn for it here. The caller's
    // competition is left as it was, so the returned copy must be used.
    with_seed.seed =
        deal_seed(database, competition.id,
                  static_cast<long long>(first) + randombytes_uniform(static_cast<uint32_t>(span)));
    return with_seed;
}

bool serve(Database &database, Database &reading, const ServerOptions &options, std::string &problem) {
    // Everything is set before serve_http starts, because requests read these globals without a
    // lock. Both databases are kept as pointers, so they must outlive the serving.
    served_database = &database;
    publish_from(reading);
    page_folder = options.page_folder;
    set_entries_per_minute(options.entries_per_minute);
    set_secure_cookies(options.secure_cookies);
    return serve_http(options.http, Site{largest_body_of, answer_request}, problem);
}
