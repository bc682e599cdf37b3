// SPDX-License-Identifier: MIT
// server.cpp -- each request read, answered from the store and the game's
// own check, and nothing kept between requests but the entries' pace.
#include "server/server.h"

#include "replay/replay.h"
#include "server/board.h"
#include "server/entry_check.h"
#include "server/escaping.h"
#include "server/organiser.h"
#include "text/text.h"

#include <httplib.h>
#include <sodium.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// The form's fields beside the replay: a name and a code are a few hundred bytes.
constexpr size_t kLargestBody = static_cast<size_t>(kLargestReplay) + 64 * 1024;

// When each address sent its entries in the last minute.
std::mutex pace_lock;
std::map<std::string, std::deque<long long>> entries_sent;

std::string json_error(const std::string &error) {
    return nlohmann::json{{"error", error}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void answer_json(httplib::Response &res, int status, const std::string &json) {
    res.status = status;
    res.set_content(json, "application/json");
}

long long now_seconds() { return static_cast<long long>(std::time(nullptr)); }

std::string today(long long now) { return utc_text(static_cast<std::time_t>(now), "%Y-%m-%d"); }

// One more entry from this address: false when it has sent its share this minute.
bool within_pace(const std::string &address, int per_minute, long long now) {
    std::lock_guard<std::mutex> hold(pace_lock);
    std::deque<long long> &sent = entries_sent[address];
    while (!sent.empty() && sent.front() <= now - 60) {
        sent.pop_front();
    }
    if (static_cast<int>(sent.size()) >= per_minute) {
        return false;
    }
    sent.push_back(now);
    return true;
}

long long id_in(const httplib::Request &req) {
    try {
        return std::stoll(req.matches[1]);
    } catch (...) {
        return 0;
    }
}

void post_entry(Database &database, const ServerOptions &options, const httplib::Request &req,
                httplib::Response &res) {
    const long long now = now_seconds();
    std::optional<Competition> found = find_competition(database, id_in(req));
    if (!found) {
        answer_json(res, 404, json_error("there is no such competition"));
        return;
    }
    if (!within_pace(req.remote_addr, options.entries_per_minute, now)) {
        answer_json(res, 429,
                    json_error("more than " + std::to_string(options.entries_per_minute) +
                               " entries a minute from one address: wait a minute and send it again"));
        return;
    }
    if (!is_open(*found, now)) {
        answer_json(res, 400,
                    json_error("the competition is not open: it runs from " + found->from + " to " +
                               found->until + " (UTC)"));
        return;
    }
    if (!req.is_multipart_form_data()) {
        answer_json(res, 400,
                    json_error("an entry is a form (multipart/form-data) with a name, a code and a replay"));
        return;
    }
    for (const char *field : {"name", "code", "replay"}) {
        if (!req.has_file(field)) {
            answer_json(res, 400, json_error("the form has no field '" + std::string(field) + "'"));
            return;
        }
    }
    StoredEntry entry;
    entry.name = req.get_file_value("name").content;
    entry.code = req.get_file_value("code").content;
    const std::string problem = name_problem(entry.name);
    if (!problem.empty()) {
        answer_json(res, 400, json_error(problem));
        return;
    }
    const Competition competition = dealt(database, *found, now);
    const std::string replay = req.get_file_value("replay").content;
    entry.competition = competition.id;
    entry.received = now;
    check_entry(competition, entry.code, replay, static_cast<std::time_t>(now), entry);
    entry.id = add_entry(database, entry, replay, req.remote_addr);
    nlohmann::json answer = {{"entry", entry.id}, {"verdict", entry.verdict}, {"reason", entry.reason}};
    answer["score"] = entry.score ? nlohmann::json(*entry.score) : nlohmann::json(nullptr);
    answer_json(res, 201, answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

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
        if (path.size() >= ending.size() &&
            path.compare(path.size() - ending.size(), ending.size(), ending) == 0) {
            return type.second;
        }
    }
    return "application/octet-stream";
}

bool read_whole(const std::string &path, std::string &bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    bytes = text.str();
    return static_cast<bool>(file) || file.eof();
}

// A file of the page: only plain names below the folder, never a way out of it.
void serve_page_file(const ServerOptions &options, const httplib::Request &req, httplib::Response &res) {
    std::string path = req.path == "/" ? "/index.html" : req.path;
    const bool plain = path.find("..") == std::string::npos && path.find("//") == std::string::npos &&
                       std::all_of(path.begin(), path.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' ||
                                  c == '-' || c == '_';
                       });
    std::string bytes;
    const std::string file = options.page_folder + path;
    const bool gzip = req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
    if (!plain || options.page_folder.empty()) {
        answer_json(res, 404, json_error("not found"));
        return;
    }
    res.set_header("Vary", "Accept-Encoding");
    if (gzip && read_whole(file + ".gz", bytes)) {
        // Handed over with its length, which the HTTP library sends as it is
        // instead of compressing it once more.
        res.set_header("Content-Encoding", "gzip");
        auto shared = std::make_shared<std::string>(std::move(bytes));
        res.set_content_provider(shared->size(), content_type_of(path),
                                 [shared](size_t offset, size_t length, httplib::DataSink &sink) {
                                     sink.write(shared->data() + offset, length);
                                     return true;
                                 });
        return;
    }
    if (!read_whole(file, bytes)) {
        answer_json(res, 404, json_error("not found"));
        return;
    }
    res.set_content(bytes, content_type_of(path));
}

// The HTTP library listens with a queue of 5 connections not yet accepted;
// fifty clients at once overflow it, and the connections past it wait out
// the system's retries. Listening again on the same socket deepens the queue.
void deepen_backlog(int port) {
    for (int fd = 3; fd < 1024; fd++) {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        int listening = 0;
        socklen_t flag_size = sizeof listening;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0 &&
            address.sin_family == AF_INET && ntohs(address.sin_port) == port &&
            getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flag_size) == 0 && listening != 0) {
            listen(fd, SOMAXCONN);
        }
    }
}

}  // namespace

