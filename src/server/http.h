// SPDX-License-Identifier: MIT
// http.h -- the HTTP layer, on libmicrohttpd: connections taken and capped
// per address, each request read within its limits and its deadline, its
// client's address and its form read in one place, and every answer sent
// with the headers that keep a browser safe.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct Request {
    std::string method;                                        // "GET", "HEAD", "POST", ...
    std::string path;                                          // as sent, without the query
    std::vector<std::pair<std::string, std::string>> query;    // the arguments after '?'
    std::vector<std::pair<std::string, std::string>> headers;  // names as sent
    // The client's address: the connection's, or behind the trusted proxy
    // the address that proxy says it came from.
    std::string client;
    bool secure = false;                        // it came over TLS, as the trusted proxy says
    std::map<std::string, std::string> fields;  // a form's fields, multipart or urlencoded
    std::string body;                           // any other body, as sent
    size_t body_size = 0;                       // the body's bytes, as read (or announced, when refused)
    bool body_refused = false;                  // larger than its route takes: not read, or not to the end
    bool form_broken = false;                   // a form that cannot be read: cut short, a field twice
    std::vector<long long> ids;                 // the numbers in the path, as the site's routes read them

    // A header's value, its name in any case; empty when it is not there.
    std::string header(const std::string &name) const;
    // A form field's value; empty when it is not there.
    std::string field(const std::string &name) const;
};

struct Answer {
    int status = 200;
    std::string type;  // its Content-Type
    // Shared, so that what was made once is sent as made, never copied.
    std::shared_ptr<const std::string> body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Answers in the shapes the site gives them: JSON, {"error": text} for a
// refusal, a page for people, a way to another address.
Answer json_answer(int status, std::string json);
Answer error_answer(int status, const std::string &error);
Answer page_answer(int status, std::string html);
Answer see_other(const std::string &where);

// What the layer asks of the site for each request.
struct Site {
    // Once the request's head is read: the largest body its route takes
    // (0 for none, and for a request no route takes).
    size_t (*largest_body)(const Request &head);
    // Once it is whole, or its body refused: its answer. A body refused
    // while it streams in closes the connection, its answer unsent.
    Answer (*answer)(Request &request);
};

struct HttpSettings {
    std::string address = "127.0.0.1";      // the address to listen on, IPv4 or IPv6
    int port = 0;                           // 0: any free port
    std::string trusted_proxy;              // the one address whose X-Forwarded-For and -Proto are believed
    unsigned connections = 1000;            // open at once, from everyone
    unsigned connections_per_address = 16;  // open at once from one address (the proxy's: no cap)
    unsigned idle_seconds = 10;             // a connection that sends nothing is closed
    unsigned request_seconds = 30;          // from a request's first byte to its body read whole
    size_t bodies_in_flight = size_t{128} << 20;  // bytes of bodies being read at once, all together
};

// Serves the site on the address until SIGTERM or SIGINT, printing
// "http://ADDRESS:PORT/" on a line of its own once it listens; false with the
// reason when it cannot start. Call it with those signals blocked in every
// thread (block_stop_signals, before any thread starts), so it alone takes them.
bool serve_http(const HttpSettings &settings, const Site &site, std::string &problem);
void block_stop_signals();
