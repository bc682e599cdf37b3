// SPDX-License-Identifier: MIT
// limits_test.cpp -- what an anonymous client can make the running server
// do, over loopback: bodies and heads bounded while they are read, slow and
// idle clients let go at their deadline while others are served, a cap of
// connections per address, only games kept, each client's entries counted
// apart, guesses at the password slowed, faults of the server answered 503,
// what many read made once per change, and the small things every answer
// carries. Each case bounded in count and time.
#include "replay/replay.h"
#include "server/database.h"
#include "server/store.h"
#include "server_support.h"
#include "support/program.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kSolvedCode[] = "9EmX2GYaBP0E";

// A server on a fresh place of the engine, with an open competition.
struct Served {
    std::vector<std::string> place;
    std::string competition;
    RunningServer server;

    Served(const std::string &engine, std::vector<std::string> options,
           const std::vector<std::string> &environment = {}) {
        place = fresh_place(engine);
        competition = add_competition_by_command(place, "Cup", "2026-01-01", "2099-12-31");
        options.insert(options.begin(), place.begin(), place.end());
        server.start(options, environment);
    }
    std::string entries_path() const { return "/api/competitions/" + competition + "/entries"; }
    size_t entries_kept() const {
        return competition_entries(*open_place(place), std::stoll(competition)).size();
    }
};

class EngineLimits : public ::testing::TestWithParam<std::string> {};

// A chunked body, in chunks of 64 KiB, ended or not.
std::string chunked(const std::string &body, bool ended = true) {
    std::string out;
    for (size_t at = 0; at < body.size(); at += 65536) {
        const std::string piece = body.substr(at, 65536);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        out += size + piece + "\r\n";
    }
    return out + (ended ? "0\r\n\r\n" : "");
}

std::string chunked_post(const std::string &path, const std::string &body) {
    return "POST " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: " + kEntryType +
           "\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(body);
}

std::string get_request(const std::string &path, const std::string &headers = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n";
}

// A body or a head too large is refused while it streams in: answered with
// a refusal, or the connection closed, within seconds, and nothing kept.
TEST_P(EngineLimits, BodiesAndHeadsAreBoundedWhileTheyAreRead) {
    Served served(GetParam(), {"--entries-per-minute", "1000"});
    const std::string solved = replay_text("solved.replay");
    const std::string path = served.entries_path();
    std::string many_headers;
    for (int i = 0; i < 200000; i++) {
        many_headers += "X-" + std::to_string(i) + ": v\r\n";
    }
    const struct {
        const char *what;
        std::string request;
        int status;  // 0: refused, by a 4xx or by closing
    } cases[] = {
        {"a chunked entry within the limit", chunked_post(path, entry_form("chunky", kSolvedCode, solved)),
         201},
        {"a chunked body past the limit",
         chunked_post(path, entry_form("big", kSolvedCode, std::string(9 << 20, 'a'))), 0},
        {"a body announced past the limit", post_request(path, kEntryType, "x", "100000000"), 413},
        {"a length that is no number", post_request(path, kEntryType, "x", "-1"), 400},
        {"a length past any number", post_request(path, kEntryType, "x", "99999999999999999999999"), 413},
        {"200,000 headers", get_request("/api/competitions", many_headers), 0},
        {"one header of a mebibyte",
         get_request("/api/competitions", "X-Big: " + std::string(1 << 20, 'b') + "\r\n"), 0},
        {"an address of a hundred kilobytes", get_request("/" + std::string(100000, 'p')), 0},
    };
    for (const auto &sent : cases) {
        const Clock::time_point start = Clock::now();
        const RawAnswer answer = raw_request(served.server.port, sent.request, 10);
        EXPECT_FALSE(answer.timed_out) << sent.what << ": no answer within 10 s";
        if (sent.status == 0) {
            EXPECT_TRUE(answer.status == 0 || (answer.status >= 400 && answer.status < 500))
                << sent.what << ": " << answer.status;
        } else {
            EXPECT_EQ(answer.status, sent.status) << sent.what << ": " << answer.body;
        }
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << sent.what << " was not refused at once";
    }
    EXPECT_EQ(served.entries_kept(), 1u) << "only the chunked entry within the limit";
}

