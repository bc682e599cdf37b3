// SPDX-License-Identifier: MIT
// organiser.cpp -- the organiser's pages: the login, the review of each
// competition's entries, and the decisions, each change checked against the
// session's CSRF token. Sessions live in the database, so every server
// process sharing it knows them.
#include "server/organiser.h"

#include "server/board.h"
#include "server/entry_check.h"
#include "server/escaping.h"
#include "text/text.h"

#include <sodium.h>

#include <ctime>
#include <map>

namespace {

constexpr long long kSessionSeconds = 12 * 60 * 60;
const char *kCookie = "twinflip_session";

std::string random_hex(size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char *>(raw.data()), raw.size());
    hex.pop_back();
    return hex;
}

std::string token_hash(const std::string &token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(token.data()),
                       token.size(), nullptr, 0);
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::string cookie_token(const httplib::Request &req) {
    const std::string cookies = req.get_header_value("Cookie");
    const std::string key = std::string(kCookie) + "=";
    for (const std::string &part : split_at(cookies, ';')) {
        const size_t start = part.find_first_not_of(' ');
        if (start != std::string::npos && part.compare(start, key.size(), key) == 0) {
            return part.substr(start + key.size());
        }
    }
    return "";
}

// The session's CSRF token, or nothing without a live session.
std::optional<std::string> session_of(Database &database, const httplib::Request &req) {
    const std::string token = cookie_token(req);
    if (token.empty()) {
        return std::nullopt;
    }
    return session_csrf(database, token_hash(token), static_cast<long long>(std::time(nullptr)));
}

std::string page(const std::string &title, const std::string &body) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
           html_escaped(title) +
           " - twinflip</title><style>body{font:15px/1.4 "
           "sans-serif;margin:1em}table{border-collapse:collapse}"
           "td,th{padding:.2em .4em;text-align:left;vertical-align:top;border-bottom:1px solid #ccc}"
           "</style></head><body>\n<h1>" +
           html_escaped(title) + "</h1>\n" + body + "</body></html>\n";
}

void answer_page(httplib::Response &res, int status, const std::string &title, const std::string &body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(page(title, body), "text/html; charset=utf-8");
}

std::string csrf_field(const std::string &csrf) {
    return "<input type=\"hidden\" name=\"csrf\" value=\"" + html_escaped(csrf) + "\">";
}

// A change is made only with a live session and its own CSRF token.
bool may_change(Database &database, const httplib::Request &req, httplib::Response &res) {
    const std::optional<std::string> csrf = session_of(database, req);
    if (!csrf) {
        answer_page(res, 403, "Not logged in", "<p><a href=\"/organiser\">Log in</a> first.</p>\n");
        return false;
    }
    const std::string sent = req.get_param_value("csrf");
    if (sent.size() != csrf->size() || sodium_memcmp(sent.data(), csrf->data(), sent.size()) != 0) {
        answer_page(res, 403, "Refused", "<p>This change did not come from the organiser's own page.</p>\n");
        return false;
    }
    return true;
}

void go_to(httplib::Response &res, const std::string &where) {
    res.status = 303;
    res.set_header("Location", where);
}

std::string login_form(const std::string &note) {
    return note +
           "<form method=\"post\" action=\"/organiser/login\"><label>Password <input type=\"password\" "
           "name=\"password\" autofocus></label> <button>Log in</button></form>\n";
}

