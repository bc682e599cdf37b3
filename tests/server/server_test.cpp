// SPDX-License-Identifier: MIT
// server_test.cpp -- twinflip-server's store on both engines, and the running
// server over loopback: entries checked and kept, the board and report, bad
// input, the organiser's changes, a server killed or refused its writes, and
// many clients at once. The limits of what anyone may send are in
// limits_test.cpp, the organiser's routes in routes_test.cpp.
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
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <dirent.h>
#include <unistd.h>

namespace {

// Checks the store twice over, first by calling its functions directly and then through a running
// server, each on both engines. The engine's name is the test parameter and goes to fresh_place,
// so every case starts from an empty store of its own. The ServerTest cases share a fixture that
// adds a competition, starts the process and connects a client; they judge the outcome by HTTP
// answers or by opening the same place from the test process. The tests at the end build their own
// place, because they need a limit on file size, a cluster they may halt, or a folder of pages.
class EngineTest : public ::testing::TestWithParam<std::string> {};

// The store, through the library, the same cases on either engine.
TEST_P(EngineTest, KeepsEveryFieldAndTheBytesOfReplays) {
    // A fresh place has no tables yet, so upgrade_schema has to run before any other call of the
    // store.
    std::unique_ptr<Database> database = open_place(fresh_place(GetParam()));
    upgrade_schema(*database);
    upgrade_schema(*database);  // a second time finds it current
    // The id in the struct is only a filler; the one to use is what add_competition returns. The
    // name would end a statement early if it were ever joined into SQL text, and must come back
    // unchanged.
    const long long id = add_competition(
        *database,
        Competition{0, "Cup '; DROP TABLE entries; --", "2026-12-01", "2026-12-31", true, std::nullopt});
    EXPECT_EQ(find_competition(*database, id)->name, "Cup '; DROP TABLE entries; --");
    EXPECT_EQ(deal_seed(*database, id, 111), 111);
    EXPECT_EQ(deal_seed(*database, id, 222), 111) << "a seed is dealt once";

    // The length is given because the text has a zero byte after its first 15 characters, where
    // the constructor would otherwise stop. The rest is bytes that are not UTF-8, a line end,
    // quotes and placeholder marks, 25 in all.
    const std::string bytes = std::string("twinflip-replay\0\xff\xfe\r\n'\"?$1", 25);
    StoredEntry entry;
    entry.competition = id;
    // Holds a quote and both styles of SQL placeholder, ? and $1, so an engine that rewrites or
    // splices statements would spoil it.
    entry.name = "O'Brien \"?\" $1";
    entry.code = "=1+1";
    entry.verdict = "kept";
    entry.reason = "";
    entry.score = 279693;
    // The largest unsigned 32-bit number; a signed 32-bit column, which ends at 2147483647, could
    // not hold it.
    entry.seed = 4294967295LL;
    entry.fingerprint = "31a90952cb960062";
    entry.signs = "a; b";
    entry.received = 1797000000;
    const long long first = add_entry(*database, entry, bytes, "127.0.0.1");
    // The second entry differs in having no score and an empty replay. Both must survive as what
    // they are: no score is not 0, and an empty replay is not a missing one, which the lookup of
    // an id never given out shows just below.
    entry.score = std::nullopt;
    const long long second = add_entry(*database, entry, "", "127.0.0.1");
    EXPECT_LT(first, second);
    EXPECT_EQ(*entry_replay(*database, first), bytes);
    EXPECT_EQ(*entry_replay(*database, second), "");
    EXPECT_FALSE(entry_replay(*database, second + 1));

    // The first entry is disqualified at 10 and reinstated at 20, the second only disqualified at
    // 30. So the entries read back must show the latest decision of each, with its reason.
    add_decision(*database, first, true, "copied", 10);
    add_decision(*database, first, false, "checked again", 20);
    add_decision(*database, second, true, "no", 30);
    const std::vector<StoredEntry> entries = competition_entries(*database, id);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, entry.name);
    EXPECT_EQ(entries[0].code, "=1+1");
    EXPECT_EQ(*entries[0].score, 279693);
    EXPECT_FALSE(entries[1].score);
    EXPECT_EQ(*entries[0].seed, 4294967295LL);
    EXPECT_EQ(entries[0].signs, "a; b");
    EXPECT_FALSE(entries[0].disqualified) << "the last decision counts";
    EXPECT_EQ(entries[0].decision, "checked again");
    EXPECT_TRUE(entries[1].disqualified);
    // The overruled decision is kept too: three were added and three are listed, though only two
    // are in force.
    EXPECT_EQ(competition_decisions(*database, id).size(), 3u);

