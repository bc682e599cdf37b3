// SPDX-License-Identifier: MIT
// server_bench.cpp -- a running twinflip-server measured in one run, every
// figure beside the others: entries a second with 0, 2 and 8 clients
// reading the board at 10,000 stored entries, a board read, an honest
// request's time to its answer with and without 64 slow clients, guesses at
// the password a second from one address, and the server's peak memory
// under each attack. Run by hand, on loopback:
//
//   server_bench SERVER REPLAY CODE [POSTGRESQL_URL] [--intake-only | --readers-only]
//
// SERVER is the twinflip-server program, REPLAY a whole game's replay and
// CODE its code; with a URL (its database made empty first) the store is
// PostgreSQL, else SQLite in a scratch folder. It prints a table.
// --intake-only measures entries a second alone, on an empty store the
// server makes itself: a figure to hold against another version's;
// --readers-only the board and the entries beside its readers alone.
#include "server/database.h"
#include "server/entry_check.h"
#include "server/organiser.h"
#include "server/store.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStored = 10000;

std::string program, replay, code, place_option, place;
// Only the options every version of the server knows (8 clients keep within
// any cap of connections per address).
bool any_version = false;
pid_t server = -1;
int port = 0;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string percentiles(std::vector<double> times) {
    if (times.empty()) {
        return "-";
    }
    std::sort(times.begin(), times.end());
    char text[64];
    std::snprintf(text, sizeof text, "p50 %.1f ms, p99 %.1f ms", times[times.size() / 2],
                  times[std::min(times.size() - 1, times.size() * 99 / 100)]);
    return text;
}

