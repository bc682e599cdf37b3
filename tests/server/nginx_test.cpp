// SPDX-License-Identifier: MIT
// nginx_test.cpp -- the shipped nginx site in front of the server, on
// loopback: Debian's nginx started unprivileged from a scratch prefix with
// the site as it ships (its ports, upstream and certificate moved to the
// test's own, a self-signed one made here by openssl), and entries, limits
// and the board sent through it over TLS by curl from several loopback
// addresses.
#include "server/database.h"
#include "server_support.h"
#include "support/program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kSolvedCode[] = "9EmX2GYaBP0E";

int free_port() {
    const int socket_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(socket_fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    getsockname(socket_fd, reinterpret_cast<sockaddr *>(&address), &size);
    close(socket_fd);
    return ntohs(address.sin_port);
}

void replace_all(std::string &text, const std::string &from, const std::string &to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The site as it ships, moved onto the test's ports, certificate and
// upstream; the IPv6 listeners left out, as loopback may have no IPv6.
std::string site_for_test(const std::string &folder, int plain, int tls, int upstream) {
    std::string site;
    for (const std::string &line : lines_of(
             file_text(std::string(TWINFLIP_TEST_SOURCE_DIR) + "/../packaging/nginx/twinflip-server.conf"))) {
        if (line.find("[::]") == std::string::npos) {
            site += line + "\n";
        }
    }
    replace_all(site, "127.0.0.1:8640", "127.0.0.1:" + std::to_string(upstream));
    replace_all(site, "listen 80;", "listen 127.0.0.1:" + std::to_string(plain) + ";");
    replace_all(site, "listen 443 ", "listen 127.0.0.1:" + std::to_string(tls) + " ");
    replace_all(site, "/etc/letsencrypt/live/competition.example.org", folder);
    replace_all(site, "/var/www/html", folder);
    return site;
}

// nginx from a prefix of its own, until the test ends.
struct RunningNginx {
    pid_t pid = -1;

    void start(const std::string &folder) {
        pid = fork();
        if (pid == 0) {
            execlp("nginx", "nginx", "-p", (folder + "/").c_str(), "-c", (folder + "/nginx.conf").c_str(),
                   "-g", "daemon off;", static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    ~RunningNginx() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

bool answers(int port) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const int connection = open_connection(port, "127.0.0.1", 2);
        if (connection >= 0) {
            close(connection);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

struct CurlAnswer {
    int status = 0;
    std::string head, body;
};

// One request by curl from a loopback address to the site's name at the
// port, trusting the test's certificate; within 20 s.
CurlAnswer curl(const std::string &folder, const std::string &from, const std::string &scheme, int port,
                const std::string &path, const std::vector<std::string> &options = {}) {
    const std::string host = "competition.example.org:" + std::to_string(port);
    std::vector<std::string> arguments = {"-sS",
                                          "--max-time",
                                          "20",
                                          "--cacert",
                                          folder + "/fullchain.pem",
                                          "--interface",
                                          from,
                                          "-D",
                                          folder + "/answer-head",
                                          "-o",
                                          folder + "/answer-body",
                                          "-w",
                                          "%{http_code}",
                                          "--resolve",
                                          host + ":127.0.0.1"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(scheme + "://" + host + path);
    const ProgramRun run = run_program("/usr/bin/curl", arguments);
    CurlAnswer answer;
    answer.status = run.out.empty() ? 0 : std::stoi(run.out);
    answer.head = file_text(folder + "/answer-head");
    answer.body = file_text(folder + "/answer-body");
    return answer;
}

TEST(Nginx, TheShippedSiteCarriesEntriesLimitsAndTheBoard) {
    const std::string folder = scratch_folder();
    // The workers, a user of nginx's own when it runs as root, read and write here.
    chmod(folder.c_str(), 0755);
    ASSERT_EQ(run_program("/usr/bin/openssl",
                          {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                           "-nodes", "-days", "1", "-subj", "/CN=competition.example.org", "-addext",
                           "subjectAltName=DNS:competition.example.org", "-keyout", folder + "/privkey.pem",
                           "-out", folder + "/fullchain.pem"})
                  .status,
              0);
    const std::vector<std::string> place = fresh_place("sqlite");
    const std::string competition = add_competition_by_command(place, "Cup", "2026-01-01", "2099-12-31");
    set_password_by_command(place, "pass");
    RunningServer server;
    std::vector<std::string> arguments = place;
    arguments.insert(arguments.end(), {"--trusted-proxy", "127.0.0.1", "--entries-per-minute", "1"});
    server.start(arguments);

    const int plain = free_port(), tls = free_port();
    std::ofstream(folder + "/site.conf") << site_for_test(folder, plain, tls, server.port);
    for (const char *temporary : {"/body", "/proxy", "/fastcgi", "/uwsgi", "/scgi"}) {
        mkdir((folder + temporary).c_str(), 0777);
        chmod((folder + temporary).c_str(), 0777);
    }
    std::ofstream(folder + "/nginx.conf")
        << "worker_processes 1;\nerror_log " << folder << "/error.log;\npid " << folder
        << "/nginx.pid;\nevents { worker_connections 256; }\nhttp {\n    access_log off;\n"
        << "    client_body_temp_path " << folder << "/body;\n    proxy_temp_path " << folder << "/proxy;\n"
        << "    fastcgi_temp_path " << folder << "/fastcgi;\n    uwsgi_temp_path " << folder << "/uwsgi;\n"
        << "    scgi_temp_path " << folder << "/scgi;\n    include " << folder << "/site.conf;\n}\n";
    RunningNginx nginx;
    nginx.start(folder);
    ASSERT_TRUE(answers(tls)) << file_text(folder + "/error.log");

    const std::string entries = "/api/competitions/" + competition + "/entries";
    const std::string replay = std::string(TWINFLIP_TEST_SOURCE_DIR) + "/replays/solved.replay";
    std::ofstream(folder + "/large.replay") << std::string(10 << 20, 'x');
    const auto entry = [&](const std::string &name, const std::string &file,
                           std::vector<std::string> more = {}) {
        more.insert(more.end(), {"-F", "name=" + name, "-F", std::string("code=") + kSolvedCode, "-F",
                                 "replay=@" + file});
        return more;
    };
    const struct {
        const char *what;
        const char *from;
        std::vector<std::string> options;
        int status;
    } requests[] = {
        {"an entry", "127.0.0.5", entry("alice", replay), 201},
        {"a second from that client, past the server's pace", "127.0.0.5", entry("alice", replay), 429},
        {"another client", "127.0.0.6", entry("bob", replay), 201},
        {"a client naming another address", "127.0.0.7",
         entry("carol", replay, {"-H", "X-Forwarded-For: 192.0.2.1"}), 201},
        {"that client naming yet another", "127.0.0.7",
         entry("carol", replay, {"-H", "X-Forwarded-For: 192.0.2.2"}), 429},
        {"a body past nginx's limit", "127.0.0.8", entry("dave", folder + "/large.replay"), 413},
    };
    for (const auto &request : requests) {
        const CurlAnswer answer = curl(folder, request.from, "https", tls, entries, request.options);
        EXPECT_EQ(answer.status, request.status) << request.what << ": " << answer.body;
    }
    // The server kept each entry under the address nginx saw, not its own.
    std::vector<std::string> addresses;
    for (const Record &row : open_place(place)->run("SELECT address FROM entries ORDER BY id")) {
        addresses.push_back(row[0].value_or(""));
    }
    EXPECT_EQ(addresses, (std::vector<std::string>{"127.0.0.5", "127.0.0.6", "127.0.0.7"}));

    // The board, with the server's headers and nginx's own.
    const CurlAnswer board =
        curl(folder, "127.0.0.9", "https", tls, "/api/competitions/" + competition + "/board");
    EXPECT_EQ(board.status, 200);
    EXPECT_NE(board.body.find("\"bob\""), std::string::npos) << board.body;
    EXPECT_NE(board.head.find("strict-transport-security"), std::string::npos) << board.head;
    EXPECT_NE(board.head.find("x-content-type-options: nosniff"), std::string::npos) << board.head;
    // The organiser's cookie, over TLS as nginx says, is Secure.
    const CurlAnswer login =
        curl(folder, "127.0.0.9", "https", tls, "/organiser/login", {"--data", "password=pass"});
    EXPECT_EQ(login.status, 303);
    EXPECT_NE(login.head.find("; Secure"), std::string::npos) << login.head;
    // Plain HTTP goes to HTTPS.
    const CurlAnswer redirected = curl(folder, "127.0.0.9", "http", plain, "/");
    EXPECT_EQ(redirected.status, 301);
    // nginx's own pace: a burst of entries from one client is cut short at
    // nginx, whatever each would have been (junk, which the server answers 400).
    std::ofstream(folder + "/junk.replay") << "junk";
    int paced = 0;
    for (int i = 0; i < 15; i++) {
        paced +=
            curl(folder, "127.0.0.10", "https", tls, entries, entry("eve", folder + "/junk.replay")).status ==
                    429
                ? 1
                : 0;
    }
    EXPECT_GE(paced, 1);
}

}  // namespace