    EXPECT_FALSE(password_hash(*database));
    set_password_hash(*database, "$argon2id$x");
    add_session(*database, "hash", "csrf", 100);
    // The expiry time itself is already too late: a session that runs to 100 answers at 99 and not
    // at 100.
    EXPECT_EQ(*session_csrf(*database, "hash", 99), "csrf");
    EXPECT_FALSE(session_csrf(*database, "hash", 100)) << "expired";
    set_password_hash(*database, "$argon2id$y");
    // Asked at 99 again, where the same session answered a moment ago, so only the change of
    // password can have ended it.
    EXPECT_FALSE(session_csrf(*database, "hash", 99)) << "a new password ends the sessions";
    EXPECT_EQ(*password_hash(*database), "$argon2id$y");
}

TEST_P(EngineTest, RefusesASchemaNewerThanItself) {
    std::unique_ptr<Database> database = open_place(fresh_place(GetParam()));
    upgrade_schema(*database);
    // Stands for a store written by a later program. The upgrade before it is needed to create the
    // table being changed; the second one must throw and not carry on with tables it does not
    // know.
    database->run("UPDATE schema_version SET version = 99");
    EXPECT_THROW(upgrade_schema(*database), DatabaseError);
}

// The values serve twice, as the engine handed to fresh_place and as the end of the test's name,
// such as Both/EngineTest.RefusesASchemaNewerThanItself/sqlite.
INSTANTIATE_TEST_SUITE_P(Both, EngineTest, ::testing::Values("sqlite", "postgresql"), engine_name);

// A running server on a fresh place with an open competition.
class ServerTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        place = fresh_place(GetParam());
        // Added by the command before the server starts. Its dates are wide, so that it is open
        // whenever the tests run.
        competition = add_competition_by_command(place, "Winter Cup", "2026-01-01", "2099-12-31");
        std::vector<std::string> arguments = place;
        // All clients of a test come from one loopback address and count as one. The limits are
        // raised to leave room for the largest case, 50 connections at once sending 500 entries
        // together.
        arguments.insert(arguments.end(),
                         {"--port", "0", "--entries-per-minute", "1000", "--connections-per-address", "64"});
        server.start(arguments);
        client = client_of(server.port);
    }
    // Checks only that an answer came, not its status: the body of an error page is returned as
    // well. Without an answer the test is marked failed but goes on with an empty string.
    std::string get(const std::string &path) {
        const httplib::Result got = client->Get(path.c_str());
        EXPECT_TRUE(got) << path;
        return got ? got->body : "";
    }
    std::vector<std::string> place;
    std::string competition;
    RunningServer server;
    std::unique_ptr<httplib::Client> client;
};

