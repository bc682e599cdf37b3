// SPDX-License-Identifier: MIT
// organiser.cpp -- the organiser's pages: the login, slowed for an address
// that keeps guessing; the review of each competition's entries and of the
// bodies refused; the decisions and new competitions. Each handler reads,
// calls the store and answers: the session and its CSRF token were checked
// before it is called. Sessions live in the database, so every server
// process sharing it knows them.
#include "server/organiser.h"

#include "server/board.h"
#include "server/entry_check.h"
#include "server/escaping.h"
#include "server/pace.h"
#include "server/published.h"
#include "text/text.h"

#include <sodium.h>

#include <atomic>
#include <ctime>
#include <map>

namespace {

// Serves the organiser's HTML pages and takes their form posts. A login first passes the address's
// wait, then takes one of the few password checks allowed at once, and only then gets a session:
// the browser holds a random token and the database its hash. On a later request session_of turns
// the cookie back into that hash and the session's CSRF token, and carries_token compares the
// latter with what the request sent. Pages are joined from strings, so stored text is escaped
// where it is added. A change answers with a redirect to a page that reads the database afresh.
constexpr long long kSessionSeconds = 12 * 60 * 60;
const char *kCookie = "twinflip_session";
// The most refused bodies the review lists, newest first.
constexpr size_t kRefusalsShown = 100;

// Atomic because set_secure_cookies may write it while another thread is building a cookie in
// session_cookie.
std::atomic<bool> always_secure{false};

long long now_seconds() { return static_cast<long long>(std::time(nullptr)); }

// Gives two hex digits for each random byte, so 32 bytes make a text of 64 characters that needs
// no escaping in a cookie or a form.
std::string random_hex(size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex also writes a closing zero byte, hence the one extra character, which
    // pop_back takes off again.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char *>(raw.data()), raw.size());
    hex.pop_back();
    return hex;
}

// The hash takes no key and no salt, so the same token gives the same text each time: log_in
// stores the session under it and session_of finds it again. The token itself is never handed to
// the database.
std::string token_hash(const std::string &token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(token.data()),
                       token.size(), nullptr, 0);
    // 32 bytes make 64 hex digits, and the closing zero makes 65.
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// Returns the value of the first cookie with our name, or an empty string when there is none. The
// cookie log_out leaves, with its empty value, reads the same as no cookie.
std::string cookie_token(const Request &request) {
    // The "=" belongs to the key, so a cookie whose name merely begins with ours does not match.
    const std::string key = std::string(kCookie) + "=";
    for (const std::string &part : split_at(request.header("Cookie"), ';')) {
        // Browsers put a space after each ";". For "a=1; twinflip_session=ab" the second part
        // starts with that space: start is 1, the key is 17 characters long, and the value is what
        // follows position 18, "ab".
        const size_t start = part.find_first_not_of(' ');
        if (start != std::string::npos && part.compare(start, key.size(), key) == 0) {
            return part.substr(start + key.size());
        }
    }
    return "";
}

// The cookie: never read by script, never sent from another site, and
// never over plain HTTP once the organiser came over TLS.
std::string session_cookie(const Request &request, const std::string &value, long long seconds) {
    return std::string(kCookie) + "=" + value +
           "; HttpOnly; SameSite=Strict; Path=/; Max-Age=" + std::to_string(seconds) +
           (request.secure || always_secure ? "; Secure" : "");
}

// The title is escaped here, in both places it appears, but the body goes in as it stands: whoever
// builds it must already have escaped the text within it.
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

// The pages carry entries, addresses and a CSRF token, so no-store keeps them out of the browser's
// cache and any proxy's.
Answer organiser_page(int status, const std::string &title, const std::string &body) {
    Answer answer = page_answer(status, page(title, body));
    answer.headers.emplace_back("Cache-Control", "no-store");
    answer.headers.emplace_back("Content-Security-Policy", kPagePolicy);
    return answer;
}

std::string csrf_field(const std::string &csrf) {
    return "<input type=\"hidden\" name=\"csrf\" value=\"" + html_escaped(csrf) + "\">";
}

// The note is HTML and is not escaped here; login_refused wraps and escapes its text before
// passing it on.
std::string login_form(const std::string &note) {
    return note +
           "<form method=\"post\" action=\"/organiser/login\"><label>Password <input type=\"password\" "
           "name=\"password\" autofocus></label> <button>Log in</button></form>\n";
}

// Shows the form again under the reason, so the organiser can retry from the same page. A wait of
// 0 means there is nothing to wait for, and no Retry-After is sent.
Answer login_refused(int status, const std::string &why, long long wait) {
    Answer answer = organiser_page(status, "Organiser", login_form("<p>" + html_escaped(why) + "</p>\n"));
    if (wait > 0) {
        answer.headers.emplace_back("Retry-After", std::to_string(wait));
    }
    return answer;
}

// Minutes are rounded up, so nobody is told to return too early: 900 seconds give "15 minutes",
// 121 give "3 minutes", while 119 are still told as seconds.
std::string wait_words(long long seconds) {
    return seconds >= 120 ? std::to_string((seconds + 59) / 60) + " minutes"
                          : std::to_string(seconds) + " seconds";
}

Answer show_login(Database &database, const Request &, const Session &) {
    if (!password_hash(database)) {
        return organiser_page(
            200, "Organiser",
            "<p>No password is set: set one with <code>twinflip-server password set</code>.</p>\n");
    }
    return organiser_page(200, "Organiser", login_form(""));
}

// A wrong guess costs the address time: from the fourth a growing wait,
// from the tenth a quarter of an hour; and no more than two guesses are
// checked at once, whoever sends them.
Answer log_in(Database &database, const Request &request, const Session &) {
    // The wait is looked up before anything costly: an address that must still wait is answered
    // without a password check and without its count growing.
    const long long now = now_seconds();
    const long long wait = seconds_before_next_guess(request.client, now);
    if (wait > 0) {
        return login_refused(
            429, "Too many wrong passwords from your address: try again in " + wait_words(wait) + ".", wait);
    }
    const std::optional<std::string> hash = password_hash(database);
    if (!hash) {
        return login_refused(403, "No password is set: set one with twinflip-server password set.", 0);
    }
    // False means no turn was taken, so this path must not call end_password_check. Nor is it
    // counted as a wrong guess, since the password was never looked at.
    if (!begin_password_check()) {
        Answer busy = login_refused(503, "The server is checking other passwords: try again in a moment.", 5);
        return busy;
    }
    const std::string password = request.field("password");
    // The stored string holds its own salt and cost settings, so verifying needs nothing but the
    // password; 0 means it matches.
    const bool right = crypto_pwhash_str_verify(hash->c_str(), password.data(), password.size()) == 0;
    // Given back before the verdict is acted on, so the right and the wrong path both free the
    // turn.
    end_password_check();
    if (!right) {
        // The wait runs from the verdict, however long the check took.
        const long long judged = now_seconds();
        // The guess is recorded first, so that the next line reads the wait it has just caused: 0
        // after the first three, 1 second after the fourth.
        guessed_wrong(request.client, judged);
        const long long next = seconds_before_next_guess(request.client, judged);
        return login_refused(403,
                             "That is not the password." +
                                 (next > 0 ? " Your address may try again in " + wait_words(next) + "." : ""),
                             next);
    }
    // Clears the address's count, so a later slip starts again from the three free guesses.
    guessed_right(request.client);
    const std::string token = random_hex(32);
    // The second random value is the session's CSRF token. It is stored as it is, because the
    // pages must write it into their forms, and it is independent of the cookie's token. The
    // expiry counts from the start of the request, as does the check in session_of, in seconds of
    // the same clock.
    add_session(database, token_hash(token), random_hex(32), now + kSessionSeconds);
    Answer answer = see_other("/organiser");
    answer.headers.emplace_back("Set-Cookie", session_cookie(request, token, kSessionSeconds));
    return answer;
}

Answer log_out(Database &database, const Request &request, const Session &session) {
    // The session is dropped on the server as well as in the browser, so the logout does not
    // depend on the browser giving up its cookie.
    drop_session(database, session.token_hash);
    Answer answer = see_other("/organiser/login");
    // Max-Age=0 makes the browser delete the cookie at once. It must have the same name and path
    // as the one set at login, which is why both come from session_cookie.
    answer.headers.emplace_back("Set-Cookie", session_cookie(request, "", 0));
    return answer;
}

Answer show_competitions(Database &database, const Request &, const Session &session) {
    std::string body = "<ul>\n";
    for (const Competition &competition : all_competitions(database)) {
        body += "<li><a href=\"/organiser/competitions/" + std::to_string(competition.id) + "\">" +
                html_escaped(competition.name) + "</a> " + html_escaped(competition.from) + " to " +
                html_escaped(competition.until) + (competition.one_seed ? ", one seed" : "") + "</li>\n";
    }
    // Creating and logging out are separate forms, and each carries the CSRF token because both
    // are posts to routes that need the session.
    body +=
        "</ul>\n<h2>New competition</h2>\n<form method=\"post\" action=\"/organiser/competitions\">" +
        csrf_field(session.csrf) +
        "<label>Name <input name=\"name\" required maxlength=\"40\"></label> <label>First day <input "
        "type=\"date\" name=\"from\" required></label> <label>Last day <input type=\"date\" name=\"until\" "
        "required></label> <label><input type=\"checkbox\" name=\"one_seed\" value=\"1\"> one game dealt for "
        "everyone</label> <button>Create</button></form>\n<form method=\"post\" "
        "action=\"/organiser/logout\">" +
        csrf_field(session.csrf) + "<button>Log out</button></form>\n";
    return organiser_page(200, "Competitions", body);
}

Answer add_competition_by_form(Database &database, const Request &request, const Session &) {
    Competition competition;
    competition.name = request.field("name");
    competition.from = request.field("from");
    competition.until = request.field("until");
    // A browser sends a checkbox only when it is ticked, so the field's presence is the answer and
    // its value does not matter.
    competition.one_seed = request.fields.count("one_seed") != 0;
    std::time_t first = 0, last = 0;
    // The order matters: last and first are compared only once both dates have been read. The two
    // times serve this check alone; the competition keeps the dates as they were typed. The form's
    // own "required" and "maxlength" bind only the browser, hence the checks here.
    if (competition.name.empty() || !name_problem(competition.name).empty() ||
        !read_utc_date(competition.from, false, first) || !read_utc_date(competition.until, true, last) ||
        last < first) {
        return organiser_page(
            400, "Refused",
            "<p>A competition has a name and a first and last day (YYYY-MM-DD), the last not "
            "before the first.</p>\n");
    }
    add_competition(database, competition);
    // After the redirect, reloading the page repeats a read and not the post, so it does not
    // create the competition twice.
    return see_other("/organiser");
}

// Each entry's group, read from the report as published: entry id -> group.
std::map<long long, std::string> groups_of(const std::string &report) {
    std::map<long long, std::string> groups;
    for (const std::string &line : split_at(report, '\n')) {
        if (line.empty()) {
            break;  // the ranking follows
        }
        // The tenth column is the group, "-" when the entry has none, and the last is the replay's
        // file name. A line that does not fit is passed over, and its entry then shows "-" in the
        // review.
        const std::vector<std::string> fields = split_at(line, '\t');
        const std::string &replay = fields.back();
        uint64_t id = 0;
        // The file name is "entry-", the id and ".replay": 6 and 7 characters around the digits,
        // so 14 is the shortest with a digit in it. "entry-42.replay" has 15 characters, and 15 -
        // 13 = 2 taken from position 6 give "42". The column count is tested first, as fields[9]
        // needs ten of them.
        if (fields.size() < 10 || fields[9] == "-" || replay.rfind("entry-", 0) != 0 || replay.size() < 14 ||
            !read_digits(replay.substr(6, replay.size() - 13), 15, id)) {
            continue;
        }
        groups[static_cast<long long>(id)] = fields[9];
    }
    return groups;
}

// Bytes as the review shows them: printable ASCII as it is, the rest as '?'.
std::string shown_bytes(const std::string &bytes) {
    std::string shown;
    for (const char c : bytes) {
        // Bytes above 127 fail one of the two comparisons whether char is signed or not, and tabs
        // and line breaks fail the first. What is left may still hold "<" or "&", so the result is
        // escaped afterwards.
        shown += c >= ' ' && c <= '~' ? c : '?';
    }
    return html_escaped(shown);
}

// With no refusals the whole section is left out, heading included. The table relies on
// competition_refusals giving the newest first, as it simply takes the rows from the front.
std::string refusals_table(Database &database, long long competition) {
    const std::vector<Refusal> refusals = competition_refusals(database, competition);
    if (refusals.empty()) {
        return "";
    }
    std::string body =
        "<h2>Bodies refused</h2>\n<p>Sent as entries, but no game, or larger than any: never kept or "
        "shown to anyone but you. The newest " +
        std::to_string(std::min(refusals.size(), kRefusalsShown)) + " of " + std::to_string(refusals.size()) +
        ".</p>\n<table><thead><tr><th>Sent</th><th>From</th><th>Name</th><th>Bytes</th><th>BLAKE2b</th>"
        "<th>Why</th><th>It began</th></tr></thead><tbody>\n";
    for (size_t i = 0; i < refusals.size() && i < kRefusalsShown; i++) {
        const Refusal &refusal = refusals[i];
        body += "<tr><td>" + readable_time(refusal.received) + "</td><td>" + html_escaped(refusal.address) +
                "</td><td>" + html_escaped(refusal.name.empty() ? "-" : refusal.name) + "</td><td>" +
                std::to_string(refusal.size) + "</td><td><code>" +
                html_escaped(refusal.hash.empty() ? "-" : refusal.hash.substr(0, 16)) + "</code></td><td>" +
                html_escaped(refusal.reason) + "</td><td><code>" + shown_bytes(refusal.prefix) +
                "</code></td></tr>\n";
    }
    return body + "</tbody></table>\n";
}

Answer show_review(Database &database, const Request &request, const Session &session) {
    const std::optional<Competition> competition = find_competition(database, request.ids[0]);
    if (!competition) {
        return organiser_page(404, "Not found", "<p>There is no such competition.</p>\n");
    }
    // The groups are taken from the published report and not worked out again, so the review and
    // the public report agree. groups_of returns its own copies, so nothing points into the report
    // once this line is done.
    const std::map<long long, std::string> groups = groups_of(*published_report(database, *competition).text);
    const std::string id_text = std::to_string(competition->id);
    std::string body = "<p><a href=\"/organiser\">Competitions</a> &middot; <a href=\"/competitions/" +
                       id_text + "\">the board</a> &middot; <a href=\"/api/competitions/" + id_text +
                       "/report.tsv\">report.tsv</a></p>\n";
    body +=
        "<table><thead><tr><th>Entry</th><th>Name</th><th>Sent</th><th>Verdict</th><th>Score</th><th>Reason</"
        "th><th>Group</th><th>Signs</th><th>Decision</th></tr></thead><tbody>\n";
    for (const StoredEntry &entry : competition_entries(database, competition->id)) {
        const std::string id = std::to_string(entry.id);
        const auto group = groups.find(entry.id);
        // A game is watched on the page; a replay only a newer twinflip reads is the file itself.
        const std::string look = entry.seed ? "<a href=\"/?watch=/api/entries/" + id + "/replay\">watch</a>"
                                            : "<a href=\"/organiser/entries/" + id + "/replay\">file</a>";
        // The form in each row offers the opposite of the entry's present state: a disqualified
        // entry gets "reinstate" as its hidden action, any other "disqualify". The names decide
        // expects are exactly these two.
        body +=
            "<tr><td>" + id + " " + look + "</td><td>" + html_escaped(entry.name) + "</td><td>" +
            readable_time(entry.received) + "</td><td>" + html_escaped(entry.verdict) + "</td><td>" +
            (entry.score ? std::to_string(*entry.score) : "-") + "</td><td>" + html_escaped(entry.reason) +
            "</td><td>" + (group != groups.end() ? html_escaped(group->second) : "-") + "</td><td>" +
            html_escaped(entry.signs.empty() ? "none" : entry.signs) + "</td><td>" +
            (entry.disqualified ? "<strong>disqualified</strong>: " + html_escaped(entry.decision) + "<br>"
                                : "") +
            "<form method=\"post\" action=\"/organiser/entries/" + id + "/decision\">" +
            csrf_field(session.csrf) + "<input type=\"hidden\" name=\"action\" value=\"" +
            (entry.disqualified ? "reinstate" : "disqualify") +
            "\"><input name=\"reason\" required placeholder=\"reason\" maxlength=\"200\"> <button>" +
            (entry.disqualified ? "Reinstate" : "Disqualify") + "</button></form></td></tr>\n";
    }
    body += "</tbody></table>\n" + refusals_table(database, competition->id);
    return organiser_page(200, competition->name, body);
}

Answer decide(Database &database, const Request &request, const Session &) {
    const std::optional<StoredEntry> entry = find_entry(database, request.ids[0]);
    const std::string action = request.field("action");
    const std::string reason = request.field("reason");
    // Only the two exact words pass, so below, anything that is not "disqualify" is certain to be
    // "reinstate". The reason is tested again here because "required" in the form binds only the
    // browser.
    if (!entry || (action != "disqualify" && action != "reinstate") || reason.empty()) {
        return organiser_page(400, "Refused",
                              "<p>A decision names an entry, disqualify or reinstate, and a reason.</p>\n");
    }
    add_decision(database, entry->id, action == "disqualify", reason, now_seconds());
    // The way back is found from the entry itself, so the form need not send the competition.
    return see_other("/organiser/competitions/" + std::to_string(entry->competition));
}

// Any entry's replay as it was sent, for the organiser alone.
Answer show_sent_replay(Database &database, const Request &request, const Session &) {
    std::optional<std::string> replay = entry_replay(database, request.ids[0]);
    if (!replay) {
        return error_answer(404, "there is no such entry");
    }
    // The replay is moved, not copied, into the shared text the answer holds.
    Answer answer{
        200, "application/octet-stream", std::make_shared<const std::string>(std::move(*replay)), {}};
    // As an attachment the browser saves the bytes and does not try to show them. The name is
    // built from the numeric id alone, so it needs no quoting.
    answer.headers.emplace_back("Content-Disposition", "attachment; filename=\"entry-" +
                                                           std::to_string(request.ids[0]) + ".replay\"");
    return answer;
}

// Used for the login's post alone, where the organiser's other posts have kLargestForm: the login
// is open to anyone and carries just a password.
constexpr size_t kLargestLogin = 4 * 1024;

}  // namespace

