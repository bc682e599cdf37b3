// SPDX-License-Identifier: MIT
// http.cpp -- requests taken from libmicrohttpd, a thread to each connection:
// every connection counted by its address and watched against its
// deadline, every body counted as it streams in, and every answer sent with
// the security headers.
#include "server/http.h"

#include "server/pace.h"

#include <microhttpd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;

// What the layer keeps of a connection while it is open.
struct Connection {
    std::string address;  // the peer's, as text
    int socket = -1;
    ino_t socket_inode = 0;   // so that a number the system has given again is never taken for it
    Clock::time_point since;  // when its current request began (or the connection, before its first)
    bool working = false;     // its request is whole and being answered: no deadline runs
    bool cut = false;         // its deadline passed and its socket was shut
};

// A request being read.
struct Reading {
    Request request;
    Connection *connection = nullptr;
    size_t largest = 0;
    MHD_PostProcessor *form = nullptr;
    size_t held = 0;  // bytes of body held, counted in bodies_in_flight
    std::string last_field;
};

// The settings and site being served, set once before the daemon starts.
HttpSettings settings;
Site site{};

// Every open connection, and how many each address holds.
std::mutex connections_lock;
std::map<MHD_Connection *, Connection *> open_connections;
std::map<std::string, unsigned> connections_by_address;
// Bytes of bodies being read now, all requests together.
std::atomic<size_t> bodies_in_flight{0};
std::atomic<bool> serving{false};
// The library's own words are wanted while it starts (why it cannot
// listen); after, they would be a line for every malformed request anyone sends.
std::atomic<bool> started{false};

std::string address_text(const sockaddr *address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address == nullptr) {
        return "";
    }
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        const in6_addr &six = reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr;
        // An IPv4 client of a dual-stack socket is the IPv4 address it is.
        if (IN6_IS_ADDR_V4MAPPED(&six)) {
            inet_ntop(AF_INET, &six.s6_addr[12], text, sizeof text);
        } else {
            inet_ntop(AF_INET6, &six, text, sizeof text);
        }
    }
    return text;
}

// An address written as the layer writes peers' addresses, or empty for
// text that is no address.
std::string plain_address(const std::string &text) {
    sockaddr_storage storage{};
    auto *four = reinterpret_cast<sockaddr_in *>(&storage);
    auto *six = reinterpret_cast<sockaddr_in6 *>(&storage);
    if (inet_pton(AF_INET, text.c_str(), &four->sin_addr) == 1) {
        four->sin_family = AF_INET;
    } else if (inet_pton(AF_INET6, text.c_str(), &six->sin6_addr) == 1) {
        six->sin6_family = AF_INET6;
    } else {
        return "";
    }
    return address_text(reinterpret_cast<const sockaddr *>(&storage));
}

