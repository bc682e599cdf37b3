// SPDX-License-Identifier: MIT
// server_support.cpp -- the server's tests' processes, places, clients and
// raw sockets, each wait bounded.
#include "server_support.h"

#include "support/program.h"
#include "text/text.h"

#include <nlohmann/json.hpp>

#include <strings.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Gives the tests a real server process to talk to: a fresh store is made, the program is forked
// on it, and the port it prints is read back. A place is two command-line words, `--data` with a
// folder or `--database` with a URL; the same vector goes to the server, to the commands run
// beside it and to open_place, so all of them work on one store. start() has to finish before a
// client or raw socket is made, since the port is known only then. Raw requests are for what an
// ordinary HTTP client would not send, such as a false length.
std::string replay_text(const std::string &name) {
    return file_text(std::string(TWINFLIP_TEST_SOURCE_DIR) + "/replays/" + name);
}

std::string scratch_folder() {
    // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable array
    // and not a literal.
    char pattern[] = "/tmp/twinflip-server-test.XXXXXX";
    return mkdtemp(pattern) != nullptr ? pattern : "";
}

std::string postgres_url() {
    return lines_of(file_text(std::string(TWINFLIP_POSTGRES_FOLDER) + "/url")).at(0);
}

std::vector<std::string> fresh_place(const std::string &engine, std::string url) {
    if (engine == "sqlite") {
        return {"--data", scratch_folder()};
    }
    url = url.empty() ? postgres_url() : url;
    // ctest may run several test processes against one cluster, so the process id keeps their
    // names apart and the counter those within a process: 4711 makes t4711_0, then t4711_1.
    static std::atomic<int> made{0};
    const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(made++);
    std::unique_ptr<Database> admin = open_postgres(url);
    admin->run("CREATE DATABASE " + name);  // a name of the test's own making, no input
    // The URL has to name the postgres database and carry parameters. Nine is the length of
    // "/postgres", so the question mark stays: X/postgres?host=Y becomes X/t4711_0?host=Y.
    const size_t slash = url.find("/postgres?");
    return {"--database", url.substr(0, slash) + "/" + name + url.substr(slash + 9)};
}

std::unique_ptr<Database> open_place(const std::vector<std::string> &place) {
    return place[0] == "--data" ? open_sqlite(place[1]) : open_postgres(place[1]);
}

// gtest puts this in the test's name, which takes only letters, digits and underscores; both
// engine names fit.
std::string engine_name(const ::testing::TestParamInfo<std::string> &info) { return info.param; }

