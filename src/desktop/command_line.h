// SPDX-License-Identifier: MIT
// command_line.h -- what a twinflip program is asked to do by its command
// line. Read before anything else starts, so --help and --version answer
// without a window or a sound device.
#pragma once

#include <cstddef>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

enum class Request {
    kRun,      // do the program's own work with the operands and options
    kHelp,     // -h, --help: print the usage on standard output, exit 0
    kVersion,  // -V, --version: print the name and version, exit 0
    kMistake,  // an option or argument the program does not take: exit 2
};

// An option a program takes: a flag ("--scores"), or one followed by a value
// ("--record FILE"), whose kind the refusal of a missing value names.
struct Option {
    const char *name;
    const char *value = nullptr;  // "a file", "a scale": null for a flag
};

struct CommandLine {
    Request request = Request::kRun;
    std::vector<std::string> operands;          // the arguments that are not options, in order
    std::map<std::string, std::string> values;  // each option given with a value, and its value
    std::set<std::string> flags;                // each flag given
    std::string mistake;                        // what is wrong, in one line, for kMistake

    // The value given with an option ("--record"), or null when it was not given.
    const char *value(const std::string &option) const {
        const auto given = values.find(option);
        return given == values.end() ? nullptr : given->second.c_str();
    }
    bool has(const std::string &flag) const { return flags.count(flag) != 0; }
};

// Exit statuses shared by every twinflip program, as checking tools use
// them: 0 for yes (or plain success), 1 for no, 2 for trouble of every kind
// (a command line the program cannot follow, a file it cannot read or
// write, a part of the library that cannot be started). A command line
// refused is trouble like any other, under a name of its own.
constexpr int kRefusedStatus = 1;
constexpr int kTroubleStatus = 2;
constexpr int kUsageStatus = kTroubleStatus;
// The one exception, the game's since its first version: no display or no
// window for it ends it with -1, which the shell sees as 255.
constexpr int kNoWindowStatus = -1;

// Reads the arguments after the program's name. Options come before, after
// or between operands; "--" ends the options. A program takes at most
// most_operands operands, and the options it names, each once; an option's
// value follows as the next argument or after '=' ("--record game.replay",
// "--record=game.replay"). Reading stops at the first argument that is not
// one to keep: -h/--help, -V/--version or a mistake, whichever comes first.
CommandLine read_command_line(int argc, const char *const *argv, size_t most_operands,
                              const std::vector<Option> &options = {});

// Answers a request other than kRun the same way for every twinflip
// program: its usage text (what --help prints, kept beside the program) or
// "<program> <version>" on standard output and 0, or
// one line on standard error and kUsageStatus. Returns the exit status.
int answer_command_line(const CommandLine &line, const char *program, const char *usage);

// One line on standard error in the program's name, as every twinflip
// program says what went wrong: "twinflip: cannot keep this game ...".
void say(const char *program, const std::string &line);

// Refuses the command line with one line on standard error, as a mistake
// found while reading it is refused. Returns kUsageStatus.
int refuse_command_line(const char *program, const std::string &mistake);

// Flushes standard output and closes it, as the GNU tools do before they
// exit: a write that failed (a full disk, a closed pipe) is reported on
// standard error, and then the program must not say it succeeded. True when
// all that was written arrived.
bool standard_output_written(const char *program);
