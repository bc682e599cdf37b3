// SPDX-License-Identifier: MIT
// command_line.cpp -- reading a twinflip program's command line, and the one
// way every program answers --help, --version and a mistake.
#include "desktop/command_line.h"

#include <cerrno>
#include <cstring>

namespace {

// Reads a program's arguments into a CommandLine and gives the shared answers to help, version and
// mistakes. read_command_line finds options by exact name in the caller's list and records a
// mistake as text without printing it. answer_command_line acts on the result: mistakes go through
// refuse_command_line and say to stderr, while the rest ends in standard_output_written, which
// closes stdout and so must follow all other output.
const Option *find_option(const std::vector<Option> &options, const std::string &name) {
    for (const Option &option : options) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

// The loop ends as soon as the request is no longer kRun, so "--help --bogus" asks for help and
// the unknown option is never seen, while "--bogus --help" is a mistake.
CommandLine read_command_line(int argc, const char *const *argv, size_t most_operands,
                              const std::vector<Option> &options) {
    CommandLine line;
    bool options_ended = false;
    for (int i = 1; i < argc && line.request == Request::kRun; i++) {
        const std::string argument = argv[i];
        const bool option = !options_ended && argument.size() > 1 && argument[0] == '-';
        const std::string name = argument.substr(0, argument.find('='));
        const Option *known = option ? find_option(options, name) : nullptr;
        if (option && argument == "--") {
            options_ended = true;
        } else if (known != nullptr && known->value != nullptr) {
            const bool joined = name.size() < argument.size();
            const bool value_follows = joined || i + 1 < argc;
            // Only the first '=' separates name and value: "--record=a=b" gives the value "a=b".
            // Without one, the next argument is used up here, whatever it looks like.
            const std::string value = joined          ? argument.substr(name.size() + 1)
                                      : value_follows ? argv[++i]
                                                      : "";
            if (!value_follows || value.empty()) {
                line.request = Request::kMistake;
                line.mistake = "option '" + name + "' needs " + known->value;
            } else if (line.values.count(name) != 0) {
                line.request = Request::kMistake;
                line.mistake = "option '" + name + "' given twice";
            } else {
                line.values[name] = value;
            }
        } else if (known != nullptr && argument == name) {
            line.flags.insert(name);
        } else if (option && (argument == "--help" || argument == "-h")) {
            line.request = Request::kHelp;
        } else if (option && (argument == "--version" || argument == "-V")) {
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

// The line is passed as an argument and not as the format, so a '%' typed by the user and quoted
// in a mistake is printed as it is.
void say(const char *program, const std::string &line) {
    std::fprintf(stderr, "%s: %s\n", program, line.c_str());
}

int refuse_command_line(const char *program, const std::string &mistake) {
    say(program, mistake + " (" + program + " --help shows the usage)");
    return kUsageStatus;
}

// The status covers the writing too: help sent to a full disk returns kUsageStatus, not 0.
int answer_command_line(const CommandLine &line, const char *program, const char *usage) {
    switch (line.request) {
        case Request::kHelp: std::fputs(usage, stdout); break;
        case Request::kVersion: std::printf("%s %s\n", program, TWINFLIP_VERSION); break;
        case Request::kMistake: return refuse_command_line(program, line.mistake);
        case Request::kRun: break;
    }
    return standard_output_written(program) ? 0 : kUsageStatus;
}

// All three signs of failure are gathered before judging, because the stream's error flag can no
// longer be read once it is closed.
bool standard_output_written(const char *program) {
    // A failed write may show only when the buffer is flushed, or only when
    // the stream is closed (a full disk answers the last block late); one
    // that failed earlier left its reason in errno, unless something since
    // has put another there.
    const int earlier_error = errno;
    // Needed besides the flush, which can succeed with an empty buffer after an earlier write has
    // failed.
    const bool failed_before = std::ferror(stdout) != 0;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    int error = errno;
    const bool closed = std::fclose(stdout) == 0;
    error = error != 0 ? error : errno;
    if (failed_before || !flushed || !closed) {
        // Order of preference: flush, close, then the errno found on entry. If all are 0, the
        // message says only "write error".
        error = error != 0 ? error : earlier_error;
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                     error != 0 ? std::strerror(error) : "write error");
        return false;
    }
    return true;
}
