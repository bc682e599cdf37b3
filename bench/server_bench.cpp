// SPDX-License-Identifier: MIT
// server_bench.cpp -- entries checked and committed per second by a running
// twinflip-server, and the time from sending each to its answer. Run by hand:
//
//   server_bench PORT COMPETITION REPLAY CODE [CLIENTS] [ENTRIES]
//
// against a server started with a high --entries-per-minute and an open
// competition; prints entries a second and the 50th and 99th percentiles.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 5) {
        std::fputs("usage: server_bench PORT COMPETITION REPLAY CODE [CLIENTS] [ENTRIES]\n", stderr);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const std::string path = std::string("/api/competitions/") + argv[2] + "/entries";
    std::ifstream file(argv[3], std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string replay = text.str(), code = argv[4];
    const int clients = argc > 5 ? std::atoi(argv[5]) : 8;
    const int entries = argc > 6 ? std::atoi(argv[6]) : 400;

    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    std::mutex times_lock;
    std::atomic<int> next{0}, failed{0};
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; c++) {
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(120, 0);
            for (int n = next++; n < entries; n = next++) {
                const httplib::MultipartFormDataItems form = {
                    {"name", "bench" + std::to_string(n), "", ""},
                    {"code", code, "", ""},
                    {"replay", replay, "game.replay", "text/plain"}};
                const Clock::time_point sent = Clock::now();
                const httplib::Result answer = client.Post(path.c_str(), form);
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                failed += answer && answer->status == 201 ? 0 : 1;
                std::lock_guard<std::mutex> hold(times_lock);
                times.push_back(ms);
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(times.begin(), times.end());
    std::printf("%d entries from %d clients in %.2f s: %.0f a second; p50 %.1f ms, p99 %.1f ms; %d not 201\n",
                entries, clients, seconds, entries / seconds, times[times.size() / 2],
                times[std::min(times.size() - 1, times.size() * 99 / 100)], failed.load());
    return failed == 0 ? 0 : 1;
}