void start_server() {
    int ends[2];
    if (pipe(ends) != 0) {
        std::exit(2);
    }
    server = fork();
    if (server == 0) {
        dup2(ends[1], 1);
        close(ends[0]);
        execl(program.c_str(), program.c_str(), place_option.c_str(), place.c_str(), "--entries-per-minute",
              "1000000", any_version ? nullptr : "--connections-per-address", "1000",
              static_cast<char *>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    std::string line;
    char c = 0;
    while (read(ends[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    close(ends[0]);
    if (line.rfind("http://127.0.0.1:", 0) != 0) {
        std::fprintf(stderr, "server_bench: the server printed '%s'\n", line.c_str());
        std::exit(2);
    }
    port = std::stoi(line.substr(17));
}

void stop_server() {
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
}

// The server's largest resident memory since it was last reset, in MiB.
double peak_memory() {
    std::ifstream status("/proc/" + std::to_string(server) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024;
        }
    }
    return 0;
}

std::unique_ptr<httplib::Client> client() {
    auto made = std::make_unique<httplib::Client>("127.0.0.1", port);
    made->set_connection_timeout(30, 0);
    made->set_read_timeout(60, 0);
    made->set_write_timeout(60, 0);
    return made;
}

bool send_entry(httplib::Client &to, const std::string &name, const std::string &body) {
    const httplib::MultipartFormDataItems form = {
        {"name", name, "", ""}, {"code", code, "", ""}, {"replay", body, "game.replay", "text/plain"}};
    const httplib::Result sent = to.Post("/api/competitions/1/entries", form);
    return sent && sent->status == 201;
}

int connect_from(const std::string &from) {
    const int socket_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &address.sin_addr);
    bind(socket_fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    const timeval patience{30, 0};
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

// Sends what it can of a request and reads what comes back, within 30 s.
void raw_exchange(const std::string &request, const std::string &from = "127.0.0.1") {
    const int connection = connect_from(from);
    if (connection < 0) {
        return;
    }
    for (size_t sent = 0; sent < request.size();) {
        const ssize_t wrote = send(connection, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) {
            break;
        }
        sent += static_cast<size_t>(wrote);
    }
    char block[65536];
    while (recv(connection, block, sizeof block, 0) > 0) {
    }
    close(connection);
}

// The store filled with kStored entries of one game, each its own entrant,
// in one transaction; their report row is the game's, checked once here.
void fill_store() {
    std::unique_ptr<Database> database = place_option == "--data" ? open_sqlite(place) : open_postgres(place);
    upgrade_schema(*database);
    Competition competition;
    competition.name = "Bench";
    competition.from = "2026-01-01";
    competition.until = "2099-12-31";
    add_competition(*database, competition);
    competition = *find_competition(*database, 1);
    set_password_hash(*database, hash_password("not a guess"));
    std::string problem;
    start_checking(problem);
    StoredEntry entry;
    entry.competition = 1;
    entry.name = "bench";
    entry.received = static_cast<long long>(std::time(nullptr));
    check_entry(competition, code, replay, static_cast<std::time_t>(entry.received), entry);
    stop_checking();
    in_transaction(*database, [&] {
        for (int i = 0; i < kStored; i++) {
            const long long id = std::stoll(
                *database
                     ->run("INSERT INTO entries (competition, name, code, verdict, reason, score, seed, "
                           "fingerprint, "
                           "signs, received, address, report_row) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "'127.0.0.1', ?) RETURNING id",
                           {text_value("player-" + std::to_string(i)), text_value(code),
                            text_value(entry.verdict), text_value(entry.reason), number_value(*entry.score),
                            number_value(*entry.seed), text_value(entry.fingerprint), text_value(entry.signs),
                            number_value(entry.received), text_value(entry.report_row)})
                     .at(0)[0]);
            database->run("INSERT INTO replays (entry, bytes) VALUES (?, ?)",
                          {number_value(id), bytes_value(replay)});
        }
        database->run("UPDATE competitions SET changes = changes + 1");
    });
}

// Entries a second from 8 clients while `readers` clients read the board
// as a browser does: the answer gzipped, asked again with the tag of the
// one it has ("not modified" while the board is the same), and, as a browser
// elsewhere would, not spending this machine's processor to inflate it;
// each at most `pace` times a second (0: as fast as it can), as the shipped
// nginx site lets one client read 20 times a second.
void intake(int readers, int pace) {
    std::atomic<bool> reading{true};
    std::atomic<int> reads{0}, unchanged{0};
    std::vector<std::thread> threads;
    for (int r = 0; r < readers; r++) {
        threads.emplace_back([&] {
            const auto own = client();
            own->set_decompress(false);
            std::string tag;
            for (Clock::time_point next = Clock::now(); reading;) {
                if (pace > 0) {
                    next += std::chrono::microseconds(1000000 / pace);
                    std::this_thread::sleep_until(next);
                }
                const httplib::Result got = own->Get("/api/competitions/1/board",
                                                     {{"Accept-Encoding", "gzip"}, {"If-None-Match", tag}});
                if (got) {
                    reads++;
                    unchanged += got->status == 304 ? 1 : 0;
                    tag = got->get_header_value("ETag");
                }
            }
        });
    }
    std::vector<double> times;
    std::mutex times_lock;
    std::atomic<int> next{0}, failed{0};
    constexpr int kEntries = 800;
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> senders;
    for (int c = 0; c < 8; c++) {
        senders.emplace_back([&] {
            const auto own = client();
            for (int n = next++; n < kEntries; n = next++) {
                const Clock::time_point sent = Clock::now();
                failed += send_entry(*own, "intake-" + std::to_string(n), replay) ? 0 : 1;
                std::lock_guard<std::mutex> hold(times_lock);
                times.push_back(ms_since(sent));
            }
        });
    }
    for (std::thread &sender : senders) {
        sender.join();
    }
    const double seconds = ms_since(start) / 1000;
    reading = false;
    for (std::thread &thread : threads) {
        thread.join();
    }
    std::printf(
        "| entries a second, 8 clients, %d board readers | %.0f (%s; %d board reads, %.0f a second, %d of "
        "them not modified; %d entries not 201) |\n",
        readers, kEntries / seconds, percentiles(times).c_str(), reads.load(), reads / seconds,
        unchanged.load(), failed.load());
}

// Read whole, as plain JSON and gzipped, each after the last change.
void board_read() {
    const auto own = client();
    own->set_decompress(false);
    own->Get("/api/competitions/1/board");
    for (const char *encoding : {"identity", "gzip"}) {
        std::vector<double> times;
        size_t bytes = 0;
        for (int i = 0; i < 200; i++) {
            const Clock::time_point start = Clock::now();
            const httplib::Result got =
                own->Get("/api/competitions/1/board", {{"Accept-Encoding", encoding}});
            times.push_back(ms_since(start));
            bytes = got ? got->body.size() : 0;
        }
        std::printf("| a board read at %d entries, 200 in a row, %s (%zu bytes) | %s |\n", kStored, encoding,
                    bytes, percentiles(times).c_str());
    }
}

std::vector<double> honest_requests() {
    std::vector<double> times;
    for (int i = 0; i < 200; i++) {
        const auto own = client();
        const Clock::time_point start = Clock::now();
        own->Get("/api/competitions");
        times.push_back(ms_since(start));
    }
    return times;
}

// 64 clients from 8 addresses, each sending its request's head a byte a second.
struct SlowClients {
    std::vector<int> connections;
    std::atomic<bool> dripping{true};
    std::thread drip;

    SlowClients() {
        for (int i = 0; i < 64; i++) {
            const int connection = connect_from("127.0.0." + std::to_string(10 + i % 8));
            if (connection >= 0) {
                send(connection, "GET / HTTP/1.1\r\nH", 17, MSG_NOSIGNAL);
                connections.push_back(connection);
            }
        }
        drip = std::thread([this] {
            while (dripping) {
                for (const int connection : connections) {
                    send(connection, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                }
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        });
    }
    ~SlowClients() {
        dripping = false;
        drip.join();
        for (const int connection : connections) {
            close(connection);
        }
    }
};

void slow_clients() {
    std::printf("| an honest request (GET /api/competitions, a connection each), 200 in a row | %s |\n",
                percentiles(honest_requests()).c_str());
    SlowClients slow;
    std::printf("| the same beside 64 slow clients | %s |\n", percentiles(honest_requests()).c_str());
}

void login_guesses() {
    const Clock::time_point start = Clock::now();
    int checked = 0, refused = 0, checked_after_ten = 0;
    double tenth_at = 0;
    const auto own = client();
    // Long enough for the tenth wrong guess: the waits before it come to 63 s.
    while (ms_since(start) < 80000) {
        const httplib::Result answer = own->Post("/organiser/login", httplib::Params{{"password", "guess"}});
        if (answer && answer->status == 429) {
            refused++;
            continue;
        }
        checked++;
        if (checked == 10) {
            tenth_at = ms_since(start);
        } else if (checked > 10) {
            checked_after_ten++;
        }
    }
    const double after = (ms_since(start) - tenth_at) / 1000;
    std::printf(
        "| guesses at the password from one address, 80 s | %d checked (%d after the tenth wrong one, %.2f a "
        "second), %d refused at once |\n",
        checked, checked_after_ten, after > 0 ? checked_after_ten / after : 0.0, refused);
}

std::string chunked_entry() {
    std::string request =
        "POST /api/competitions/1/entries HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
        "boundary=XyZ\r\n"
        "Transfer-Encoding: chunked\r\n\r\n";
    const std::string head =
        "--XyZ\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nbig\r\n--XyZ\r\nContent-Disposition: "
        "form-data; name=\"replay\"; filename=\"a\"\r\n\r\n";
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", head.size());
    request += size + head + "\r\n";
    const std::string block(1 << 20, 'a');
    for (int i = 0; i < 200; i++) {
        request += "100000\r\n" + block + "\r\n";
    }
    return request;
}

// Each attack for ten seconds, the server's peak memory after.
void attacks() {
    const std::string chunked = chunked_entry();
    std::string many_headers = "GET /api/competitions HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 200000; i++) {
        many_headers += "X-H" + std::to_string(i) + ": " + std::string(20, 'v') + "\r\n";
    }
    many_headers += "\r\n";
    const std::string junk(8 << 20, 'j');
    const auto for_ten_seconds = [](int clients, const std::function<void(int)> &attack) {
        std::vector<std::thread> threads;
        const Clock::time_point start = Clock::now();
        for (int c = 0; c < clients; c++) {
            threads.emplace_back([&, c] {
                while (ms_since(start) < 10000) {
                    attack(c);
                }
            });
        }
        for (std::thread &thread : threads) {
            thread.join();
        }
    };
    const struct {
        const char *what;
        std::function<void()> run;
    } kinds[] = {
        {"4 clients sending chunked bodies of 200 MiB",
         [&] {
             for_ten_seconds(4, [&](int c) { raw_exchange(chunked, "127.0.0." + std::to_string(30 + c)); });
         }},
        {"8 clients sending 200,000 headers",
         [&] {
             for_ten_seconds(8,
                             [&](int c) { raw_exchange(many_headers, "127.0.0." + std::to_string(40 + c)); });
         }},
        {"4 clients sending 8 MiB of junk as entries",
         [&] {
             for_ten_seconds(4, [&](int) {
                 const auto own = client();
                 send_entry(*own, "junk", junk);
             });
         }},
        {"64 clients guessing the password at once",
         [&] {
             for_ten_seconds(64, [&](int c) {
                 const std::string body = "password=guess";
                 raw_exchange(
                     "POST /organiser/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
                     "application/x-www-form-urlencoded\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body,
                     "127.0.1." + std::to_string(c));
             });
         }},
        {"8 clients reading the board",
         [&] { for_ten_seconds(8, [&](int) { client()->Get("/api/competitions/1/board"); }); }},
        {"64 slow clients",
         [&] {
             SlowClients slow;
             std::this_thread::sleep_for(std::chrono::seconds(10));
         }},
    };
    // Each against a server of its own, so that one's peak is not another's.
    for (const auto &kind : kinds) {
        stop_server();
        start_server();
        kind.run();
        std::printf("| the server's peak memory: %s | %.0f MiB |\n", kind.what, peak_memory());
    }
}

}  // namespace

int main(int argc, char **argv) {
    const std::string last = argv[argc - 1];
    const bool intake_only = last == "--intake-only", readers_only = last == "--readers-only";
    argc -= intake_only || readers_only ? 1 : 0;
    if (argc < 4) {
        std::fputs(
            "usage: server_bench SERVER REPLAY CODE [POSTGRESQL_URL] [--intake-only | --readers-only]\n",
            stderr);
        return 2;
    }
    program = argv[1];
    std::ifstream file(argv[2], std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    replay = text.str();
    code = argv[3];
    if (argc > 4) {
        place_option = "--database";
        place = argv[4];
        std::unique_ptr<Database> database = open_postgres(place);
        database->run("DROP SCHEMA public CASCADE");
        database->run("CREATE SCHEMA public");
    } else {
        char folder[] = "/tmp/twinflip-server-bench.XXXXXX";
        place_option = "--data";
        place = mkdtemp(folder);
    }
    std::signal(SIGPIPE, SIG_IGN);
    if (intake_only) {
        any_version = true;
        const std::string add = program + " competition add Bench --from 2026-01-01 --until 2099-12-31 " +
                                place_option + " '" + place + "' >/dev/null";
        if (std::system(add.c_str()) != 0) {
            return 2;
        }
        start_server();
        intake(0, 0);
        stop_server();
        return 0;
    }
    fill_store();
    start_server();
    std::printf("| figure (%s, %d stored entries) | measured |\n|---|---|\n",
                place_option == "--data" ? "SQLite" : "PostgreSQL", kStored);
    std::printf("| the server's memory with the store filled | %.0f MiB |\n", peak_memory());
    board_read();
    intake(0, 0);
    for (const int readers : {2, 8}) {
        intake(readers, 20);
    }
    intake(8, 0);
    if (readers_only) {
        stop_server();
        return 0;
    }
    slow_clients();
    login_guesses();
    attacks();
    stop_server();
    return 0;
}