void show_competitions(Database &database, const std::string &csrf, httplib::Response &res) {
    std::string body = "<ul>\n";
    for (const Competition &competition : all_competitions(database)) {
        body += "<li><a href=\"/organiser/competitions/" + std::to_string(competition.id) + "\">" +
                html_escaped(competition.name) + "</a> " + html_escaped(competition.from) + " to " +
                html_escaped(competition.until) + (competition.one_seed ? ", one seed" : "") + "</li>\n";
    }
    body +=
        "</ul>\n<h2>New competition</h2>\n<form method=\"post\" action=\"/organiser/competitions\">" +
        csrf_field(csrf) +
        "<label>Name <input name=\"name\" required maxlength=\"40\"></label> <label>First day <input "
        "type=\"date\" name=\"from\" required></label> <label>Last day <input type=\"date\" name=\"until\" "
        "required></label> <label><input type=\"checkbox\" name=\"one_seed\" value=\"1\"> one game dealt for "
        "everyone</label> <button>Create</button></form>\n<form method=\"post\" "
        "action=\"/organiser/logout\">" +
        csrf_field(csrf) + "<button>Log out</button></form>\n";
    answer_page(res, 200, "Competitions", body);
}

// Each entry's group, read from the report's own grouping: entry id -> group.
std::map<long long, std::string> groups_of(Database &database, const Competition &competition,
                                           const std::vector<StoredEntry> &entries) {
    std::map<long long, std::string> groups;
    const std::string report = entries_report(database, competition, entries, std::time(nullptr));
    for (const std::string &line : split_at(report, '\n')) {
        if (line.empty()) {
            break;  // the ranking follows
        }
        const std::vector<std::string> fields = split_at(line, '\t');
        if (fields.size() < 10 || fields[0].empty() ||
            !std::isdigit(static_cast<unsigned char>(fields[0][0]))) {
            continue;
        }
        const size_t index = static_cast<size_t>(std::stol(fields[0])) - 2;
        if (index < entries.size() && fields[9] != "-") {
            groups[entries[index].id] = fields[9];
        }
    }
    return groups;
}

void show_review(Database &database, const std::string &csrf, const Competition &competition,
                 httplib::Response &res) {
    const std::vector<StoredEntry> entries = competition_entries(database, competition.id);
    const std::map<long long, std::string> groups = groups_of(database, competition, entries);
    std::string body = "<p><a href=\"/organiser\">Competitions</a> &middot; <a href=\"/competitions/" +
                       std::to_string(competition.id) +
                       "\">the board</a> &middot; <a href=\"/api/competitions/" +
                       std::to_string(competition.id) + "/report.tsv\">report.tsv</a></p>\n";
    body +=
        "<table><thead><tr><th>Entry</th><th>Name</th><th>Sent</th><th>Verdict</th><th>Score</th><th>Reason</"
        "th>"
        "<th>Group</th><th>Signs</th><th>Decision</th></tr></thead><tbody>\n";
    for (const StoredEntry &entry : entries) {
        const std::string id = std::to_string(entry.id);
        const auto group = groups.find(entry.id);
        body +=
            "<tr><td>" + id + " <a href=\"/?watch=/api/entries/" + id + "/replay\">watch</a></td><td>" +
            html_escaped(entry.name) + "</td><td>" + readable_time(entry.received) + "</td><td>" +
            html_escaped(entry.verdict) + "</td><td>" + (entry.score ? std::to_string(*entry.score) : "-") +
            "</td><td>" + html_escaped(entry.reason) + "</td><td>" +
            (group != groups.end() ? html_escaped(group->second) : "-") + "</td><td>" +
            html_escaped(entry.signs.empty() ? "none" : entry.signs) + "</td><td>" +
            (entry.disqualified ? "<strong>disqualified</strong>: " + html_escaped(entry.decision) + "<br>"
                                : "") +
            "<form method=\"post\" action=\"/organiser/entries/" + id + "/decision\">" + csrf_field(csrf) +
            "<input type=\"hidden\" name=\"action\" value=\"" +
            (entry.disqualified ? "reinstate" : "disqualify") +
            "\"><input name=\"reason\" required placeholder=\"reason\" maxlength=\"200\"> <button>" +
            (entry.disqualified ? "Reinstate" : "Disqualify") + "</button></form></td></tr>\n";
    }
    answer_page(res, 200, competition.name, body + "</tbody></table>\n");
}

}  // namespace

std::string hash_password(const std::string &password) {
    if (sodium_init() < 0) {
        return "";
    }
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return "";
    }
    return hash;
}

