// SPDX-License-Identifier: MIT
// server_main.cpp -- twinflip-server's command line: serving, adding a
// competition, setting the organiser's password.
//
//   twinflip-server [OPTION...]                 serves
//   twinflip-server competition add NAME --from DAY --until DAY [--one-seed] [PLACE]
//   twinflip-server password set [PLACE]
//
// PLACE is --data DIR or --database URL; without one, the environment's
// TWINFLIP_SERVER_DATABASE or TWINFLIP_SERVER_DATA, and for root the
// installed service's own place, as /etc/default/twinflip-server gives it.
#include "server/database.h"
#include "server/entry_check.h"
#include "server/escaping.h"
#include "server/organiser.h"
#include "server/server.h"
#include "server/store.h"
#include "text/text.h"

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <grp.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Turns the command line into one of three runs: adding a competition, setting the organiser's
// password, or serving. main first parses and checks the arguments, then settles on a PostgreSQL
// URL or a data folder, opens the database there and upgrades its schema, and only then does the
// work asked for. For root without a place on the command line, the settings file is read and the
// process becomes the service's user before the database is opened. Problems found by a check
// here, or thrown as DatabaseError or ServerFault, end in trouble and exit status 2.
const char *kHelp =
    "Usage: twinflip-server [--listen ADDRESS] [--port N] [--data DIR | --database URL]\n"
    "                       [--page DIR] [--trusted-proxy ADDRESS] [--secure-cookies]\n"
    "                       [--entries-per-minute N] [--request-seconds N]\n"
    "                       [--connections-per-address N]\n"
    "       twinflip-server competition add NAME --from DAY --until DAY [--one-seed]\n"
    "                       [--data DIR | --database URL]\n"
    "       twinflip-server password set [--data DIR | --database URL]\n"
    "Serves twinflip's competitions and the page, printing the address.\n"
    "\n"
    "  --listen ADDRESS         the address to listen on (127.0.0.1 by default;\n"
    "                           :: or 0.0.0.0 for every one)\n"
    "  --port N                 the port to listen on (0, the default: any free port)\n"
    "  --data DIR               keep everything in SQLite in DIR (by default\n"
    "                           $XDG_DATA_HOME/twinflip-server)\n"
    "  --database URL           keep everything in PostgreSQL at a postgresql:// URL\n"
    "                           (its password in PGPASSWORD or a password file,\n"
    "                           never in the URL)\n"
    "  --page DIR               serve the page's files from DIR at /\n"
    "  --trusted-proxy ADDRESS  the web server in front, at ADDRESS: its\n"
    "                           X-Forwarded-For names the client, its\n"
    "                           X-Forwarded-Proto says TLS; no one else's is believed\n"
    "  --secure-cookies         the organiser's cookie only over TLS, even when no\n"
    "                           trusted proxy says so\n"
    "  --entries-per-minute N   entries one client may have kept a minute (default 5)\n"
    "  --request-seconds N      the longest a request may take to arrive (default 30)\n"
    "  --connections-per-address N  connections open at once from one address\n"
    "                           (default 16; the trusted proxy has no cap)\n"
    "  --from DAY, --until DAY  with competition add: its first and last day\n"
    "                           (YYYY-MM-DD, UTC)\n"
    "  --one-seed               with competition add: one game dealt for everyone at\n"
    "                           the first day's start\n"
    "  -h, --help               show this help and leave\n"
    "  -V, --version            show the version and leave\n"
    "\n"
    "Without --data or --database: TWINFLIP_SERVER_DATABASE or TWINFLIP_SERVER_DATA\n"
    "from the environment; for root, the installed service's place as\n"
    "/etc/default/twinflip-server gives it (/var/lib/twinflip-server unless it says\n"
    "otherwise), worked on as the service's user.\n"
    "'competition add' prints the new competition's id; 'password set' reads the\n"
    "organiser's password from standard input.\n"
    "\n"
    "Exit status: 0 done (the competition added, the password set, an option\n"
    "answered, or the server stopped by SIGTERM); 2 trouble: a mistaken command\n"
    "line, a database or data folder that cannot be opened, a port that cannot be\n"
    "listened on.\n";

// The installed service's settings and user, and its data folder unless the settings say otherwise.
const char kServiceSettings[] = "/etc/default/twinflip-server";
const char kServiceUser[] = "twinflip-server";
const char kServiceData[] = "/var/lib/twinflip-server";

// Gives back the exit status as well as printing, so that main can leave with one return statement
// wherever it finds a problem.
int trouble(const std::string &problem) {
    std::fprintf(stderr, "twinflip-server: %s\n", problem.c_str());
    return 2;
}