std::string today() {
    char day[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(day, sizeof day, "%Y-%m-%d", std::gmtime(&now));
    return day;
}

std::string server_program() {
    const char *other = std::getenv("TWINFLIP_TEST_SERVER");
    return other != nullptr && *other != '\0' ? other : TWINFLIP_SERVER_PROGRAM;
}

// An ASSERT in here leaves only start(), not the test that called it; the port is then still what
// it was before.
void RunningServer::start(const std::vector<std::string> &arguments,
                          const std::vector<std::string> &environment, long file_size_limit) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string program = server_program();
    pid = fork();
    if (pid == 0) {
        dup2(ends[1], 1);
        close(ends[0]);
        // Set in the child, because a resource limit lasts through execv: the server gets it and
        // the test process does not. Zero means no limit. Past it, a write raises SIGXFSZ or,
        // where that is ignored, fails with EFBIG.
        if (file_size_limit > 0) {
            const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // putenv keeps the pointer and copies nothing; the strings live in the caller's vector,
        // which the child has until execv copies the environment.
        for (const std::string &setting : environment) {
            putenv(const_cast<char *>(setting.c_str()));
        }
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &argument : arguments) {
            argv.push_back(const_cast<char *>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output copied
        // from the test process; the pipe closes with the child, so the parent sees the end at
        // once and reports an empty line.
        _exit(127);
    }
    // The parent's copy of the writing end has to go, or a server that dies before printing would
    // never show as end of file.
    close(ends[1]);
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{ends[0], POLLIN, 0};
        // Waits in slices of a second, so that the 30 s deadline is looked at even when nothing is
        // printed.
        if (poll(&waiting, 1, 1000) <= 0) {
            continue;
        }
        char c = 0;
        if (read(ends[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        line += c;
    }
    close(ends[0]);
    ASSERT_EQ(line.rfind("http://127.0.0.1:", 0), 0u) << "the server printed '" << line << "'";
    // The 17 characters are the prefix just checked; stoi stops at the first character that is no
    // digit, so "45123/" gives 45123.
    port = std::stoi(line.substr(17));
}

// SIGKILL cannot be caught, so the server has no chance to tidy up. waitpid returns once it is
// gone. Setting pid to -1 makes a second call do nothing, which lets a test kill the server itself
// before the destructor does, and keeps kill() from being handed an old pid.
void RunningServer::kill_now() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

std::string add_competition_by_command(const std::vector<std::string> &place, const std::string &name,
                                       const std::string &from, const std::string &until, bool one_seed) {
    std::vector<std::string> arguments{"competition", "add", name, "--from", from, "--until", until};
    if (one_seed) {
        arguments.push_back("--one-seed");
    }
    arguments.insert(arguments.end(), place.begin(), place.end());
    const ProgramRun run = run_program(server_program(), arguments);
    // EXPECT and not ASSERT, which works only in functions returning void.
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = lines_of(run.out);
    return lines.empty() ? "" : lines[0];
}

void set_password_by_command(const std::vector<std::string> &place, const std::string &password) {
    const std::string folder = scratch_folder();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the shell reads it.
    std::ofstream(folder + "/password") << password << "\n";
    std::string command = server_program() + " password set";
    // Quoted because a database URL holds a question mark and may hold other characters the shell
    // would act on; the words themselves must hold no single quote.
    for (const std::string &word : place) {
        command += " '" + word + "'";
    }
    ASSERT_EQ(std::system((command + " < " + folder + "/password 2>/dev/null").c_str()), 0);
}

std::unique_ptr<httplib::Client> client_of(int port) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_connection_timeout(30, 0);
    client->set_read_timeout(30, 0);
    client->set_write_timeout(30, 0);
    return client;
}

httplib::Result send_entry(httplib::Client &client, const std::string &competition, const std::string &name,
                           const std::string &code, const std::string &replay) {
    const httplib::MultipartFormDataItems form = {
        {"name", name, "", ""}, {"code", code, "", ""}, {"replay", replay, "game.replay", "text/plain"}};
    return client.Post(("/api/competitions/" + competition + "/entries").c_str(), form);
}

long long entry_id(const httplib::Result &sent) {
    if (!sent || sent->status != 201) {
        return 0;
    }
    return nlohmann::json::parse(sent->body).value("entry", 0LL);
}

std::string eventually(httplib::Client &client, const std::string &path,
                       const std::function<bool(const std::string &)> &wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string body;
    do {
        // Asked at least once, whatever the deadline. A request that fails reaches `wanted` as an
        // empty string.
        const httplib::Result got = client.Get(path.c_str());
        body = got ? got->body : "";
        if (wanted(body)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return body;
}

int open_connection(int port, const std::string &from, int seconds) {
    const int socket_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &address.sin_addr);
    // Binding with port 0 fixes only the source address and leaves the port to the kernel; this is
    // how one test machine appears as several clients. The same struct is then filled again with
    // the destination.
    if (from != "127.0.0.1" && bind(socket_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(socket_fd);
        return -1;
    }
    const timeval patience{seconds, 0};
    setsockopt(socket_fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    setsockopt(socket_fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (connect(socket_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(socket_fd);
        return -1;
    }
    return socket_fd;
}

RawAnswer raw_request(int port, const std::string &request, int seconds, const std::string &from) {
    RawAnswer answer;
    const int socket_fd = open_connection(port, from, seconds);
    if (socket_fd < 0) {
        return answer;
    }
    // The socket's own timeouts bound one call each; this deadline also ends an exchange with a
    // server that keeps sending a little at a time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Sent as far as the server takes it: one that stops reading and answers is heard.
    for (size_t sent = 0; sent < request.size();) {
        // MSG_NOSIGNAL turns a connection closed by the server into an error here, where SIGPIPE
        // would end the whole test program.
        const ssize_t wrote = send(socket_fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) {
            break;
        }
        sent += static_cast<size_t>(wrote);
    }
    std::string whole;
    char block[65536];
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline) {
            answer.timed_out = true;
            break;
        }
        // Reads until the server closes, so a request should ask for `Connection: close`, as
        // post_request does; otherwise the answer comes back marked as timed out.
        const ssize_t got = recv(socket_fd, block, sizeof block, 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            answer.timed_out = true;
            break;
        }
        if (got <= 0) {
            break;
        }
        whole.append(block, static_cast<size_t>(got));
    }
    close(socket_fd);
    const size_t end = whole.find("\r\n\r\n");
    answer.head = whole.substr(0, end);
    answer.body = end == std::string::npos ? "" : whole.substr(end + 4);
    // In "HTTP/1.1 413 ..." the three digits start at position 9. Anything shorter or not HTTP/1
    // gives 0.
    answer.status = whole.size() > 12 && whole.rfind("HTTP/1.", 0) == 0 ? std::stoi(whole.substr(9, 3)) : 0;
    return answer;
}

std::string header_of(const RawAnswer &answer, const std::string &name) {
    for (std::string line : lines_of(answer.head)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const size_t colon = line.find(':');
        if (colon != std::string::npos && strcasecmp(line.substr(0, colon).c_str(), name.c_str()) == 0) {
            return line.substr(line.find_first_not_of(' ', colon + 1));
        }
    }
    return "";
}

std::string form_body(const std::string &boundary,
                      const std::vector<std::pair<std::string, std::string>> &fields) {
    std::string body;
    for (const auto &field : fields) {
        // Only the field called replay gets a filename, which makes it a file part. The boundary
        // must not occur in a value.
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.first + "\"" +
                (field.first == "replay" ? "; filename=\"g.replay\"" : "") + "\r\n\r\n" + field.second +
                "\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}

// A given length is sent as it stands, so a test can announce more than it sends. Each extra
// header has to end in its own CRLF, because the blank line follows directly.
std::string post_request(const std::string &path, const std::string &type, const std::string &body,
                         const std::string &length, const std::string &extra_headers) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: " + type +
           "\r\nContent-Length: " + (length.empty() ? std::to_string(body.size()) : length) + "\r\n" +
           extra_headers + "\r\n" + body;
}

std::string entry_form(const std::string &name, const std::string &code, const std::string &replay) {
    return form_body("XyZ", {{"name", name}, {"code", code}, {"replay", replay}});
}

// Two snapshots are compared as text. Sessions and replay bytes are not in it, so logging in
// leaves it the same; of the decisions only their number is.
std::string store_snapshot(const std::vector<std::string> &place) {
    std::unique_ptr<Database> database = open_place(place);
    std::string snapshot;
    for (const Competition &competition : all_competitions(*database)) {
        snapshot += "competition " + std::to_string(competition.id) + " " + competition.name + " " +
                    competition.from + " " + competition.until + "\n";
        for (const StoredEntry &entry : competition_entries(*database, competition.id)) {
            snapshot += "entry " + std::to_string(entry.id) + " " + entry.name + " " + entry.verdict + " " +
                        (entry.disqualified ? "disqualified " : "") + entry.decision + "\n";
        }
        snapshot += std::to_string(competition_decisions(*database, competition.id).size()) + " decisions\n";
    }
    snapshot += password_hash(*database).value_or("no password") + "\n";
    return snapshot;
}