void add_organiser_routes(httplib::Server &server, Database &database) {
    server.Get("/organiser", [&](const httplib::Request &req, httplib::Response &res) {
        const std::optional<std::string> csrf = session_of(database, req);
        if (!csrf) {
            const bool set = password_hash(database).has_value();
            answer_page(
                res, 200, "Organiser",
                set ? login_form("")
                    : "<p>No password is set: set one with <code>twinflip-server password set</code>.</p>\n");
            return;
        }
        show_competitions(database, *csrf, res);
    });
    server.Post("/organiser/login", [&](const httplib::Request &req, httplib::Response &res) {
        const std::optional<std::string> hash = password_hash(database);
        const std::string password = req.get_param_value("password");
        if (!hash || crypto_pwhash_str_verify(hash->c_str(), password.data(), password.size()) != 0) {
            answer_page(res, 403, "Organiser", login_form("<p>That is not the password.</p>\n"));
            return;
        }
        const std::string token = random_hex(32);
        add_session(database, token_hash(token), random_hex(32),
                    static_cast<long long>(std::time(nullptr)) + kSessionSeconds);
        res.set_header("Set-Cookie",
                       std::string(kCookie) + "=" + token +
                           "; HttpOnly; SameSite=Strict; Path=/; Max-Age=" + std::to_string(kSessionSeconds));
        go_to(res, "/organiser");
    });
    server.Post("/organiser/logout", [&](const httplib::Request &req, httplib::Response &res) {
        if (may_change(database, req, res)) {
            drop_session(database, token_hash(cookie_token(req)));
            res.set_header("Set-Cookie",
                           std::string(kCookie) + "=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0");
            go_to(res, "/organiser");
        }
    });
    server.Get(R"(/organiser/competitions/(\d+))", [&](const httplib::Request &req, httplib::Response &res) {
        const std::optional<std::string> csrf = session_of(database, req);
        if (!csrf) {
            go_to(res, "/organiser");
            return;
        }
        const std::optional<Competition> competition = find_competition(database, std::stoll(req.matches[1]));
        if (!competition) {
            answer_page(res, 404, "Not found", "<p>There is no such competition.</p>\n");
            return;
        }
        show_review(database, *csrf, *competition, res);
    });
    server.Post(
        R"(/organiser/entries/(\d+)/decision)", [&](const httplib::Request &req, httplib::Response &res) {
            if (!may_change(database, req, res)) {
                return;
            }
            const std::optional<StoredEntry> entry = find_entry(database, std::stoll(req.matches[1]));
            const std::string action = req.get_param_value("action");
            const std::string reason = req.get_param_value("reason");
            if (!entry || (action != "disqualify" && action != "reinstate") || reason.empty()) {
                answer_page(res, 400, "Refused",
                            "<p>A decision names an entry, disqualify or reinstate, and a reason.</p>\n");
                return;
            }
            add_decision(database, entry->id, action == "disqualify", reason,
                         static_cast<long long>(std::time(nullptr)));
            go_to(res, "/organiser/competitions/" + std::to_string(entry->competition));
        });
    server.Post("/organiser/competitions", [&](const httplib::Request &req, httplib::Response &res) {
        if (!may_change(database, req, res)) {
            return;
        }
        Competition competition;
        competition.name = req.get_param_value("name");
        competition.from = req.get_param_value("from");
        competition.until = req.get_param_value("until");
        competition.one_seed = req.has_param("one_seed");
        std::time_t first = 0, last = 0;
        if (competition.name.empty() || !name_problem(competition.name).empty() ||
            !read_utc_date(competition.from, false, first) || !read_utc_date(competition.until, true, last) ||
            last < first) {
            answer_page(
                res, 400, "Refused",
                "<p>A competition has a name and a first and last day (YYYY-MM-DD), the last not before "
                "the first.</p>\n");
            return;
        }
        add_competition(database, competition);
        go_to(res, "/organiser");
    });
}