std::string trimmed(const std::string &text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool same_name(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

MHD_Result collect_pair(void *into, MHD_ValueKind, const char *key, const char *value) {
    static_cast<std::vector<std::pair<std::string, std::string>> *>(into)->emplace_back(
        key != nullptr ? key : "", value != nullptr ? value : "");
    return MHD_YES;
}

// The client, and whether it came over TLS: the peer's own word, or behind
// the trusted proxy the last address that proxy forwarded (the one it saw)
// and the scheme it says. No one else's X-Forwarded-For is believed.
void read_client(Request &request, const std::string &peer) {
    request.client = peer;
    if (settings.trusted_proxy.empty() || peer != settings.trusted_proxy) {
        return;
    }
    const std::string forwarded = request.header("X-Forwarded-For");
    const std::string last = trimmed(forwarded.substr(forwarded.rfind(',') + 1));
    const std::string address = plain_address(last);
    if (!address.empty()) {
        request.client = address;
    }
    request.secure = same_name(trimmed(request.header("X-Forwarded-Proto")), "https");
}

// The connection's state: watched by the deadline again from now, or not while it works.
void mark(Connection *connection, bool working) {
    std::lock_guard<std::mutex> hold(connections_lock);
    if (connection != nullptr) {
        connection->working = working;
        connection->since = Clock::now();
    }
}

MHD_Result form_field(void *into, MHD_ValueKind, const char *key, const char *, const char *, const char *,
                      const char *data, uint64_t offset, size_t size) {
    Reading &reading = *static_cast<Reading *>(into);
    const std::string name = key != nullptr ? key : "";
    std::map<std::string, std::string> &fields = reading.request.fields;
    if (offset == 0 && fields.count(name) != 0) {
        reading.request.form_broken = true;  // one field sent twice: which one is meant?
        return MHD_NO;
    }
    fields[name].append(data != nullptr ? data : "", size);
    return MHD_YES;
}

MHD_Result send(MHD_Connection *mhd, Answer answer) {
    static const std::string nothing;
    auto *held = new std::shared_ptr<const std::string>(
        answer.body ? std::move(answer.body)
                    : std::shared_ptr<const std::string>(&nothing, [](const void *) {}));
    MHD_Response *response = MHD_create_response_from_buffer_with_free_callback_cls(
        (*held)->size(), const_cast<char *>((*held)->data()),
        [](void *cls) { delete static_cast<std::shared_ptr<const std::string> *>(cls); }, held);
    if (response == nullptr) {
        delete held;
        return MHD_NO;
    }
    if (!answer.type.empty()) {
        MHD_add_response_header(response, "Content-Type", answer.type.c_str());
    }
    bool has_policy = false;
    for (const auto &header : answer.headers) {
        MHD_add_response_header(response, header.first.c_str(), header.second.c_str());
        has_policy = has_policy || same_name(header.first, "Content-Security-Policy");
    }
    // On every answer: nothing run from it but what its policy names, no
    // guessing of types, no framing by another site, no address leaked.
    if (!has_policy) {
        MHD_add_response_header(
            response, "Content-Security-Policy",
            "default-src 'none'; frame-ancestors 'none'; base-uri 'none'; form-action 'self'");
    }
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "X-Frame-Options", "DENY");
    MHD_add_response_header(response, "Referrer-Policy", "same-origin");
    const MHD_Result queued = MHD_queue_response(mhd, static_cast<unsigned>(answer.status), response);
    MHD_destroy_response(response);
    return queued;
}

void release(Reading &reading) {
    bodies_in_flight -= reading.held;
    reading.held = 0;
}

MHD_Result take_request(void *, MHD_Connection *mhd, const char *url, const char *method, const char *,
                        const char *upload, size_t *upload_size, void **context) {
    auto *reading = static_cast<Reading *>(*context);
    if (reading == nullptr) {
        // The head is read: what the request is, who sent it, what body its route takes.
        reading = new Reading;
        *context = reading;
        Request &request = reading->request;
        request.method = method;
        request.path = url;
        MHD_get_connection_values(mhd, MHD_HEADER_KIND, collect_pair, &request.headers);
        MHD_get_connection_values(mhd, MHD_GET_ARGUMENT_KIND, collect_pair, &request.query);
        const MHD_ConnectionInfo *info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        reading->connection = info != nullptr ? static_cast<Connection *>(info->socket_context) : nullptr;
        read_client(request, reading->connection != nullptr ? reading->connection->address : "");
        reading->largest = site.largest_body(request);
        // A body announced larger than the route takes is refused at once,
        // from its head, none of it read (the layer has checked the number).
        const std::string length = request.header("Content-Length");
        const unsigned long long announced = length.empty() ? 0 : std::strtoull(length.c_str(), nullptr, 10);
        if (announced > reading->largest) {
            request.body_refused = true;
            request.body_size = static_cast<size_t>(std::min<unsigned long long>(announced, SIZE_MAX));
            mark(reading->connection, true);
            return send(mhd, site.answer(request));
        }
        if (reading->largest > 0) {
            reading->form = MHD_create_post_processor(mhd, 16 * 1024, form_field, reading);
        }
        return MHD_YES;
    }
    Request &request = reading->request;
    if (*upload_size != 0) {
        // Counted as it streams in, chunked or not: past the route's limit,
        // or past what all bodies together may hold, the connection goes.
        const size_t size = *upload_size;
        *upload_size = 0;
        request.body_size += size;
        if (request.body_size > reading->largest) {
            request.body_refused = true;
            site.answer(request);  // the site records what it needs; the answer cannot be sent now
            return MHD_NO;
        }
        if (bodies_in_flight.fetch_add(size) + size > settings.bodies_in_flight) {
            bodies_in_flight -= size;
            return MHD_NO;
        }
        reading->held += size;
        if (reading->form != nullptr) {
            if (!request.form_broken && MHD_post_process(reading->form, upload, size) != MHD_YES) {
                request.form_broken = true;
            }
        } else {
            request.body.append(upload, size);
        }
        return MHD_YES;
    }
    // The whole request is in: answered, with no deadline while the site works on it.
    if (reading->form != nullptr) {
        request.form_broken = MHD_destroy_post_processor(reading->form) != MHD_YES || request.form_broken;
        reading->form = nullptr;
    }
    mark(reading->connection, true);
    const MHD_Result sent = send(mhd, site.answer(request));
    mark(reading->connection, false);
    return sent;
}

void request_ended(void *, MHD_Connection *mhd, void **context, MHD_RequestTerminationCode) {
    auto *reading = static_cast<Reading *>(*context);
    if (reading == nullptr) {
        return;
    }
    if (reading->form != nullptr) {
        MHD_destroy_post_processor(reading->form);
    }
    release(*reading);
    delete reading;
    *context = nullptr;
    // The next request on this connection has its own deadline.
    const MHD_ConnectionInfo *info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    mark(info != nullptr ? static_cast<Connection *>(info->socket_context) : nullptr, false);
}

// A new connection, refused when its address (an IPv6 one by its /64)
// holds its share already; the trusted proxy, which carries everyone's, excepted.
MHD_Result may_connect(void *, const sockaddr *address, socklen_t) {
    const std::string text = address_text(address);
    std::lock_guard<std::mutex> hold(connections_lock);
    const auto held = connections_by_address.find(client_key(text));
    return text == settings.trusted_proxy || held == connections_by_address.end() ||
                   held->second < settings.connections_per_address
               ? MHD_YES
               : MHD_NO;
}

void connection_changed(void *, MHD_Connection *mhd, void **context, MHD_ConnectionNotificationCode change) {
    std::lock_guard<std::mutex> hold(connections_lock);
    if (change == MHD_CONNECTION_NOTIFY_STARTED) {
        auto *connection = new Connection;
        const MHD_ConnectionInfo *address = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        connection->address = address_text(address != nullptr ? address->client_addr : nullptr);
        const MHD_ConnectionInfo *socket = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CONNECTION_FD);
        connection->socket = socket != nullptr ? socket->connect_fd : -1;
        struct stat seen {};
        connection->socket_inode = fstat(connection->socket, &seen) == 0 ? seen.st_ino : 0;
        connection->since = Clock::now();
        *context = connection;
        open_connections[mhd] = connection;
        connections_by_address[client_key(connection->address)]++;
        return;
    }
    auto *connection = static_cast<Connection *>(*context);
    if (connection == nullptr) {
        return;
    }
    open_connections.erase(mhd);
    const auto held = connections_by_address.find(client_key(connection->address));
    if (held != connections_by_address.end() && --held->second == 0) {
        connections_by_address.erase(held);
    }
    delete connection;
    *context = nullptr;
}