// What anyone sends that is no game is refused and never kept or served;
// the organiser sees what it was in the review, and only the organiser.
TEST_P(EngineLimits, OnlyGamesAreKeptAndServed) {
    Served served(GetParam(), {"--entries-per-minute", "1000"});
    std::string random(4096, '\0');
    std::mt19937 draw(20261218);
    for (char &c : random) {
        c = static_cast<char>(draw());
    }
    const struct {
        const char *what;
        std::string replay;
        int status;
    } bodies[] = {
        {"an empty file", "", 400},
        {"random bytes", random, 400},
        {"a page", "<html><script>alert(1)</script></html>", 400},
        {"8 MiB of junk", std::string(8 << 20, 'j'), 400},
        {"a replay larger than the game reads", "twinflip-replay 1 1.1\n" + std::string(kLargestReplay, '0'),
         413},
    };
    const std::unique_ptr<httplib::Client> client = client_of(served.server.port);
    for (const auto &body : bodies) {
        const httplib::Result sent = send_entry(*client, served.competition, "junk", "x", body.replay);
        ASSERT_TRUE(sent) << body.what;
        EXPECT_EQ(sent->status, body.status) << body.what << ": " << sent->body;
    }
    EXPECT_EQ(served.entries_kept(), 0u);
    EXPECT_EQ(client->Get("/api/entries/1/replay")->status, 404);
    EXPECT_EQ(
        client->Get(("/api/competitions/" + served.competition + "/report.tsv").c_str())->body.find("junk"),
        std::string::npos);

    // A replay only a newer twinflip reads is kept for the organiser, and
    // served to no one else.
    const long long newer = entry_id(
        send_entry(*client, served.competition, "future", "x", "twinflip-replay 9 9.0\nseed 1\n0 at 1 1\n"));
    ASSERT_NE(newer, 0);
    EXPECT_EQ(client->Get(("/api/entries/" + std::to_string(newer) + "/replay").c_str())->status, 404);
    const long long game =
        entry_id(send_entry(*client, served.competition, "player", "x", replay_text("solved.replay")));
    EXPECT_EQ(client->Get(("/api/entries/" + std::to_string(game) + "/replay").c_str())->status, 200)
        << "a game refused for its code is still a game";

    set_password_by_command(served.place, "organiser's own");
    const httplib::Result login =
        client->Post("/organiser/login", httplib::Params{{"password", "organiser's own"}});
    ASSERT_TRUE(login);
    const std::string cookie = login->get_header_value("Set-Cookie");
    const httplib::Headers with_cookie = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
    const std::string review =
        client->Get(("/organiser/competitions/" + served.competition).c_str(), with_cookie)->body;
    for (const char *shown :
         {"8388608", "&lt;html&gt;&lt;script&gt;", "127.0.0.1", "larger than any replay"}) {
        EXPECT_NE(review.find(shown), std::string::npos) << shown << " is not in the review";
    }
    EXPECT_EQ(
        client->Get(("/organiser/entries/" + std::to_string(newer) + "/replay").c_str(), with_cookie)->body,
        "twinflip-replay 9 9.0\nseed 1\n0 at 1 1\n");
}

// A fault of the server's own is answered 503 and keeps nothing; a folder
// for the checks taken away is made again, and the server recovers as soon
// as it can, without a restart; the board and report, made without the
// check, are served all along.
TEST_P(EngineLimits, FaultsOfTheServerAre503AndNeverAVerdict) {
    const std::string checks = scratch_folder();
    Served served(GetParam(), {"--entries-per-minute", "1000"}, {"TMPDIR=" + checks});
    const std::unique_ptr<httplib::Client> client = client_of(served.server.port);
    const std::string solved = replay_text("solved.replay");
    const std::string board_path = "/api/competitions/" + served.competition + "/board";
    const auto folder = [&] {
        for (const auto &item : fs::directory_iterator(checks)) {
            return item.path();
        }
        return fs::path();
    };
    const fs::path made = folder();
    ASSERT_FALSE(made.empty());
    const struct {
        const char *what;
        std::function<void()> fault;
        int status;
    } faults[] = {
        {"all well", [] {}, 201},
        {"the folder taken away", [&] { fs::remove_all(made); }, 201},
        {"a file in the folder's place",
         [&] {
             fs::remove_all(made);
             std::ofstream(made) << "in the way";
         },
         503},
        {"the file gone again", [&] { fs::remove(made); }, 201},
    };
    size_t kept = 0;
    for (const auto &fault : faults) {
        fault.fault();
        const httplib::Result sent = send_entry(*client, served.competition, "alice", kSolvedCode, solved);
        ASSERT_TRUE(sent) << fault.what;
        EXPECT_EQ(sent->status, fault.status) << fault.what << ": " << sent->body;
        if (sent->status == 201) {
            EXPECT_EQ(nlohmann::json::parse(sent->body)["verdict"], "kept") << fault.what;
            kept++;
        } else {
            EXPECT_FALSE(sent->get_header_value("Retry-After").empty());
            const httplib::Result report =
                client->Get(("/api/competitions/" + served.competition + "/report.tsv").c_str());
            EXPECT_EQ(report->status, 200);
            EXPECT_EQ(report->body.find("cannot check"), std::string::npos) << report->body;
            EXPECT_EQ(nlohmann::json::parse(client->Get(board_path.c_str())->body).size(), 1u);
        }
        EXPECT_EQ(served.entries_kept(), kept) << fault.what;
    }
}