// Changes the first match only. Text without a match comes back as it was, and an entry meant to
// be spoiled would then be kept and fail its case.
std::string edited(std::string text, const std::string &from, const std::string &to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST_P(ServerTest, ChecksEntriesAsTheReportDoesAndShowsTheBoard) {
    const std::string solved = replay_text("solved.replay");
    const std::string failures = replay_text("failures_and_idle.replay");
    // The rows are sent in this order and ids[i] belongs to cases[i]; the expected board and the
    // report's table below both count on that, so a row put in the middle shifts their indexes.
    const struct {
        const char *name;
        const char *code;
        std::string replay;
        const char *verdict;
    } cases[] = {
        {"alice", "9EmX2GYaBP0E", solved, "kept"},
        {"bob", "ax7L24RTiW59", failures, "kept"},
        {"alice", "317L2U3moPd6", replay_text("presses_in_flashes_and_verdicts.replay"), "kept"},
        {"forger", "9EmX2GYaBP0F", solved, "refused"},  // a code the game did not write
        {"copier", "ax7L24RTiW59", solved, "refused"},  // another game's code
        {"quitter", "9EmX2GYaBP0E", replay_text("left_with_esc.replay"), "refused"},
        {"editor", "9EmX2GYaBP0E", edited(solved, "seed 1765812345\n", "seed 1765812346\n"), "refused"},
        {"<script>alert(1)</script>", "9EmX2GYaBP0E", solved, "kept"},
        {"=HYPERLINK(\"x\")", "ax7L24RTiW59", failures, "kept"},
    };
    std::vector<long long> ids;
    for (const auto &entry : cases) {
        const httplib::Result sent = send_entry(*client, competition, entry.name, entry.code, entry.replay);
        ASSERT_TRUE(sent);
        ASSERT_EQ(sent->status, 201) << entry.name << ": " << sent->body;
        const nlohmann::json answer = nlohmann::json::parse(sent->body);
        EXPECT_EQ(answer["verdict"], entry.verdict) << entry.name << ": " << sent->body;
        // Ties the two fields together: the reason is empty exactly when the verdict is kept.
        EXPECT_EQ(answer["reason"] == "", std::string(entry.verdict) == "kept") << sent->body;
        ids.push_back(answer["entry"]);
        // Refused replays are stored and served too, byte for byte, so this holds for every row
        // and not only the kept ones.
        EXPECT_EQ(get("/api/entries/" + std::to_string(ids.back()) + "/replay"), entry.replay);
    }

    // The best kept entry of each entrant; equal scores share a rank.
    const nlohmann::json board = nlohmann::json::parse(get("/api/competitions/" + competition + "/board"));
    // Nine entries give four rows: four were refused, and of alice's two only the better counts,
    // 285152 over the 279693 that the same solved.replay earns in row 7. Bob and the formula's
    // name sent the same game, so they share rank 3, with the earlier entry first.
    const std::vector<std::tuple<int, std::string, int, long long>> expected = {
        {1, "alice", 285152, ids[2]},
        {2, "<script>alert(1)</script>", 279693, ids[7]},
        {3, "bob", 236222, ids[1]},
        {3, "=HYPERLINK(\"x\")", 236222, ids[8]}};
    ASSERT_EQ(board.size(), expected.size()) << board.dump();
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(board[i]["rank"], std::get<0>(expected[i]));
        EXPECT_EQ(board[i]["name"], std::get<1>(expected[i]));
        EXPECT_EQ(board[i]["score"], std::get<2>(expected[i]));
        EXPECT_EQ(board[i]["entry"], std::get<3>(expected[i]));
    }

    const std::string page = get("/competitions/" + competition);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // No bare script tag may appear anywhere on the page, so a script element added to its
    // template without attributes would fail here as well.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("href=\"/?watch=/api/entries/" + std::to_string(ids[2]) + "/replay\""),
              std::string::npos);

    // The report, byte for byte what twinflip-code writes for the same table.
    const std::string folder = scratch_folder();
    std::string table = "entrant\tcode\treplay\n";
    // Rebuilds the organiser's table from what was sent, refused entries included, with each
    // replay in a file named by the id the server gave it.
    for (size_t i = 0; i < std::size(cases); i++) {
        const std::string file = "entry-" + std::to_string(ids[i]) + ".replay";
        std::ofstream(folder + "/" + file, std::ios::binary) << cases[i].replay;
        table += std::string(cases[i].name) + "\t" + cases[i].code + "\t" + file + "\n";
    }
    std::ofstream(folder + "/entries.tsv") << table;
    // The dates are those SetUp gave the competition. They have to agree, or the two reports would
    // judge the entries against different periods.
    const ProgramRun report =
        run_program(TWINFLIP_CODE_TOOL, {"--entries", folder + "/entries.tsv", "--from", "2026-01-01",
                                         "--until", "2099-12-31", "--now", today()});
    const std::string served = get("/api/competitions/" + competition + "/report.tsv");
    EXPECT_EQ(served, report.out);
    EXPECT_NE(served.find("\t'=HYPERLINK"), std::string::npos) << "a formula is neutralised";
}