// Once a second: a connection whose request has taken longer than its
// deadline to arrive (headers or body, a byte at a time or none) is shut,
// and its thread ends. Its socket is known by number and inode, so a number
// the system has given to another connection since is never shut.
void watch_deadlines() {
    while (serving) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> hold(connections_lock);
        for (const auto &open : open_connections) {
            Connection &connection = *open.second;
            struct stat seen {};
            if (connection.working || connection.cut ||
                now - connection.since < std::chrono::seconds(settings.request_seconds) ||
                fstat(connection.socket, &seen) != 0 || seen.st_ino != connection.socket_inode) {
                continue;
            }
            shutdown(connection.socket, SHUT_RDWR);
            connection.cut = true;
        }
    }
}

void write_log(void *, const char *format, va_list arguments) {
    if (started) {
        return;
    }
    std::fputs("twinflip-server: ", stderr);
    std::vfprintf(stderr, format, arguments);
}

}  // namespace

std::string Request::header(const std::string &name) const {
    for (const auto &header : headers) {
        if (same_name(header.first, name)) {
            return header.second;
        }
    }
    return "";
}

std::string Request::field(const std::string &name) const {
    const auto found = fields.find(name);
    return found == fields.end() ? "" : found->second;
}

Answer json_answer(int status, std::string json) {
    return Answer{status, "application/json", std::make_shared<const std::string>(std::move(json)), {}};
}

