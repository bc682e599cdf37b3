// SPDX-License-Identifier: MIT
// server_support.h -- what the server's tests share: a twinflip-server
// process of their own on a fresh place (a SQLite folder or a PostgreSQL
// database), entries sent, and raw requests over sockets from any loopback
// address, every wait with a deadline so a broken server fails a test
// instead of hanging it.
#pragma once

#include "server/database.h"
#include "server/store.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/types.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

std::string replay_text(const std::string &name);
std::string scratch_folder();
// The cluster the ctest fixture started (postgres.sh start).
std::string postgres_url();
// A database of the test's own: a new folder, or a new PostgreSQL database
// on the cluster at `url`. Answers what the server's command line takes.
std::vector<std::string> fresh_place(const std::string &engine, std::string url = "");
std::unique_ptr<Database> open_place(const std::vector<std::string> &place);
std::string engine_name(const ::testing::TestParamInfo<std::string> &info);
std::string today();
// The program the tests run: this build's, or the one TWINFLIP_TEST_SERVER
// names (to see a test fail on another version of the server).
std::string server_program();

// A twinflip-server process, started on a place, listening on a free port of 127.0.0.1.
struct RunningServer {
    pid_t pid = -1;
    int port = 0;

    // Starts it with the arguments (a place among them) and the environment
    // ("NAME=value") added; fails the test when it prints no address within 30 s.
    void start(const std::vector<std::string> &arguments, const std::vector<std::string> &environment = {},
               long file_size_limit = 0);
    void kill_now();
    ~RunningServer() { kill_now(); }
};

std::string add_competition_by_command(const std::vector<std::string> &place, const std::string &name,
                                       const std::string &from, const std::string &until,
                                       bool one_seed = false);
// Sets the organiser's password on the place, as `password set` does.
void set_password_by_command(const std::vector<std::string> &place, const std::string &password);

// A client of the server whose every wait ends within 30 s.
std::unique_ptr<httplib::Client> client_of(int port);
httplib::Result send_entry(httplib::Client &client, const std::string &competition, const std::string &name,
                           const std::string &code, const std::string &replay);
// The entry's id from a 201, or 0.
long long entry_id(const httplib::Result &sent);
// What the path answers once it answers as `wanted` says, asked again for up
// to 10 s: the board is made again after a change as soon as making it is
// cheap, a moment later once it is not. The last answer, when none did.
std::string eventually(httplib::Client &client, const std::string &path,
                       const std::function<bool(const std::string &)> &wanted);

// A connection from `from` (any address of 127.0.0.0/8) to the server, its
// reads and writes giving up after `seconds`; -1 when it cannot connect.
int open_connection(int port, const std::string &from = "127.0.0.1", int seconds = 30);
// What came back for a request sent whole: the status (0 when the server
// closed without answering, -1 when it could not be reached), the head and
// body as they came, within `seconds`.
struct RawAnswer {
    int status = -1;
    std::string head;
    std::string body;
    bool timed_out = false;  // the deadline passed before the server had finished
};
RawAnswer raw_request(int port, const std::string &request, int seconds = 30,
                      const std::string &from = "127.0.0.1");
// The value of a header in a raw answer's head, or empty.
std::string header_of(const RawAnswer &answer, const std::string &name);

std::string form_body(const std::string &boundary,
                      const std::vector<std::pair<std::string, std::string>> &fields);
std::string post_request(const std::string &path, const std::string &type, const std::string &body,
                         const std::string &length = "", const std::string &extra_headers = "");
// An entry's form, as raw bytes of multipart/form-data with boundary XyZ.
std::string entry_form(const std::string &name, const std::string &code, const std::string &replay);
constexpr char kEntryType[] = "multipart/form-data; boundary=XyZ";

// What the store holds of a competition, to compare before and after.
std::string store_snapshot(const std::vector<std::string> &place);
