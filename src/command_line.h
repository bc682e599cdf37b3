// SPDX-License-Identifier: MIT
// command_line.h -- what a twinflip program is asked to do by its command
// line. Read before anything else starts, so --help and --version answer
// without a window or a sound device.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

enum class Request {
    kRun,      // do the program's own work with the operands
    kHelp,     // --help: print the usage on standard output, exit 0
    kVersion,  // --version: print the name and version, exit 0
    kMistake,  // an option or argument the program does not take: exit 2
};

struct CommandLine {
    Request request = Request::kRun;
    std::vector<std::string> operands;        // the arguments that are not options, in order
    std::map<std::string, std::string> files;  // each file option given, with its file
    std::string mistake;                       // what is wrong, in one line, for kMistake

    // The file given with an option ("--record"), or null when it was not given.
    const char *file(const std::string &option) const {
        const auto given = files.find(option);
        return given == files.end() ? nullptr : given->second.c_str();
    }
};

// What --help prints for the game and for twinflip-code.
extern const char kGameUsage[];
extern const char kVerifierUsage[];

// The exit status of a command line the program cannot follow.
constexpr int kUsageStatus = 2;

// Reads the arguments after the program's name. Options come before, after
// or between operands; "--" ends the options. A program takes at most
// most_operands operands, and the file_options it names, each once, with a
// file as the next argument or after '=' ("--record game.replay",
// "--record=game.replay"). Reading stops at the first argument that is not
// one to keep: --help, --version or a mistake, whichever comes first.
CommandLine read_command_line(int argc, const char *const *argv, size_t most_operands,
                              const std::vector<std::string> &file_options = {});

// Answers a request other than kRun the same way for every twinflip
// program: the usage or "<program> <version>" on standard output and 0, or
// one line on standard error and kUsageStatus. Returns the exit status.
int answer_command_line(const CommandLine &line, const char *program, const char *usage);