// The board and the report are made from the entries alone, never their
// replays, once for each change, and show a change another process made.
TEST_P(EngineLimits, WhatManyReadIsMadeOncePerChangeWithoutTheReplays) {
    Served served(GetParam(), {"--entries-per-minute", "1000"});
    const std::unique_ptr<httplib::Client> client = client_of(served.server.port);
    const std::string solved = replay_text("solved.replay");
    ASSERT_NE(entry_id(send_entry(*client, served.competition, "alice", kSolvedCode, solved)), 0);
    ASSERT_NE(entry_id(send_entry(*client, served.competition, "bob", "x", solved)), 0);
    const std::vector<std::string> paths = {"/api/competitions/" + served.competition + "/board",
                                            "/api/competitions/" + served.competition + "/report.tsv",
                                            "/competitions/" + served.competition};
    std::vector<std::string> first;
    for (const std::string &path : paths) {
        first.push_back(client->Get(path.c_str())->body);
    }
    // Gzipped to a client that takes it, "not modified" to one that has it.
    const RawAnswer gzipped =
        raw_request(served.server.port, get_request(paths[0], "Accept-Encoding: gzip\r\n"), 10);
    EXPECT_EQ(header_of(gzipped, "Content-Encoding"), "gzip");
    const std::string tag = header_of(gzipped, "ETag");
    EXPECT_FALSE(tag.empty());
    EXPECT_EQ(
        raw_request(served.server.port, get_request(paths[0], "If-None-Match: " + tag + "\r\n"), 10).status,
        304);
    // Without a replay left in the store, all of them stand as they were.
    open_place(served.place)->run("DELETE FROM replays");
    for (size_t i = 0; i < paths.size(); i++) {
        EXPECT_EQ(client->Get(paths[i].c_str())->body, first[i]) << paths[i];
    }
    // Another process on the same store takes an entry: this one shows it.
    RunningServer other;
    other.start(served.place);
    ASSERT_NE(entry_id(send_entry(*client_of(other.port), served.competition, "carol", kSolvedCode, solved)),
              0);
    for (size_t i = 0; i < paths.size(); i++) {
        const std::string now = eventually(*client, paths[i], [](const std::string &made) {
            return made.find("carol") != std::string::npos;
        });
        EXPECT_NE(now.find("carol"), std::string::npos) << paths[i];
        EXPECT_EQ(now.find("cannot check"), std::string::npos) << paths[i] << ": " << now;
    }
}

INSTANTIATE_TEST_SUITE_P(Both, EngineLimits, ::testing::Values("sqlite", "postgresql"), engine_name);

