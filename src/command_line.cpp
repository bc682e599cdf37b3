// SPDX-License-Identifier: MIT
// command_line.cpp -- the options every twinflip program shares, and the one
// way they answer.
#include "command_line.h"

#include <cerrno>
#include <cstring>

// Turns a program's arguments into a CommandLine and answers those that ask for help, the version
// or make a mistake. read_command_line looks each option up with find_option and stops at the
// first argument that settles the request, printing nothing itself. answer_command_line then
// prints the usage or version, or hands the mistake to refuse_command_line. Output on stdout ends
// in standard_output_written, which closes the stream, so answering has to be the last thing a
// program prints there.
const char kGameUsage[] =
    "usage: twinflip [--scale N|auto] [--record FILE] [--no-history]\n"
    "       twinflip --replay FILE [--speed N] [--no-skip] [--scale N|auto]\n"
    "       twinflip --scores | -h | --help | -V | --version\n"
    "A puzzle game in a window: click a block of the left board to flip it and\n"
    "its neighbours until the board matches the right one. Esc leaves.\n"
    "  --scale N|auto  draw every pixel as an N by N block (N from 1 to 4), or\n"
    "                  as large as the desktop has room for\n"
    "  --record FILE   also write a replay of the game to FILE, a new file\n"
    "  --no-history    keep no replay and no score of this game\n"
    "  --replay FILE   show the game that FILE holds; Esc ends it\n"
    "  --speed N       show the replay N times faster (1 to 16)\n"
    "  --no-skip       show the replay's long stretches in which nothing moves\n"
    "                  too, rather than pass over them\n"
    "  --scores        list the best games kept and the latest, and exit\n"
    "Every game is kept in ~/.local/share/twinflip unless --no-history.\n"
    "The manual page twinflip(6) tells more.\n";

// The reader never consults this text: an option is accepted because it is in the list passed to
// read_command_line, so a new one has to be added in both places.
const char kVerifierUsage[] =
    "usage: twinflip-code [--] CODE\n"
    "       twinflip-code [--summary] --replay FILE [[--] CODE]\n"
    "       twinflip-code --entries TABLE [--from DATE] [--until DATE] [--now DATE]\n"
    "                     [--jobs N]\n"
    "       twinflip-code -h | --help | -V | --version   (each alone)\n"
    "Prints the final score that a competition code from twinflip's closing\n"
    "screen carries. Upper and lower case differ. With --replay, plays the\n"
    "game that FILE holds without a window and prints its levels, score,\n"
    "fingerprint and code; given a CODE too, checks that the replay draws\n"
    "exactly that code. Whatever follows FILE is read as the code.\n"
    "  --summary        print how the game was played instead, level by level,\n"
    "                   as a tab-separated table\n"
    "  --entries TABLE  check every entry of a competition (a header line, then\n"
    "                   entrant, code and replay file between tabs) and print\n"
    "                   one report: a row per entry, then the kept ones ranked\n"
    "  --from DATE      with --entries: flag games begun before this day\n"
    "  --until DATE     ... or after this day (YYYY-MM-DD, in UTC)\n"
    "  --now DATE       ... or after this moment (the report's own; by default\n"
    "                   the time of the run)\n"
    "  --jobs N         check the entries in N processes side by side (by\n"
    "                   default one for each processor)\n"
    "Exit status: 0 the code (or the finished replay) holds, or every entry\n"
    "could be checked; 1 it is refused; 2 trouble (a wrong command line, a\n"
    "file that cannot be read or that only a newer twinflip reads).\n"
    "The manual page twinflip-code(6) tells more.\n";