TEST_P(ServerTest, RefusesWhatIsNoEntryAndChangesNothing) {
    const std::string solved = replay_text("solved.replay");
    // One good entry first, so that the board compared at the end has something on it that could
    // be changed or lost.
    ASSERT_EQ(send_entry(*client, competition, "first", "9EmX2GYaBP0E", solved)->status, 201);
    const std::string board = get("/api/competitions/" + competition + "/board");
    const std::string path = "/api/competitions/" + competition + "/entries";
    // The boundary has to be the one the forms are built with, or every case would fail as a form
    // for that reason alone.
    const std::string form = "multipart/form-data; boundary=XyZ";
    const auto entry = [&](const std::string &name) {
        return form_body("XyZ", {{"name", name}, {"code", "9EmX2GYaBP0E"}, {"replay", solved}});
    };
    const std::string whole = entry("second");
    // Sent over raw sockets, since a proper client would not send most of these. The first
    // announces 100000000 bytes and sends 1000, so its 413 must come from the announced length,
    // without waiting for the rest. The truncated form carries the length of its shortened body,
    // so the HTTP request is complete and only the form inside it is cut off.
    const struct {
        const char *what;
        std::string request;
        int status;
    } cases[] = {
        {"a body over the limit, announced", post_request(path, form, whole.substr(0, 1000), "100000000"),
         413},
        {"a truncated form", post_request(path, form, whole.substr(0, whole.size() / 2)), 400},
        {"JSON, not a form", post_request(path, "application/json", "{\"name\":\"x\"}"), 400},
        {"no replay", post_request(path, form, form_body("XyZ", {{"name", "x"}, {"code", "y"}})), 400},
        {"no name", post_request(path, form, form_body("XyZ", {{"code", "y"}, {"replay", solved}})), 400},
        {"an empty name", post_request(path, form, entry("")), 400},
        {"a name of 41 characters", post_request(path, form, entry(std::string(41, 'a'))), 400},
        {"a huge name", post_request(path, form, entry(std::string(100000, 'a'))), 400},
        {"a control character", post_request(path, form, entry("a\tb")), 400},
        {"invalid UTF-8", post_request(path, form, entry("caf\xe9")), 400},
        {"an overlong UTF-8 slash", post_request(path, form, entry("\xc0\xaf")), 400},
        {"no such competition", post_request("/api/competitions/999/entries", form, whole), 404},
    };
    for (const auto &bad : cases) {
        EXPECT_EQ(raw_request(server.port, bad.request).status, bad.status) << bad.what;
    }
    // Compared as text, so a changed score, order or entry id would show as well as an added row.
    EXPECT_EQ(get("/api/competitions/" + competition + "/board"), board);
    // Forty characters of any script are a name.
    const std::string forty = "\xc3\xa9" + std::string(38, 'a') + "\xe2\x82\xac";
    // The limit counts characters and not bytes: an e with an accent (2 bytes), 38 letters and a
    // euro sign (3 bytes) are 40 characters in 43 bytes. The name of 41 letters above is just past
    // it.
    EXPECT_EQ(send_entry(*client, competition, forty, "9EmX2GYaBP0E", solved)->status, 201);
    // Taken with a 201 because its form is in order, but its code is not the game's, so it never
    // reaches the board. That is why the board below ends at two rows: "first" and the name of
    // forty characters.
    EXPECT_EQ(send_entry(*client, competition, "Robert'); DROP TABLE entries;--", "x", solved)->status, 201);
    const std::string board_path = "/api/competitions/" + competition + "/board";
    EXPECT_EQ(nlohmann::json::parse(
                  eventually(*client, board_path,
                             [](const std::string &now) { return nlohmann::json::parse(now).size() == 2; }))
                  .size(),
              2u);
}

TEST_P(ServerTest, ListsOpenCompetitionsAndDealsOneSeedOnlyOnceBegun) {
    // Begins and ends on the same day and is still open, so both dates belong to the period.
    const std::string one = add_competition_by_command(place, "Daily", today(), today(), true);
    const std::string later = add_competition_by_command(place, "Later", "2099-01-01", "2099-01-02", true);
    // Two are listed, the fixture's Winter Cup and then Daily. Later begins in 2099 and has to be
    // left out.
    const nlohmann::json open = nlohmann::json::parse(get("/api/competitions"));
    ASSERT_EQ(open.size(), 2u) << open.dump();
    EXPECT_EQ(open[1]["name"], "Daily");
    EXPECT_EQ(open[1]["one_seed"], true);
    const long long seed = open[1]["seed"];
    // The list has already dealt the seed. Asking for the competition by itself must give that
    // same number and not deal another.
    EXPECT_EQ(nlohmann::json::parse(get("/api/competitions/" + one))["seed"], seed) << "dealt once";
    // Before the first day the key is absent altogether, not null or 0, so a reader can tell that
    // no seed has been dealt.
    EXPECT_FALSE(nlohmann::json::parse(get("/api/competitions/" + later)).contains("seed"));
    EXPECT_EQ(client->Get(("/api/competitions/" + later + "/x").c_str())->status, 404);
    // A game of another seed is not the competition's game.
    const httplib::Result sent =
        send_entry(*client, one, "alice", "9EmX2GYaBP0E", replay_text("solved.replay"));
    // The same replay and code are kept in the fixture's competition, which has no seed of its
    // own, so it is the seed that refuses them here. This entry is still answered with a verdict,
    // while one to a competition that is not open gets a plain 400 below.
    EXPECT_EQ(nlohmann::json::parse(sent->body)["verdict"], "refused") << sent->body;
    // Entries to a competition not open are refused.
    EXPECT_EQ(send_entry(*client, later, "alice", "9EmX2GYaBP0E", replay_text("solved.replay"))->status, 400);
}

