// SPDX-License-Identifier: MIT
// server_main.cpp -- twinflip-server's command line: serving, adding a
// competition, setting the organiser's password.
//
//   twinflip-server [--port N] [--data DIR | --database URL] [--page DIR] [--entries-per-minute N]
//   twinflip-server competition add NAME --from DAY --until DAY [--one-seed] [--data DIR | --database URL]
//   twinflip-server password set [--data DIR | --database URL]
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
#include <iostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char *kHelp =
    "Usage: twinflip-server [--port N] [--data DIR | --database URL] [--page DIR]\n"
    "                       [--entries-per-minute N]\n"
    "       twinflip-server competition add NAME --from DAY --until DAY [--one-seed]\n"
    "                       [--data DIR | --database URL]\n"
    "       twinflip-server password set [--data DIR | --database URL]\n"
    "Serves twinflip's competitions and the page on 127.0.0.1, printing the address.\n"
    "\n"
    "  --port N                 the port to listen on (0, the default: any free port)\n"
    "  --data DIR               keep everything in SQLite in DIR (by default\n"
    "                           $XDG_DATA_HOME/twinflip-server)\n"
    "  --database URL           keep everything in PostgreSQL at a postgresql:// URL\n"
    "  --page DIR               serve the page's files from DIR at /\n"
    "  --entries-per-minute N   entries one address may send a minute (default 5)\n"
    "  --from DAY, --until DAY  with competition add: its first and last day\n"
    "                           (YYYY-MM-DD, UTC)\n"
    "  --one-seed               with competition add: one game dealt for everyone at\n"
    "                           the first day's start\n"
    "  -h, --help               show this help and leave\n"
    "  -V, --version            show the version and leave\n"
    "\n"
    "'competition add' prints the new competition's id; 'password set' reads the\n"
    "organiser's password from standard input.\n"
    "\n"
    "Exit status: 0 done (the competition added, the password set, an option\n"
    "answered); 2 trouble: a mistaken command line, a database or data folder that\n"
    "cannot be opened, a port that cannot be listened on.\n";

int trouble(const std::string &problem) {
    std::fprintf(stderr, "twinflip-server: %s\n", problem.c_str());
    return 2;
}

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
    if (data != nullptr && data[0] == '/') {
        return std::string(data) + "/twinflip-server";
    }
    const char *home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/share/twinflip-server";
}

bool plain_number(const std::string &text, long &number) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    number = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> words;
    std::string data, url, from, until;
    bool one_seed = false;
    ServerOptions options;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const bool takes = arg == "--port" || arg == "--data" || arg == "--database" || arg == "--page" ||
                           arg == "--entries-per-minute" || arg == "--from" || arg == "--until";
        if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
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
        if (arg == "--port" || arg == "--entries-per-minute") {
            const std::string value = argv[++i];
            if (!plain_number(value, number) || (arg == "--port" && number > 65535) ||
                (arg == "--entries-per-minute" && number < 1)) {
                return trouble("option '" + arg + "' takes a number, not '" + value + "'");
            }
            (arg == "--port" ? options.port : options.entries_per_minute) = static_cast<int>(number);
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
            one_seed = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return trouble("unknown option '" + arg + "' (see --help)");
        } else {
            words.push_back(arg);
        }
    }
    const bool adding = words.size() == 3 && words[0] == "competition" && words[1] == "add";
    const bool password = words.size() == 2 && words[0] == "password" && words[1] == "set";
    if (!words.empty() && !adding && !password) {
        return trouble("unknown command '" + words[0] + "' (see --help)");
    }
    if (!data.empty() && !url.empty()) {
        return trouble("options '--data' and '--database' choose one place for everything: give one");
    }
    if (!adding && (!from.empty() || !until.empty() || one_seed)) {
        return trouble("options '--from', '--until' and '--one-seed' go with 'competition add'");
    }
    if (!url.empty() && url.rfind("postgresql://", 0) != 0 && url.rfind("postgres://", 0) != 0) {
        return trouble("option '--database' takes a postgresql:// URL");
    }
    if (sodium_init() < 0) {
        return trouble("cannot start libsodium");
    }

    std::unique_ptr<Database> database;
    try {
        if (url.empty()) {
            data = data.empty() ? default_data_folder() : data;
            if (!make_folders(data)) {
                return trouble("cannot make the data folder '" + data + "': " + std::strerror(errno));
            }
            database = open_sqlite(data);
        } else {
            database = open_postgres(url);
        }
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
            if (!read_utc_date(from, false, first) || from.size() != 10 ||
                !read_utc_date(until, true, last) || until.size() != 10 || last < first) {
                return trouble(
                    "a competition needs --from DAY and --until DAY (YYYY-MM-DD), the last not before "
                    "the first");
            }
            std::printf("%lld\n", add_competition(*database, competition));
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
        }
        if (password) {
            std::string line;
            // Typed at a terminal, the password is not shown as it is typed.
            termios shown{};
            const bool typed = isatty(0) != 0 && tcgetattr(0, &shown) == 0;
            if (typed) {
                termios hidden = shown;
                hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
                tcsetattr(0, TCSAFLUSH, &hidden);
                std::fputs("The organiser's password: ", stderr);
            }
            const bool read = static_cast<bool>(std::getline(std::cin, line));
            if (typed) {
                tcsetattr(0, TCSAFLUSH, &shown);
                std::fputs("\n", stderr);
            }
            if (!read || line.empty()) {
                return trouble("'password set' reads the new password from standard input, and found none");
            }
            const std::string hash = hash_password(line);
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
        const bool served = serve(*database, options, problem);
        stop_checking();
        return served ? 0 : trouble(problem);
    } catch (const DatabaseError &error) {
        return trouble(error.what());
    }
}
