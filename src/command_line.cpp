// SPDX-License-Identifier: MIT
// command_line.cpp -- the options every twinflip program shares, and the one
// way they answer.
#include "command_line.h"

#include <cstdio>

const char kGameUsage[] =
    "usage: twinflip [--record FILE] [--replay FILE] | --help | --version\n"
    "A puzzle game in a window: click a block of the left board to flip it and\n"
    "its neighbours until the board matches the right one. Esc leaves.\n"
    "  --record FILE  write a replay of the game to FILE\n"
    "  --replay FILE  show the game that FILE holds; Esc ends it\n"
    "The manual page twinflip(6) tells more.\n";

const char kVerifierUsage[] =
    "usage: twinflip-code [--help | --version] CODE\n"
    "       twinflip-code --replay FILE [CODE]\n"
    "Prints the final score that a competition code from twinflip's closing\n"
    "screen carries. A code the game cannot have written is refused with exit\n"
    "status 2. Upper and lower case differ. With --replay, plays the game that\n"
    "FILE holds and prints its levels, score and code; given a CODE too, exits\n"
    "0 only when the replay draws exactly that code. The manual page\n"
    "twinflip-code(6) tells more.\n";

namespace {

bool is_file_option(const std::vector<std::string> &file_options, const std::string &option) {
    for (const std::string &known : file_options) {
        if (option == known) {
            return true;
        }
    }
    return false;
}

}  // namespace

CommandLine read_command_line(int argc, const char *const *argv, size_t most_operands,
                              const std::vector<std::string> &file_options) {
    CommandLine line;
    bool options_ended = false;
    for (int i = 1; i < argc && line.request == Request::kRun; i++) {
        const std::string argument = argv[i];
        const bool option = !options_ended && argument.size() > 1 && argument[0] == '-';
        const std::string name = argument.substr(0, argument.find('='));
        if (option && argument == "--") {
            options_ended = true;
        } else if (option && is_file_option(file_options, name)) {
            const bool joined = name.size() < argument.size();
            const bool file_follows = joined || i + 1 < argc;
            const std::string file = joined ? argument.substr(name.size() + 1) : file_follows ? argv[++i] : "";
            if (!file_follows || file.empty()) {
                line.request = Request::kMistake;
                line.mistake = "option '" + name + "' needs a file";
            } else if (line.files.count(name) != 0) {
                line.request = Request::kMistake;
                line.mistake = "option '" + name + "' given twice";
            } else {
                line.files[name] = file;
            }
        } else if (option && argument == "--help") {
            line.request = Request::kHelp;
        } else if (option && argument == "--version") {
            line.request = Request::kVersion;
        } else if (option) {
            line.request = Request::kMistake;
            line.mistake = "unknown option '" + argument + "'";
        } else if (line.operands.size() == most_operands) {
            line.request = Request::kMistake;
            line.mistake = "unexpected argument '" + argument + "'";
        } else {
            line.operands.push_back(argument);
        }
    }
    return line;
}

int answer_command_line(const CommandLine &line, const char *program, const char *usage) {
    switch (line.request) {
        case Request::kHelp:
            std::fputs(usage, stdout);
            return 0;
        case Request::kVersion:
            std::printf("%s %s\n", program, TWINFLIP_VERSION);
            return 0;
        case Request::kMistake:
            std::fprintf(stderr, "%s: %s (%s --help shows the usage)\n", program, line.mistake.c_str(), program);
            return kUsageStatus;
        case Request::kRun:
            break;
    }
    return 0;
}