TEST_P(ServerTest, TheOrganiserDecidesOnlyWithTheSessionAndItsToken) {
    const long long entry = nlohmann::json::parse(
        send_entry(*client, competition, "alice", "9EmX2GYaBP0E", replay_text("solved.replay"))
            ->body)["entry"];
    // The server is already running, so it must look the password up in the store at login and not
    // hold on to what it found at its start.
    set_password_by_command(place, "correct horse");
    const std::string decision = "/organiser/entries/" + std::to_string(entry) + "/decision";
    // The reason holds markup on purpose: it is shown on the public page later, where it must
    // arrive escaped.
    const httplib::Params disqualify = {{"action", "disqualify"}, {"reason", "<b>copied</b>"}};
    EXPECT_EQ(client->Post(decision.c_str(), disqualify)->status, 403) << "no cookie";
    EXPECT_EQ(client->Post("/organiser/login", httplib::Params{{"password", "wrong"}})->status, 403);
    const httplib::Result login =
        client->Post("/organiser/login", httplib::Params{{"password", "correct horse"}});
    ASSERT_EQ(login->status, 303);
    const std::string cookie = login->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    // A Cookie header carries only name=value, so the attributes after the first semicolon, such
    // as HttpOnly, are cut off.
    const httplib::Headers with_cookie = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
    EXPECT_EQ(client->Post(decision.c_str(), with_cookie, disqualify)->status, 403) << "no CSRF token";
    httplib::Params forged = disqualify;
    forged.emplace("csrf", std::string(64, '0'));
    EXPECT_EQ(client->Post(decision.c_str(), with_cookie, forged)->status, 403) << "a wrong CSRF token";
    // After the three refused decisions alice is still on the board, so each was refused in effect
    // and not only in its status.
    EXPECT_EQ(nlohmann::json::parse(get("/api/competitions/" + competition + "/board")).size(), 1u);

    const std::string review =
        client->Get(("/organiser/competitions/" + competition).c_str(), with_cookie)->body;
    // The token is taken from the hidden field of the organiser's page. The text searched for is
    // 19 characters long, so the 64 of the token start at at + 19; a change to the field's markup
    // has to be followed here.
    const size_t at = review.find("name=\"csrf\" value=\"");
    ASSERT_NE(at, std::string::npos) << review;
    httplib::Params allowed = disqualify;
    allowed.emplace("csrf", review.substr(at + 19, 64));
    EXPECT_EQ(client->Post(decision.c_str(), with_cookie, allowed)->status, 303);
    const std::string board_path = "/api/competitions/" + competition + "/board";
    // Her entry was the only one, so disqualifying it leaves an empty list. The board may be made
    // again a moment after the change, hence the repeated asking.
    EXPECT_EQ(eventually(*client, board_path, [](const std::string &now) { return now == "[]"; }), "[]");
    const std::string page = get("/competitions/" + competition);
    EXPECT_NE(page.find("disqualified: &lt;b&gt;copied&lt;/b&gt;"), std::string::npos) << page;
    // Params is a multimap: emplace would add a second action beside the first, so the old one is
    // erased before. The token is kept, as one token serves for more than one change in a session.
    allowed.erase("action");
    allowed.emplace("action", "reinstate");
    EXPECT_EQ(client->Post(decision.c_str(), with_cookie, allowed)->status, 303);
    EXPECT_EQ(nlohmann::json::parse(
                  eventually(*client, board_path, [](const std::string &now) { return now != "[]"; }))
                  .size(),
              1u);
}