// Every route here is the organiser's but the login's own two: a route added
// is refused to anyone without the session (and a change without its token)
// unless it says otherwise.
const std::vector<Route> &organiser_routes() {
    // Built at the first call and kept until the program ends, so the reference stays good for
    // callers.
    static const std::vector<Route> routes = {
        {"GET", "/organiser/login", Access::kAnyone, 0, show_login},
        {"POST", "/organiser/login", Access::kAnyone, kLargestLogin, log_in},
        {"POST", "/organiser/logout", Access::kOrganiser, kLargestForm, log_out},
        {"GET", "/organiser", Access::kOrganiser, 0, show_competitions},
        {"POST", "/organiser/competitions", Access::kOrganiser, kLargestForm, add_competition_by_form},
        {"GET", "/organiser/competitions/{id}", Access::kOrganiser, 0, show_review},
        {"POST", "/organiser/entries/{id}/decision", Access::kOrganiser, kLargestForm, decide},
        {"GET", "/organiser/entries/{id}/replay", Access::kOrganiser, 0, show_sent_replay},
    };
    return routes;
}

std::string hash_password(const std::string &password) {
    // May be called again after libsodium has been set up: it then returns 1, and only a negative
    // result is a failure.
    if (sodium_init() < 0) {
        return "";
    }
    char hash[crypto_pwhash_STRBYTES];
    // The result is a text with the algorithm, cost settings and a fresh salt in it, so hashing
    // the same password twice gives different strings. It fails mostly for want of memory; the
    // caller must check for the empty string and not store it.
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return "";
    }
    return hash;
}

// The hash is handed on in the Session, so log_out can drop the session without reading the cookie
// again.
std::optional<Session> session_of(Database &database, const Request &request) {
    const std::string token = cookie_token(request);
    if (token.empty()) {
        return std::nullopt;
    }
    const std::string hash = token_hash(token);
    const std::optional<std::string> csrf = session_csrf(database, hash, now_seconds());
    return csrf ? std::optional<Session>(Session{hash, *csrf}) : std::nullopt;
}

bool carries_token(const Request &request, const Session &session) {
    std::string sent = request.field("csrf");
    // The form's field comes first; the header is read only when the field is missing or empty.
    sent = sent.empty() ? request.header("X-CSRF-Token") : sent;
    // A session without a token accepts nothing, not even an empty one. The lengths must agree
    // before sodium_memcmp, which reads the same number of bytes from both and takes equally long
    // wherever they differ.
    return !session.csrf.empty() && sent.size() == session.csrf.size() &&
           sodium_memcmp(sent.data(), session.csrf.data(), sent.size()) == 0;
}

void set_secure_cookies(bool always) { always_secure = always; }