bool has_begun(const Competition &competition, long long now) { return today(now) >= competition.from; }

bool is_open(const Competition &competition, long long now) {
    const std::string day = today(now);
    return day >= competition.from && day <= competition.until;
}

Competition dealt(Database &database, const Competition &competition, long long now) {
    if (!competition.one_seed || competition.seed || !has_begun(competition, now)) {
        return competition;
    }
    // Within the first day, and never later than now: the seed is a game's
    // start, so the report's signs read it as one played in time.
    std::time_t first = 0;
    read_utc_date(competition.from, false, first);
    const long long span = std::max(1LL, std::min<long long>(24 * 60 * 60, now - first + 1));
    Competition with_seed = competition;
    with_seed.seed =
        deal_seed(database, competition.id,
                  static_cast<long long>(first) + randombytes_uniform(static_cast<uint32_t>(span)));
    return with_seed;
}

bool serve(Database &database, const ServerOptions &options, std::string &problem) {
    httplib::Server server;
    // A slow or silent client is dropped, never holds a thread for long.
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    server.set_keep_alive_timeout(5);
    server.set_payload_max_length(kLargestBody);
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    // A body announced larger than any entry is refused at once, from its
    // headers, and the connection closed: none of it is read or waited for.
    server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &res) {
        const std::string length = req.get_header_value("Content-Length");
        if (length.empty() || length.size() > 18 ||
            length.find_first_not_of("0123456789") != std::string::npos ||
            std::stoull(length) <= kLargestBody) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        res.set_header("Connection", "close");
        answer_json(res, 413, json_error("the body is larger than any replay the game writes"));
        return httplib::Server::HandlerResponse::Handled;
    });

    server.Get("/api/competitions", [&](const httplib::Request &, httplib::Response &res) {
        const long long now = now_seconds();
        std::string list;
        for (const Competition &competition : all_competitions(database)) {
            if (is_open(competition, now)) {
                list += (list.empty() ? "" : ",") + competition_json(dealt(database, competition, now), true);
            }
        }
        answer_json(res, 200, "[" + list + "]");
    });
    server.Get(R"(/api/competitions/(\d+))", [&](const httplib::Request &req, httplib::Response &res) {
        const long long now = now_seconds();
        const std::optional<Competition> competition = find_competition(database, id_in(req));
        if (!competition) {
            answer_json(res, 404, json_error("there is no such competition"));
            return;
        }
        answer_json(res, 200,
                    competition_json(dealt(database, *competition, now), has_begun(*competition, now)));
    });
    server.Post(R"(/api/competitions/(\d+)/entries)",
                [&](const httplib::Request &req, httplib::Response &res) {
                    post_entry(database, options, req, res);
                });
    server.Get(R"(/api/competitions/(\d+)/board)", [&](const httplib::Request &req, httplib::Response &res) {
        if (!find_competition(database, id_in(req))) {
            answer_json(res, 404, json_error("there is no such competition"));
            return;
        }
        const std::vector<StoredEntry> entries = competition_entries(database, id_in(req));
        answer_json(res, 200, board_json(ranked_board(entries)));
    });
    server.Get(R"(/api/competitions/(\d+)/report.tsv)",
               [&](const httplib::Request &req, httplib::Response &res) {
                   const std::optional<Competition> competition = find_competition(database, id_in(req));
                   if (!competition) {
                       answer_json(res, 404, json_error("there is no such competition"));
                       return;
                   }
                   const std::vector<StoredEntry> entries = competition_entries(database, competition->id);
                   res.set_content(entries_report(database, *competition, entries, std::time(nullptr)),
                                   "text/tab-separated-values; charset=utf-8");
               });
    server.Get(R"(/api/entries/(\d+)/replay)", [&](const httplib::Request &req, httplib::Response &res) {
        const std::optional<std::string> replay = entry_replay(database, id_in(req));
        if (!replay) {
            answer_json(res, 404, json_error("there is no such entry"));
            return;
        }
        res.set_content(*replay, "text/plain; charset=utf-8");
    });
    server.Get(R"(/competitions/(\d+))", [&](const httplib::Request &req, httplib::Response &res) {
        const std::optional<Competition> competition = find_competition(database, id_in(req));
        if (!competition) {
            res.status = 404;
            res.set_content("<!DOCTYPE html><title>Not found</title><p>There is no such competition.</p>\n",
                            "text/html; charset=utf-8");
            return;
        }
        const std::vector<StoredEntry> entries = competition_entries(database, competition->id);
        res.set_content(
            board_page(*competition, ranked_board(entries), competition_decisions(database, competition->id)),
            "text/html; charset=utf-8");
    });
    add_organiser_routes(server, database);
    server.Get("/.*", [&](const httplib::Request &req, httplib::Response &res) {
        serve_page_file(options, req, res);
    });

    server.set_exception_handler([](const httplib::Request &, httplib::Response &res,
                                    std::exception_ptr thrown) {
        std::string what = "the server failed";
        try {
            std::rethrow_exception(thrown);
        } catch (const DatabaseError &error) {
            // The database refuses: nothing was acknowledged, the client may send again.
            std::fprintf(stderr, "twinflip-server: the database refused: %s\n", error.what());
            answer_json(res, 503,
                        json_error("the competition's database cannot take this now; send it again later"));
            return;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "twinflip-server: %s\n", error.what());
        } catch (...) {
        }
        answer_json(res, 500, json_error(what));
    });
    server.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (!res.body.empty()) {
            return;
        }
        const char *error = res.status == 413   ? "the body is larger than any replay the game writes"
                            : res.status == 400 ? "the request cannot be read"
                            : res.status == 404 ? "not found"
                                                : "the request cannot be answered";
        answer_json(res, res.status, json_error(error));
    });

    const int port = options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                                       : (server.bind_to_port("127.0.0.1", options.port) ? options.port : -1);
    if (port < 0) {
        problem = "cannot listen on 127.0.0.1 port " + std::to_string(options.port);
        return false;
    }
    deepen_backlog(port);
    std::printf("http://127.0.0.1:%d/\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
    return true;
}