TEST_P(ServerTest, KeepsEveryEntryOfManyClientsAtOnceExactlyOnce) {
    constexpr int kClients = 50, kEach = 10;
    // A game left early, sent with a code that is not its own, so each entry is refused as a
    // result. It is answered with 201 and stored all the same, which is what is counted here.
    const std::string quick = replay_text("left_with_esc.replay");
    std::atomic<int> created{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; c++) {
        clients.emplace_back([&, c] {
            // A client of its own for each thread, so that 50 connections are open side by side
            // and the requests do not queue behind one another.
            const std::unique_ptr<httplib::Client> own = client_of(server.port);
            for (int i = 0; i < kEach; i++) {
                const httplib::Result sent = send_entry(
                    *own, competition, "p" + std::to_string(c) + "-" + std::to_string(i), "x", quick);
                created += sent && sent->status == 201 ? 1 : 0;
                EXPECT_TRUE(sent && sent->status == 201)
                    << (sent ? sent->body : httplib::to_string(sent.error()));
            }
        });
    }
    for (std::thread &thread : clients) {
        thread.join();
    }
    EXPECT_EQ(created, kClients * kEach);
    // Read from the store directly while the server still runs, because the board would not show
    // these refused entries.
    std::unique_ptr<Database> database = open_place(place);
    // A multiset, so that an entry stored twice counts as 2 under its name, where a set would hide
    // it. With every name found once, the total of 500 then rules out any entry nobody sent.
    std::multiset<std::string> names;
    for (const StoredEntry &entry : competition_entries(*database, std::stoll(competition))) {
        names.insert(entry.name);
    }
    for (int c = 0; c < kClients; c++) {
        for (int i = 0; i < kEach; i++) {
            EXPECT_EQ(names.count("p" + std::to_string(c) + "-" + std::to_string(i)), 1u);
        }
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kClients * kEach));
}

// Killed, the server leaves its folder for the checks behind; started again,
// it takes that folder away.
int folders_in(const std::string &parent) {
    int folders = 0;
    // A folder that cannot be opened counts as holding none.
    if (DIR *listing = opendir(parent.c_str())) {
        while (const dirent *item = readdir(listing)) {
            // Searching backwards from position 0 can match only at the start, so
            // twinflip-server.Ab12 counts and old-twinflip-server.Ab12 does not.
            folders += std::string(item->d_name).rfind("twinflip-server.", 0) == 0 ? 1 : 0;
        }
        closedir(listing);
    }
    return folders;
}

TEST_P(ServerTest, AServerKilledAtAnyMomentKeepsEveryEntryItAcknowledged) {
    const std::string solved = replay_text("solved.replay");
    const std::string checks = scratch_folder();
    // The fixture's server is replaced by one whose temporary folder is this test's own, so that
    // folders_in counts nothing of other servers. The new process prints a new port, so the
    // fixture's client no longer reaches it; the threads make their own after the start.
    server.kill_now();
    std::vector<std::string> first = place;
    first.insert(first.end(), {"--entries-per-minute", "1000"});
    server.start(first, {"TMPDIR=" + checks});
    std::mutex acknowledged_lock;
    std::set<long long> acknowledged;
    std::atomic<bool> sending{true};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; c++) {
        clients.emplace_back([&, c] {
            const std::unique_ptr<httplib::Client> own = client_of(server.port);
            for (int i = 0; sending; i++) {
                const httplib::Result sent =
                    send_entry(*own, competition, "k" + std::to_string(c), "9EmX2GYaBP0E", solved);
                // No answer at all means the kill has struck, and the thread ends. That last entry
                // may be stored or not; since it was never acknowledged, either is right.
                if (!sent) {
                    break;
                }
                // Only a 201 is a promise. Its id is noted under the lock, as four threads and the
                // waiting loop share the set.
                if (sent->status == 201) {
                    std::lock_guard<std::mutex> hold(acknowledged_lock);
                    acknowledged.insert(nlohmann::json::parse(sent->body)["entry"].get<long long>());
                }
            }
        });
    }
    // Killed once twenty are acknowledged, or after a minute: a server that
    // acknowledges nothing fails the test rather than holding it up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (bool enough = false; !enough && std::chrono::steady_clock::now() < deadline;) {
        // Sleeps before taking the lock, which is given back at the end of each round, so the
        // clients are held up only while the size is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard<std::mutex> hold(acknowledged_lock);
        enough = acknowledged.size() >= 20;
    }
    // Killed before the clients are told to stop. The other way round they could finish their
    // requests first, and the kill would find nothing in flight.
    server.kill_now();
    sending = false;
    for (std::thread &thread : clients) {
        thread.join();
    }
    std::vector<std::string> arguments = place;
    arguments.insert(arguments.end(), {"--entries-per-minute", "1000"});
    // Started with the same temporary folder, or it could not find what the killed server left
    // there.
    server.start(arguments, {"TMPDIR=" + checks});
    const std::unique_ptr<httplib::Client> again = client_of(server.port);
    std::unique_ptr<Database> database = open_place(place);
    const std::vector<StoredEntry> entries = competition_entries(*database, std::stoll(competition));
    std::set<long long> kept;
    for (const StoredEntry &entry : entries) {
        kept.insert(entry.id);
        // Every client sends the same solved game with its right code, so any other verdict or
        // replay bytes would mean an entry was written only in part.
        EXPECT_EQ(entry.verdict, "kept") << "no half entry";
        EXPECT_EQ(*entry_replay(*database, entry.id), solved) << "no half entry";
    }
    for (long long id : acknowledged) {
        EXPECT_EQ(kept.count(id), 1u) << "entry " << id << " was acknowledged";
    }
    EXPECT_GE(acknowledged.size(), 20u);
    // One is the new server's own folder; two would mean that the old one was left lying.
    EXPECT_EQ(folders_in(checks), 1) << "the killed server's folder for the checks is taken away";
    // More may be stored than was acknowledged, because an entry can be written just before its
    // answer is lost. Each of the four clients waits for an answer before sending again, so 20
    // acknowledged allow 24 at most.
    EXPECT_LE(entries.size(), acknowledged.size() + 4) << "at most one entry a client was in flight";
    EXPECT_EQ(again->Get(("/api/competitions/" + competition + "/board").c_str())->status, 200);
}