// Clients that send a byte now and then, or nothing: everyone else is
// answered meanwhile, and each slow one is let go at its deadline.
TEST(SlowClients, AreLetGoAtTheirDeadlineAndHoldNoOneUp) {
    Served served("sqlite", {"--request-seconds", "3"});
    std::vector<int> slow;
    const std::string body_head = "POST " + served.entries_path() +
                                  " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + kEntryType +
                                  "\r\nContent-Length: 5000\r\n\r\n--XyZ\r\n";
    for (int i = 0; i < 68; i++) {
        // Eight addresses hold eight each, inside the cap of each address.
        const int connection =
            open_connection(served.server.port, "127.0.0." + std::to_string(10 + i % 9), 10);
        ASSERT_GE(connection, 0);
        const std::string start = i < 64 ? "GET /api/competitions HTTP/1.1\r\nHo" : body_head;
        send(connection, start.data(), start.size(), MSG_NOSIGNAL);
        slow.push_back(connection);
    }
    std::atomic<bool> dripping{true};
    std::thread drip([&] {
        while (dripping) {
            for (const int connection : slow) {
                send(connection, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });
    // Honest clients, all answered at once meanwhile.
    const std::string solved = replay_text("solved.replay");
    for (int i = 0; i < 6; i++) {
        const RawAnswer listed =
            raw_request(served.server.port, get_request("/api/competitions"), 5, "127.0.0.2");
        EXPECT_EQ(listed.status, 200) << "honest request " << i;
    }
    EXPECT_EQ(raw_request(
                  served.server.port,
                  post_request(served.entries_path(), kEntryType, entry_form("honest", kSolvedCode, solved)),
                  5, "127.0.0.2")
                  .status,
              201);
    // Every slow connection is closed by the server by its deadline (3 s):
    // all of them within 10 s, looked at together.
    int let_go = 0;
    std::vector<bool> closed(slow.size(), false);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (let_go < static_cast<int>(slow.size()) && Clock::now() < deadline) {
        std::vector<pollfd> open;
        for (size_t i = 0; i < slow.size(); i++) {
            if (!closed[i]) {
                open.push_back(pollfd{slow[i], POLLIN, 0});
            }
        }
        poll(open.data(), open.size(), 200);
        for (size_t i = 0, o = 0; i < slow.size(); i++) {
            if (closed[i] || (open[o++].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            char block[4096];
            const ssize_t got = recv(slow[i], block, sizeof block, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                closed[i] = true;
                let_go++;
            }
        }
    }
    dripping = false;
    drip.join();
    for (const int connection : slow) {
        close(connection);
    }
    EXPECT_EQ(let_go, 68) << "connections still held after 10 s";
}

TEST(SlowClients, OneAddressHoldsNoMoreConnectionsThanItsShare) {
    Served served("sqlite", {"--connections-per-address", "4"});
    std::vector<int> held;
    for (int i = 0; i < 4; i++) {
        held.push_back(open_connection(served.server.port, "127.0.0.20", 10));
        ASSERT_GE(held.back(), 0);
    }
    // A fifth from that address is closed at once; another address is served.
    const RawAnswer fifth =
        raw_request(served.server.port, get_request("/api/competitions"), 5, "127.0.0.20");
    EXPECT_FALSE(fifth.timed_out);
    EXPECT_EQ(fifth.status, 0) << fifth.head;
    EXPECT_EQ(raw_request(served.server.port, get_request("/api/competitions"), 5, "127.0.0.21").status, 200);
    close(held.back());
    held.pop_back();
    // Once one of its four is closed, the address may open another.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (status != 200 && Clock::now() < deadline) {
        status = raw_request(served.server.port, get_request("/api/competitions"), 5, "127.0.0.20").status;
    }
    EXPECT_EQ(status, 200);
    for (const int connection : held) {
        close(connection);
    }
}

// Each client's entries are counted apart, across competitions, by the
// address the trusted proxy forwards; refusals count for nothing.
TEST(EntriesPerMinute, CountEachClientsKeptEntriesAcrossCompetitions) {
    Served served("sqlite", {"--entries-per-minute", "2", "--trusted-proxy", "127.0.0.1"});
    const std::string other = add_competition_by_command(served.place, "Other", "2026-01-01", "2099-12-31");
    const std::string solved = replay_text("solved.replay");
    const struct {
        const char *who;
        const char *from;       // the connection's address
        const char *forwarded;  // the X-Forwarded-For it sends
        bool other_competition;
        bool junk;
        int status;
    } steps[] = {
        {"A", "127.0.0.2", "", false, false, 201},
        {"A in the other competition", "127.0.0.2", "", true, false, 201},
        {"A, a third", "127.0.0.2", "", false, false, 429},
        {"A, a third, elsewhere", "127.0.0.2", "", true, false, 429},
        {"B", "127.0.0.3", "", false, false, 201},
        {"C's junk", "127.0.0.4", "", false, true, 400},
        {"C's junk", "127.0.0.4", "", false, true, 400},
        {"C's junk", "127.0.0.4", "", false, true, 400},
        {"C", "127.0.0.4", "", false, false, 201},
        {"C", "127.0.0.4", "", true, false, 201},
        {"D behind the proxy", "127.0.0.1", "192.0.2.7", false, false, 201},
        {"D behind the proxy", "127.0.0.1", "192.0.2.7", false, false, 201},
        {"D behind the proxy, a third", "127.0.0.1", "10.0.0.1, 192.0.2.7", false, false, 429},
        {"E behind the proxy", "127.0.0.1", "192.0.2.8", false, false, 201},
        {"B claiming another address", "127.0.0.3", "192.0.2.9", false, false, 201},
        {"B claiming another address, a third", "127.0.0.3", "192.0.2.10", false, false, 429},
    };
    for (const auto &step : steps) {
        const std::string path =
            "/api/competitions/" + (step.other_competition ? other : served.competition) + "/entries";
        const std::string forwarded = std::string(step.forwarded).empty()
                                          ? ""
                                          : "X-Forwarded-For: " + std::string(step.forwarded) + "\r\n";
        const RawAnswer answer = raw_request(
            served.server.port,
            post_request(path, kEntryType, entry_form(step.who, kSolvedCode, step.junk ? "junk" : solved), "",
                         forwarded),
            10, step.from);
        EXPECT_EQ(answer.status, step.status) << step.who << ": " << answer.body;
    }
}

// Guessing the password costs the guesser's address time, and no one else's.
TEST(Login, WrongGuessesSlowTheirAddressOnly) {
    Served served("sqlite", {"--trusted-proxy", "127.0.0.1"});
    set_password_by_command(served.place, "the right one");
    const auto log_in = [&](const std::string &password, const std::string &from,
                            const std::string &forwarded = "") {
        const std::string body = "password=" + password;
        return raw_request(served.server.port,
                           post_request("/organiser/login", "application/x-www-form-urlencoded", body, "",
                                        forwarded.empty() ? "" : "X-Forwarded-For: " + forwarded + "\r\n"),
                           10, from);
    };
    const struct {
        const char *what;
        const char *password;
        const char *from;
        const char *forwarded;
        int pause_ms;  // before it, for the wait the guess before cost
        int status;
    } guesses[] = {
        {"a first wrong guess", "wrong", "127.0.0.2", "", 0, 403},
        {"a second", "wrong", "127.0.0.2", "", 0, 403},
        {"a third", "wrong", "127.0.0.2", "", 0, 403},
        {"a fourth, which costs a second", "wrong", "127.0.0.2", "", 0, 403},
        {"a fifth too soon", "wrong", "127.0.0.2", "", 0, 429},
        {"a fifth, which costs two seconds", "wrong", "127.0.0.2", "", 1100, 403},
        {"the right one at once", "the right one", "127.0.0.2", "", 0, 429},
        {"the right one from another address", "the right one", "127.0.0.3", "", 0, 303},
        {"one behind the proxy, wrong", "wrong", "127.0.0.1", "192.0.2.1", 0, 403},
        {"another behind the proxy, right", "the right one", "127.0.0.1", "192.0.2.2", 0, 303},
        {"the right one once the address has waited", "the right one", "127.0.0.2", "", 2100, 303},
    };
    for (const auto &guess : guesses) {
        std::this_thread::sleep_for(std::chrono::milliseconds(guess.pause_ms));
        const RawAnswer answer = log_in(guess.password, guess.from, guess.forwarded);
        EXPECT_EQ(answer.status, guess.status) << guess.what;
        if (guess.status == 429) {
            EXPECT_FALSE(header_of(answer, "Retry-After").empty()) << guess.what;
            EXPECT_NE(answer.body.find("try again in"), std::string::npos) << answer.body;
        }
    }
}

// What every answer carries, and small things each answered as it should be.
TEST(SmallThings, EveryAnswerCarriesTheSecurityHeaders) {
    const std::string page = scratch_folder();
    std::ofstream(page + "/index.html") << "<html>the page</html>";
    Served served("sqlite", {"--page", page});
    const std::string id = served.competition;
    for (const std::string &request :
         {get_request("/"), get_request("/api/competitions"), get_request("/competitions/" + id),
          get_request("/organiser/login"), get_request("/nowhere"),
          get_request("/api/competitions/" + id + "/board"),
          post_request(served.entries_path(), kEntryType, "x", "100000000")}) {
        const RawAnswer answer = raw_request(served.server.port, request, 10);
        const std::string what = request.substr(0, request.find('\r'));
        EXPECT_EQ(header_of(answer, "X-Content-Type-Options"), "nosniff") << what;
        EXPECT_NE(header_of(answer, "Content-Security-Policy").find("frame-ancestors 'none'"),
                  std::string::npos)
            << what;
        EXPECT_EQ(header_of(answer, "Referrer-Policy"), "same-origin") << what;
    }
}

TEST(SmallThings, IdsOutOfRangeAreNotFound) {
    Served served("sqlite", {});
    set_password_by_command(served.place, "pass");
    const std::unique_ptr<httplib::Client> client = client_of(served.server.port);
    const httplib::Result login = client->Post("/organiser/login", httplib::Params{{"password", "pass"}});
    ASSERT_TRUE(login);
    const std::string cookie = login->get_header_value("Set-Cookie");
    const httplib::Headers with_cookie = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
    for (const char *path :
         {"/api/competitions/99999999999999999999999", "/api/competitions/0", "/api/competitions/-1/board",
          "/api/competitions/1e3", "/api/entries/99999999999999999/replay",
          "/organiser/competitions/99999999999999999999999", "/organiser/competitions/007x"}) {
        const httplib::Result got = client->Get(path, with_cookie);
        ASSERT_TRUE(got) << path;
        EXPECT_EQ(got->status, 404) << path;
    }
}

TEST(SmallThings, TheCookieIsSecureWhenTheTrustedProxySaysTls) {
    Served served("sqlite", {"--trusted-proxy", "127.0.0.1"});
    set_password_by_command(served.place, "pass");
    const struct {
        const char *what;
        const char *from;
        const char *headers;
        bool secure;
    } cases[] = {
        {"through the proxy over TLS", "127.0.0.1",
         "X-Forwarded-Proto: https\r\nX-Forwarded-For: 192.0.2.1\r\n", true},
        {"through the proxy over plain HTTP", "127.0.0.1",
         "X-Forwarded-Proto: http\r\nX-Forwarded-For: 192.0.2.1\r\n", false},
        {"straight from a client claiming TLS", "127.0.0.2", "X-Forwarded-Proto: https\r\n", false},
    };
    for (const auto &login : cases) {
        const RawAnswer answer =
            raw_request(served.server.port,
                        post_request("/organiser/login", "application/x-www-form-urlencoded", "password=pass",
                                     "", login.headers),
                        10, login.from);
        ASSERT_EQ(answer.status, 303) << login.what;
        EXPECT_EQ(header_of(answer, "Set-Cookie").find("; Secure") != std::string::npos, login.secure)
            << login.what;
    }
}

TEST(SmallThings, TheDatabasesPasswordIsNeverOnTheCommandLine) {
    for (const char *url : {"postgresql://user:secret@localhost/db", "postgresql:///db?password=secret"}) {
        const ProgramRun run =
            run_program(server_program(), {"competition", "add", "Cup", "--from", "2026-01-01", "--until",
                                           "2026-01-02", "--database", url});
        EXPECT_EQ(run.status, 2) << url;
        EXPECT_NE(run.err.find("PGPASSWORD"), std::string::npos) << run.err;
    }
}

// Root, naming no place, works on the installed service's own data, as the
// service's settings give it (here a settings file of the test's own).
TEST(SmallThings, RootReachesTheServicesDataWithoutNamingIt) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root works on the service's data";
    }
    const std::string data = scratch_folder();
    const std::string settings = scratch_folder() + "/twinflip-server";
    std::ofstream(settings) << "# the service's place\nTWINFLIP_SERVER_DATA=\"" << data << "\"\n";
    const std::string environment = "TWINFLIP_SERVER_SETTINGS=" + settings;
    const ProgramRun added = run_program(
        server_program(), {"competition", "add", "Cup", "--from", "2026-01-01", "--until", "2099-12-31"},
        {environment, "TWINFLIP_SERVER_DATA=", "TWINFLIP_SERVER_DATABASE="});
    ASSERT_EQ(added.status, 0) << added.err;
    const std::string command = "echo secret | env " + environment +
                                " TWINFLIP_SERVER_DATA= " + server_program() + " password set 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::unique_ptr<Database> database = open_sqlite(data);
    EXPECT_EQ(all_competitions(*database).size(), 1u);
    EXPECT_TRUE(password_hash(*database).has_value());
}

}  // namespace
