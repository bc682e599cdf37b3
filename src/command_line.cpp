// SPDX-License-Identifier: MIT
// command_line.cpp -- the options every twinflip program shares, and the one
// way they answer.
#include "command_line.h"

#include <cstdio>

const char kGameUsage[] =
    "usage: twinflip [--help | --version]\n"
    "A puzzle game in a window: click a block of the left board to flip it and\n"
    "its neighbours until the board matches the right one. Esc leaves.\n"
    "The manual page twinflip(6) tells more.\n";

const char kVerifierUsage[] =
    "usage: twinflip-code [--help | --version] CODE\n"
    "Prints the final score that a competition code from twinflip's closing\n"
    "screen carries. A code the game cannot have written is refused with exit\n"
    "status 2. Upper and lower case differ. The manual page twinflip-code(6)\n"
    "tells more.\n";

CommandLine read_command_line(int argc, const char *const *argv, size_t most_operands) {
    CommandLine line;
    bool options_ended = false;
    for (int i = 1; i < argc && line.request == Request::kRun; i++) {
        const std::string argument = argv[i];
        const bool option = !options_ended && argument.size() > 1 && argument[0] == '-';
        if (option && argument == "--") {
            options_ended = true;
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