INSTANTIATE_TEST_SUITE_P(Both, ServerTest, ::testing::Values("sqlite", "postgresql"), engine_name);

// Sends entries until the database refuses them; every 201 is there after.
void expect_no_acknowledged_entry_lost(httplib::Client &client, const std::string &competition,
                                       int &acknowledged) {
    // The count goes back through a reference because the function has to return void for its
    // ASSERTs.
    const std::string solved = replay_text("solved.replay");
    bool refused = false;
    // Stops at the first 503. The bound of 200 ends the loop when the database never refuses, and
    // the check after it then fails the test.
    for (int i = 0; i < 200 && !refused; i++) {
        const httplib::Result sent =
            send_entry(client, competition, "a" + std::to_string(i), "9EmX2GYaBP0E", solved);
        // Even the entry that cannot be written must get an answer: a server that dies or drops
        // the connection on a failed write fails here.
        ASSERT_TRUE(sent);
        if (sent->status == 503) {
            refused = true;
            EXPECT_TRUE(nlohmann::json::parse(sent->body).contains("error"));
        } else {
            ASSERT_EQ(sent->status, 201) << sent->body;
            acknowledged++;
        }
    }
    EXPECT_TRUE(refused);
}

TEST(RefusedWrites, AFullDiskIsA503AndNothingAcknowledgedIsLost) {
    const std::vector<std::string> place = fresh_place("sqlite");
    // Runs in a process without the limit, which start() sets for the server alone, so the
    // competition is in the store before space runs short.
    const std::string competition = add_competition_by_command(place, "Cup", "2026-01-01", "2099-12-31");
    RunningServer server;
    std::vector<std::string> arguments = place;
    // Raised so that the up to 200 entries sent in quick succession are not turned away for their
    // pace before the files are full.
    arguments.insert(arguments.end(), {"--entries-per-minute", "1000"});
    // The files may grow this far and no further, as on a disk that is full.
    server.start(arguments, {}, 2L << 20);
    const std::unique_ptr<httplib::Client> client = client_of(server.port);
    int acknowledged = 0;
    expect_no_acknowledged_entry_lost(*client, competition, acknowledged);
    server.kill_now();
    // Equal and not merely enough: the entry answered with 503 must not have left a row behind
    // either.
    EXPECT_EQ(competition_entries(*open_place(place), std::stoll(competition)).size(),
              static_cast<size_t>(acknowledged));
}