Answer error_answer(int status, const std::string &error) {
    std::string json = "{\"error\":\"";
    for (const char c : error) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < ' ') {
            json += ' ';
        } else {
            json += c;
        }
    }
    return json_answer(status, json + "\"}");
}

Answer page_answer(int status, std::string html) {
    return Answer{
        status, "text/html; charset=utf-8", std::make_shared<const std::string>(std::move(html)), {}};
}

Answer see_other(const std::string &where) { return Answer{303, "", nullptr, {{"Location", where}}}; }

void block_stop_signals() {
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
}

bool serve_http(const HttpSettings &chosen, const Site &served, std::string &problem) {
    settings = chosen;
    site = served;
    if (!settings.trusted_proxy.empty()) {
        settings.trusted_proxy = plain_address(settings.trusted_proxy);
    }
    sockaddr_storage listen_on{};
    auto *four = reinterpret_cast<sockaddr_in *>(&listen_on);
    auto *six = reinterpret_cast<sockaddr_in6 *>(&listen_on);
    unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL_INTERNAL_THREAD;
    if (inet_pton(AF_INET, settings.address.c_str(), &four->sin_addr) == 1) {
        four->sin_family = AF_INET;
        four->sin_port = htons(static_cast<uint16_t>(settings.port));
    } else if (inet_pton(AF_INET6, settings.address.c_str(), &six->sin6_addr) == 1) {
        six->sin6_family = AF_INET6;
        six->sin6_port = htons(static_cast<uint16_t>(settings.port));
        // Every address, "::", is every IPv4 one too.
        flags |= IN6_IS_ADDR_UNSPECIFIED(&six->sin6_addr) ? MHD_USE_DUAL_STACK : MHD_USE_IPv6;
    } else {
        problem = "'" + settings.address + "' is not an address to listen on";
        return false;
    }
    serving = true;
    MHD_Daemon *daemon = MHD_start_daemon(
        flags | MHD_USE_ERROR_LOG, 0, may_connect, nullptr, take_request, nullptr, MHD_OPTION_EXTERNAL_LOGGER,
        write_log, nullptr, MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr *>(&listen_on),
        MHD_OPTION_CONNECTION_LIMIT, settings.connections, MHD_OPTION_CONNECTION_TIMEOUT,
        settings.idle_seconds,
        // A request's head must fit this, however many its headers.
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t{32 * 1024}, MHD_OPTION_NOTIFY_COMPLETED, request_ended,
        nullptr, MHD_OPTION_NOTIFY_CONNECTION, connection_changed, nullptr, MHD_OPTION_LISTEN_BACKLOG_SIZE,
        static_cast<unsigned>(SOMAXCONN), MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_END);
    if (daemon == nullptr) {
        serving = false;
        problem = "cannot listen on " + settings.address + " port " + std::to_string(settings.port);
        return false;
    }
    started = true;
    const MHD_DaemonInfo *bound = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    const std::string host = six->sin6_family == AF_INET6 ? "[" + settings.address + "]" : settings.address;
    std::printf("http://%s:%u/\n", host.c_str(), bound != nullptr ? bound->port : 0);
    std::fflush(stdout);
    std::thread watcher(watch_deadlines);

    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    int signal = 0;
    sigwait(&stopping, &signal);

    serving = false;
    watcher.join();
    MHD_stop_daemon(daemon);
    return true;
}
