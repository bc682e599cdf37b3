// SPDX-License-Identifier: MIT
// routes_test.cpp -- every route of the server's own table that changes
// anything, refused to anyone without the organiser's session and without
// its token, and nothing changed; every organiser's page refused without the
// session. The routes are read from the table itself, so a route added is
// tried with the others; only the two anyone may send to are named here.
#include "server/server.h"
#include "server_support.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <set>

namespace {

// The changes anyone may make: an entry, and a login.
const std::set<std::string> kPublicChanges = {"/api/competitions/{id}/entries", "/organiser/login"};

std::string path_of(const Route &route) {
    std::string path = route.pattern;
    for (size_t at = path.find("{id}"); at != std::string::npos; at = path.find("{id}")) {
        path.replace(at, 4, "1");
    }
    return path;
}

// Every field any of the organiser's forms takes, each as it would be taken.
const char kWholeForm[] =
    "action=disqualify&reason=copied&name=Sneaky+Cup&from=2026-01-01&until=2026-01-02&one_seed=1";

class OrganiserRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        place = fresh_place("sqlite");
        ASSERT_EQ(add_competition_by_command(place, "Cup", "2026-01-01", "2099-12-31"), "1");
        set_password_by_command(place, "pass");
        std::vector<std::string> arguments = place;
        arguments.insert(arguments.end(), {"--entries-per-minute", "100"});
        server.start(arguments);
        ASSERT_NE(entry_id(send_entry(*client_of(server.port), "1", "alice", "9EmX2GYaBP0E",
                                      replay_text("solved.replay"))),
                  0);
    }
    // A live session: its cookie and its token, as the organiser's page carries it.
    std::pair<std::string, std::string> log_in() {
        const std::unique_ptr<httplib::Client> client = client_of(server.port);
        const httplib::Result login = client->Post("/organiser/login", httplib::Params{{"password", "pass"}});
        EXPECT_TRUE(login && login->status == 303);
        const std::string cookie = login ? login->get_header_value("Set-Cookie") : "";
        const std::string pair = cookie.substr(0, cookie.find(';'));
        const std::string page = client->Get("/organiser", {{"Cookie", pair}})->body;
        const size_t at = page.find("name=\"csrf\" value=\"");
        EXPECT_NE(at, std::string::npos) << page;
        return {pair, at == std::string::npos ? "" : page.substr(at + 19, 64)};
    }
    int post(const std::string &path, const std::string &cookie, const std::string &token,
             const std::string &header_token = "") {
        std::string headers = cookie.empty() ? "" : "Cookie: " + cookie + "\r\n";
        headers += header_token.empty() ? "" : "X-CSRF-Token: " + header_token + "\r\n";
        const std::string body = std::string(kWholeForm) + (token.empty() ? "" : "&csrf=" + token);
        return raw_request(server.port,
                           post_request(path, "application/x-www-form-urlencoded", body, "", headers), 10)
            .status;
    }
    std::vector<std::string> place;
    RunningServer server;
};

TEST_F(OrganiserRoutes, EveryChangeIsRefusedWithoutTheSessionAndItsToken) {
    const auto [cookie, token] = log_in();
    const auto [other_cookie, other_token] = log_in();
    ASSERT_FALSE(token.empty());
    ASSERT_NE(token, other_token);
    const std::string before = store_snapshot(place);
    int changes = 0;
    for (const Route &route : all_routes()) {
        if (std::string(route.method) == "GET" || kPublicChanges.count(route.pattern) != 0) {
            continue;
        }
        changes++;
        const std::string path = path_of(route);
        const struct {
            const char *what;
            std::string path, cookie, token, header_token;
        } refused[] = {
            {"no session", path, "", token, ""},
            {"no session, the token in a header", path, "", "", token},
            {"a session gone", path, "twinflip_session=" + std::string(64, 'a'), token, ""},
            {"no token", path, cookie, "", ""},
            {"a wrong token", path, cookie, std::string(64, '0'), ""},
            {"another session's token", path, cookie, other_token, ""},
            {"the token in the address", path + "?csrf=" + token, cookie, "", ""},
        };
        for (const auto &attempt : refused) {
            EXPECT_EQ(post(attempt.path, attempt.cookie, attempt.token, attempt.header_token), 403)
                << route.method << " " << route.pattern << ": " << attempt.what;
        }
        EXPECT_EQ(store_snapshot(place), before) << route.pattern << " changed something";
    }
    EXPECT_GE(changes, 3) << "the table has the organiser's changes";
    // The same requests with the session and its token are taken: the table
    // above refused them for what they lacked, and nothing else.
    for (const Route &route : all_routes()) {
        if (std::string(route.method) != "GET" && kPublicChanges.count(route.pattern) == 0) {
            const auto [live_cookie, live_token] = log_in();
            EXPECT_NE(post(path_of(route), live_cookie, live_token), 403) << route.pattern;
            const auto [header_cookie, header_token] = log_in();
            EXPECT_NE(post(path_of(route), header_cookie, "", header_token), 403)
                << route.pattern << " by header";
        }
    }
}

TEST_F(OrganiserRoutes, EveryOrganisersPageIsRefusedWithoutTheSession) {
    int pages = 0;
    for (const Route &route : all_routes()) {
        const std::string pattern = route.pattern;
        if (std::string(route.method) != "GET" || pattern.rfind("/organiser", 0) != 0 ||
            pattern == "/organiser/login") {
            continue;
        }
        pages++;
        EXPECT_EQ(route.access, Access::kOrganiser) << pattern;
        const RawAnswer answer = raw_request(
            server.port,
            "GET " + path_of(route) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 10);
        EXPECT_TRUE(answer.status == 303 || answer.status == 403) << pattern << ": " << answer.status;
        EXPECT_EQ(answer.body.find("alice"), std::string::npos) << pattern;
        EXPECT_EQ(answer.body.find("twinflip-replay"), std::string::npos) << pattern;
    }
    EXPECT_GE(pages, 3);
}

}  // namespace