TEST(RefusedWrites, AStoppedPostgresqlIsA503AndNothingAcknowledgedIsLost) {
    // A cluster of this test's own, stopped while the server runs.
    const std::string folder = std::string(TWINFLIP_POSTGRES_FOLDER) + "-stopped";
    const std::string script = std::string("sh ") + TWINFLIP_POSTGRES_SCRIPT;
    ASSERT_EQ(std::system((script + " start " + folder).c_str()), 0);
    // Passed on to fresh_place, which would otherwise make the database on the cluster the other
    // tests share.
    const std::string url = lines_of(file_text(folder + "/url")).at(0);
    const std::vector<std::string> place = fresh_place("postgresql", url);
    const std::string competition = add_competition_by_command(place, "Cup", "2026-01-01", "2099-12-31");
    RunningServer server;
    std::vector<std::string> arguments = place;
    arguments.insert(arguments.end(), {"--entries-per-minute", "1000"});
    server.start(arguments);
    const std::unique_ptr<httplib::Client> client = client_of(server.port);
    const std::string solved = replay_text("solved.replay");
    int acknowledged = 0;
    // Entries from before the halt, so that the server has used the database already and the final
    // count shows that these outlast the stops.
    for (int i = 0; i < 3; i++) {
        acknowledged += entry_id(send_entry(*client, competition, "a", "9EmX2GYaBP0E", solved)) != 0 ? 1 : 0;
    }
    ASSERT_EQ(std::system((script + " halt " + folder).c_str()), 0);
    // The server itself stays up while its database is down, and has to say so with a 503 and not
    // by failing to answer.
    const httplib::Result refused = send_entry(*client, competition, "b", "9EmX2GYaBP0E", solved);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503) << refused->body;
    ASSERT_EQ(std::system((script + " resume " + folder).c_str()), 0);
    // The first request after the database is back is served, on a new
    // connection, and so after a restart the server never noticed.
    EXPECT_NE(entry_id(send_entry(*client, competition, "c", "9EmX2GYaBP0E", solved)), 0);
    ASSERT_EQ(std::system((script + " halt " + folder + " && " + script + " resume " + folder).c_str()), 0);
    // After this restart a read is the first to meet the dead connection, and the write follows on
    // whatever the read set up.
    EXPECT_EQ(client->Get(("/api/competitions/" + competition).c_str())->status, 200) << "a read";
    EXPECT_NE(entry_id(send_entry(*client, competition, "d", "9EmX2GYaBP0E", solved)), 0) << "a write";
    // The same restart again, this time with a write first, since the one above came after a read
    // had already found the database back.
    ASSERT_EQ(std::system((script + " halt " + folder + " && " + script + " resume " + folder).c_str()), 0);
    EXPECT_NE(entry_id(send_entry(*client, competition, "e", "9EmX2GYaBP0E", solved)), 0) << "a write first";
    // These are c, d and e, which makes six with the three from before the halt. The refused b is
    // not among them and must not be in the store.
    acknowledged += 3;
    server.kill_now();
    EXPECT_EQ(competition_entries(*open_place(place), std::stoll(competition)).size(),
              static_cast<size_t>(acknowledged));
    // Comes last because the count above still reads from this cluster.
    std::system((script + " stop " + folder).c_str());
}

TEST(PageFiles, AreServedPrecompressedToBrowsersThatTakeGzipAndNothingOutsideTheFolder) {
    const std::vector<std::string> place = fresh_place("sqlite");
    const std::string page = scratch_folder();
    std::ofstream(page + "/index.html") << "<html>the page</html>";
    // With -k gzip keeps index.html beside index.html.gz, so both forms can be asked for. plain.js
    // is left without a compressed copy.
    ASSERT_EQ(std::system(("gzip -k " + page + "/index.html").c_str()), 0);
    std::ofstream(page + "/plain.js") << "let x = 1;";
    RunningServer server;
    std::vector<std::string> arguments = place;
    arguments.insert(arguments.end(), {"--page", page});
    server.start(arguments);
    const int port = server.port;
    const auto get = [port](const std::string &path, const std::string &encodings) {
        const std::unique_ptr<httplib::Client> client = client_of(port);
        // Leaves the body as it was sent; unpacked by the client, it could not be compared with
        // the .gz file.
        client->set_decompress(false);
        return client->Get(path.c_str(), {{"Accept-Encoding", encodings}});
    };
    const httplib::Result gzipped = get("/", "gzip, deflate, br");
    EXPECT_EQ(gzipped->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(gzipped->get_header_value_count("Content-Encoding"), 1u) << "compressed once";
    // The very bytes of the prepared file, which shows that it was neither packed afresh nor
    // packed a second time on the way.
    EXPECT_EQ(gzipped->body, file_text(page + "/index.html.gz"));
    EXPECT_EQ(get("/index.html", "")->body, "<html>the page</html>");
    EXPECT_EQ(get("/plain.js", "")->body, "let x = 1;");
    EXPECT_EQ(get("/plain.js", "")->get_header_value("Content-Type"), "text/javascript");
    // The file does exist, so its 404 below is a refusal and not just a file that was not found.
    std::ofstream(page + "/.hidden") << "not for anyone";
    // Some of these climb out of the folder, plainly or percent-encoded; others are odd spellings
    // of a page that is there. /index.html is served above, but with a dot segment, a doubled
    // slash or a slash after it the answer has to be 404.
    for (const char *outside : {"/../server_test.cpp", "/%2e%2e/%2e%2e/etc/passwd", "/missing.html", "/.",
                                "/./index.html", "/.hidden", "//index.html", "/index.html/"}) {
        EXPECT_EQ(get(outside, "")->status, 404) << outside;
    }
}

}  // namespace