namespace {

// Matches the whole name, so a shortened option is not found. The pointer leads into the caller's
// list and holds only while that list is unchanged; null means the name is not in it.
const Option *find_option(const std::vector<Option> &options, const std::string &name) {
    for (const Option &option : options) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

// Each argument takes the first branch that fits, so the order matters: the caller's options are
// tried before the built-in help and version, and anything else that looks like an option is
// refused before operands are considered. Values and operands read before a mistake stay in the
// result.
CommandLine read_command_line(int argc, const char *const *argv, size_t most_operands,
                              const std::vector<Option> &options) {
    CommandLine line;
    bool options_ended = false;
    for (int i = 1; i < argc && line.request == Request::kRun; i++) {
        const std::string argument = argv[i];
        // A lone "-" is too short to be an option and counts as an operand, as does everything
        // after "--".
        const bool option = !options_ended && argument.size() > 1 && argument[0] == '-';
        // Without an '=' find gives npos, and substr then keeps the whole argument.
        const std::string name = argument.substr(0, argument.find('='));
        const Option *known = option ? find_option(options, name) : nullptr;
        if (option && argument == "--") {
            options_ended = true;
        } else if (known != nullptr && known->value != nullptr) {
            const bool joined = name.size() < argument.size();
            const bool value_follows = joined || i + 1 < argc;
            // A separate value is taken as it stands, even when it begins with '-', and ++i keeps
            // the loop from reading it again. For "--speed=4" the name is 7 characters long, so
            // the value starts at index 8 and i stays put.
            const std::string value = joined          ? argument.substr(name.size() + 1)
                                      : value_follows ? argv[++i]
                                                      : "";
            // Catches an option at the very end of the line as well as an empty value, as in
            // "--record=".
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
            // A flag written with a value, such as "--no-skip=1", fails the comparison with its
            // bare name and falls through to the unknown options. Repeating a flag is no mistake.
            line.flags.insert(name);
        } else if (option && (argument == "--help" || argument == "-h")) {
            line.request = Request::kHelp;
        } else if (option && (argument == "--version" || argument == "-V")) {
            line.request = Request::kVersion;
        } else if (option) {
            line.request = Request::kMistake;
            line.mistake = "unknown option '" + argument + "'";
        } else if (line.operands.size() == most_operands) {
            // The count is checked before adding, so with most_operands at 0 the first operand is
            // already refused.
            line.request = Request::kMistake;
            line.mistake = "unexpected argument '" + argument + "'";
        } else {
            line.operands.push_back(argument);
        }
    }
    return line;
}

// Returns the status so that a caller can report a mistake of its own and leave in one statement.
int refuse_command_line(const char *program, const std::string &mistake) {
    std::fprintf(stderr, "%s: %s (%s --help shows the usage)\n", program, mistake.c_str(), program);
    return kUsageStatus;
}

// A mistake returns at once and leaves stdout open; the other requests go on to the closing check,
// so a usage text that could not be written gives kUsageStatus instead of 0.
int answer_command_line(const CommandLine &line, const char *program, const char *usage) {
    switch (line.request) {
        case Request::kHelp: std::fputs(usage, stdout); break;
        case Request::kVersion: std::printf("%s %s\n", program, TWINFLIP_VERSION); break;
        case Request::kMistake: return refuse_command_line(program, line.mistake);
        case Request::kRun: break;
    }
    return standard_output_written(program) ? 0 : kUsageStatus;
}

// Call it once, after the last output: stdout is closed on return, whatever the result.
bool standard_output_written(const char *program) {
    // A failed write may show only when the buffer is flushed, or only when
    // the stream is closed (a full disk answers the last block late); one
    // that failed earlier left its reason in errno, unless something since
    // has put another there.
    const int earlier_error = errno;
    const bool failed_before = std::ferror(stdout) != 0;
    // Cleared so that a value found after the flush comes from the flush and not from an older
    // call.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    int error = errno;
    const bool closed = std::fclose(stdout) == 0;
    // The flush's error is kept over that of the close, being the earlier cause.
    error = error != 0 ? error : errno;
    if (failed_before || !flushed || !closed) {
        // The saved errno is used only when neither flush nor close gave a reason, as when an
        // earlier write failed but both of these succeed.
        error = error != 0 ? error : earlier_error;
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                     error != 0 ? std::strerror(error) : "write error");
        return false;
    }
    return true;
}