// Makes each missing folder along the path, as mkdir -p does: "/srv/x" is tried as "/srv" at 4 and
// "/srv/x" at 6. Starting at 1 keeps a leading slash from giving an empty name. A part that exists
// already is passed over with its mode unchanged, while a new one is open to its owner alone. On
// failure errno still holds mkdir's reason, which main prints.
bool make_folders(const std::string &path) {
    for (size_t at = 1; at <= path.size(); at++) {
        if (at == path.size() || path[at] == '/') {
            const std::string part = path.substr(0, at);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    return true;
}

std::string default_data_folder() {
    const char *data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG specification asks; it would otherwise move
    // the data with the working directory.
    if (data != nullptr && data[0] == '/') {
        return std::string(data) + "/twinflip-server";
    }
    const char *home = std::getenv("HOME");
    // With no HOME either, the folder is placed under the working directory.
    return std::string(home != nullptr ? home : ".") + "/.local/share/twinflip-server";
}

// Accepts digits only, so a sign, a space or a trailing letter is refused rather than half read.
// Nine digits at most means 999999999 at most, which fits a 32-bit int: strtol cannot overflow,
// and main's casts to int and unsigned lose nothing. number is untouched when the answer is false.
bool plain_number(const std::string &text, long &number) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    number = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

// An unset variable and an empty one look the same to callers, who treat both as no setting.
std::string environment(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The service's settings file, as systemd reads it (NAME=value lines,
// comments, a value in quotes): every setting put into this process's
// environment unless the environment gives it a value already. The tests name
// another file in TWINFLIP_SERVER_SETTINGS.
void read_service_settings() {
    const std::string path = environment("TWINFLIP_SERVER_SETTINGS").empty()
                                 ? std::string(kServiceSettings)
                                 : environment("TWINFLIP_SERVER_SETTINGS");
    // A settings file that is missing or cannot be read yields no lines, so the environment is
    // simply left as it was.
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        const size_t start = line.find_first_not_of(" \t");
        const size_t equals = line.find('=');
        if (start == std::string::npos || line[start] == '#' || equals == std::string::npos) {
            continue;
        }
        // The name runs from the first character that is not blank up to the first equals sign, so
        // a value may hold further equals signs, as a URL's query does.
        const std::string name = line.substr(start, equals - start);
        std::string value = line.substr(equals + 1);
        // Quotes are taken off only as a matching pair: "/srv/x" in double quotes loses its first
        // and last character. The size test keeps a value that is one lone quote from counting as
        // both ends of a pair.
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
            value = value.substr(1, value.size() - 2);
        }
        if (environment(name.c_str()).empty()) {
            // The overwrite flag is needed because a variable that is set but empty counts as
            // unset here, and setenv would otherwise leave it empty.
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
}

// Root works on the service's data as the service's own user, so that
// every file it makes there is the service's; the folder is made for it
// when the service has not run yet.
bool become_service_user(const std::string &data, std::string &problem) {
    const passwd *user = getpwnam(kServiceUser);
    if (user == nullptr) {
        return true;  // no such user: not installed as a service here
    }
    // With a database URL, data is empty and no folder is made. The owner is changed only when
    // this mkdir made the folder; one that was there already keeps its owner, and a mkdir that
    // fails for another reason is left for make_folders to meet later.
    if (!data.empty() && mkdir(data.c_str(), 0700) == 0 &&
        chown(data.c_str(), user->pw_uid, user->pw_gid) != 0) {
        problem =
            "cannot give the data folder '" + data + "' to " + kServiceUser + ": " + std::strerror(errno);
        return false;
    }
    // The order is fixed: changing groups takes root's rights, which setuid gives up for good, so
    // it comes last. Clearing the supplementary groups first keeps root's own from staying with
    // the process.
    if (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0) {
        problem =
            std::string("cannot work as the service's user ") + kServiceUser + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool is_address(const std::string &text) {
    // Sixteen bytes hold an IPv6 address, the larger of the two forms; the bytes are thrown away,
    // since only whether the text parses matters. Host names do not parse, so they are refused.
    unsigned char bytes[16];
    return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

// A large block (a body, a replay read back) goes back to the system when it
// is freed, rather than staying with the thread that read it: a thread to
// each connection would otherwise keep the largest bodies it ever saw.
void give_large_blocks_back() { mallopt(M_MMAP_THRESHOLD, 256 * 1024); }

// A process with many clients holds a descriptor for each.
void allow_many_connections() {
    rlimit files{};
    // A process may raise its soft limit up to the hard one without privileges: 1024 under a hard
    // limit of 4096 becomes 4096. When either call fails the server goes on with the limit it has.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> words;
    std::string data, url, from, until;
    bool one_seed = false;
    ServerOptions options;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        // The options that consume the next argument. One added to the parsing below must be added
        // here too, or its ++i could step past the last argument.
        const bool takes = arg == "--port" || arg == "--data" || arg == "--database" || arg == "--page" ||
                           arg == "--entries-per-minute" || arg == "--from" || arg == "--until" ||
                           arg == "--listen" || arg == "--trusted-proxy" || arg == "--request-seconds" ||
                           arg == "--connections-per-address";
        // Answered as soon as it is met, so the later arguments are not looked at and no database
        // is opened.
        if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            // Output is buffered, so a full disk or closed pipe may show only at the flush;
            // checking it keeps a lost answer from counting as success.
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
        }
        if (arg == "-V" || arg == "--version") {
            std::printf("twinflip-server %s\n", TWINFLIP_VERSION);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
        }
        if (takes && i + 1 >= argc) {
            return trouble("option '" + arg + "' needs a value (see --help)");
        }
        long number = 0;
        if (arg == "--port" || arg == "--entries-per-minute" || arg == "--request-seconds" ||
            arg == "--connections-per-address") {
            const std::string value = argv[++i];
            // Port 0 is allowed, since it asks for any free port; the other three counts must be
            // at least 1.
            if (!plain_number(value, number) || (arg == "--port" && number > 65535) ||
                (arg != "--port" && number < 1)) {
                return trouble("option '" + arg + "' takes a number, not '" + value + "'");
            }
            if (arg == "--port") {
                options.http.port = static_cast<int>(number);
            } else if (arg == "--entries-per-minute") {
                options.entries_per_minute = static_cast<int>(number);
            } else if (arg == "--request-seconds") {
                options.http.request_seconds = static_cast<unsigned>(number);
            } else {
                options.http.connections_per_address = static_cast<unsigned>(number);
            }
        } else if (arg == "--listen") {
            options.http.address = argv[++i];
        } else if (arg == "--trusted-proxy") {
            options.http.trusted_proxy = argv[++i];
        } else if (arg == "--secure-cookies") {
            options.secure_cookies = true;
        } else if (arg == "--data") {
            data = argv[++i];
        } else if (arg == "--database") {
            url = argv[++i];
        } else if (arg == "--page") {
            options.page_folder = argv[++i];
        } else if (arg == "--from") {
            from = argv[++i];
        } else if (arg == "--until") {
            until = argv[++i];
        } else if (arg == "--one-seed") {
            // Options and command words may come in any order, because words collects only what is
            // not an option. A lone "-" counts as a word.
            one_seed = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return trouble("unknown option '" + arg + "' (see --help)");
        } else {
            words.push_back(arg);
        }
    }
    // The number of words must match exactly, so a missing name or an extra word falls through to
    // the unknown command message instead of being ignored.
    const bool adding = words.size() == 3 && words[0] == "competition" && words[1] == "add";
    const bool password = words.size() == 2 && words[0] == "password" && words[1] == "set";
    if (!words.empty() && !adding && !password) {
        return trouble("unknown command '" + words[0] + "' (see --help)");
    }
    // Tested before the environment is consulted, so a place given on the command line replaces
    // the environment's rather than clashing with it.
    if (!data.empty() && !url.empty()) {
        return trouble("options '--data' and '--database' choose one place for everything: give one");
    }
    if (!adding && (!from.empty() || !until.empty() || one_seed)) {
        return trouble("options '--from', '--until' and '--one-seed' go with 'competition add'");
    }
    // libsodium must be started before its other functions are used. A result of 1 means it was
    // started already, so only a negative one is a failure.
    if (sodium_init() < 0) {
        return trouble("cannot start libsodium");
    }
    // Where everything is kept, when the command line does not say: the
    // environment's word, then for root the installed service's place.
    if (data.empty() && url.empty()) {
        const bool as_service = geteuid() == 0;
        if (as_service) {
            read_service_settings();
        }
        // The database URL wins when both variables are set, which leaves data empty and keeps the
        // rule that at most one place is chosen.
        url = environment("TWINFLIP_SERVER_DATABASE");
        data = url.empty() ? environment("TWINFLIP_SERVER_DATA") : "";
        if (as_service) {
            // Filled in before become_service_user, which needs the folder's name to make it and
            // hand it over while the process is still root.
            data = url.empty() && data.empty() ? kServiceData : data;
            std::string problem;
            if (!become_service_user(data, problem)) {
                return trouble(problem);
            }
        }
    }
    // rfind from position 0 is a test of the start alone. It covers a URL from the environment as
    // well as one from the option.
    if (!url.empty() && url.rfind("postgresql://", 0) != 0 && url.rfind("postgres://", 0) != 0) {
        return trouble("option '--database' takes a postgresql:// URL");
    }
    if (!options.http.trusted_proxy.empty() && !is_address(options.http.trusted_proxy)) {
        return trouble("option '--trusted-proxy' takes an IPv4 or IPv6 address, not '" +
                       options.http.trusted_proxy + "'");
    }
    if (url_holds_password(url)) {
        return trouble(
            "the database's URL holds a password, which every process list shows: leave it out, and give it "
            "in PGPASSWORD or a password file (PGPASSFILE, or ~/.pgpass)");
    }
    // The server takes SIGTERM in one place; every thread it starts inherits this.
    block_stop_signals();

    std::unique_ptr<Database> database;
    // Captures by reference, so it sees the default folder filled in below. It is called twice
    // when serving, each call giving a separate connection to the same place.
    const auto open = [&] { return url.empty() ? open_sqlite(data) : open_postgres(url); };
    try {
        if (url.empty()) {
            data = data.empty() ? default_data_folder() : data;
            if (!make_folders(data)) {
                return trouble("cannot make the data folder '" + data + "': " + std::strerror(errno));
            }
        }
        database = open();
        upgrade_schema(*database);

        if (adding) {
            Competition competition;
            competition.name = words[2];
            competition.from = from;
            competition.until = until;
            competition.one_seed = one_seed;
            std::time_t first = 0, last = 0;
            const std::string problem = name_problem(competition.name);
            if (!problem.empty()) {
                return trouble("the competition's name cannot be used: " + problem);
            }
            // A missing day is an empty string, which the length test refuses along with any form
            // that is not ten characters long. The same day for both passes as long as last does
            // not fall before first.
            if (!read_utc_date(from, false, first) || from.size() != 10 ||
                !read_utc_date(until, true, last) || until.size() != 10 || last < first) {
                return trouble(
                    "a competition needs --from DAY and --until DAY (YYYY-MM-DD), the last not before "
                    "the first");
            }
            // Only the id goes to standard output, so a script can capture it; problems go to
            // stderr.
            std::printf("%lld\n", add_competition(*database, competition));
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
        }
        if (password) {
            std::string line;
            // Typed at a terminal, the password is not shown as it is typed.
            termios shown{};
            // False for a pipe or a file, so a script gets no prompt and the terminal settings are
            // left alone.
            const bool typed = isatty(0) != 0 && tcgetattr(0, &shown) == 0;
            if (typed) {
                termios hidden = shown;
                hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
                // TCSAFLUSH also discards what was typed before the prompt, so stray keys do not
                // become part of the password.
                tcsetattr(0, TCSAFLUSH, &hidden);
                std::fputs("The organiser's password: ", stderr);
            }
            const bool read = static_cast<bool>(std::getline(std::cin, line));
            if (typed) {
                // Echo is restored before the input is judged, so the refusal below does not leave
                // the terminal silent. The newline stands in for the Enter that was not shown.
                tcsetattr(0, TCSAFLUSH, &shown);
                std::fputs("\n", stderr);
            }
            if (!read || line.empty()) {
                return trouble("'password set' reads the new password from standard input, and found none");
            }
            const std::string hash = hash_password(line);
            // Overwrites this copy of the password before the hash is checked, so that it happens
            // on failure too.
            sodium_memzero(line.data(), line.size());
            if (hash.empty()) {
                return trouble("cannot hash the password (out of memory?)");
            }
            set_password_hash(*database, hash);
            std::fputs("The organiser's password is set.\n", stderr);
            return 0;
        }
        std::string problem;
        if (!start_checking(problem)) {
            return trouble(problem);
        }
        complete_report_rows(*database);
        allow_many_connections();
        // Set before serve is called, so it is in force for the work done there. A fixed threshold
        // also stops glibc from raising it by itself as large blocks are freed.
        give_large_blocks_back();
        // Opened after upgrade_schema has finished, so this second connection starts on the
        // current tables.
        const std::unique_ptr<Database> reading = open();
        const bool served = serve(*database, *reading, options, problem);
        // Follows serve whether it returned true or false, pairing with start_checking before the
        // exit status is chosen.
        stop_checking();
        return served ? 0 : trouble(problem);
    } catch (const DatabaseError &error) {
        return trouble(error.what());
    } catch (const ServerFault &fault) {
        return trouble(fault.what());
    }
}
