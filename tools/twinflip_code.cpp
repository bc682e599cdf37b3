// SPDX-License-Identifier: MIT
// twinflip_code.cpp -- reads a competition code from twinflip's closing
// screen back into the final score it carries, plays a replay through to the
// code it draws, and checks a competition's whole table of entries, so
// organisers can check claimed scores.
//
//   twinflip-code [--] CODE                       prints the score the code carries
//   twinflip-code --replay FILE [[--] CODE]       prints the game the replay holds:
//                                                 its levels, score, fingerprint and code
//   twinflip-code --summary --replay FILE         prints how it was played
//   twinflip-code --entries TABLE [--from DATE] [--until DATE] [--now DATE] [--jobs N]
//                 [--one-seed]
//                                                 checks every entry: one report
//
// Exit status, as checking tools use it: 0 the code or the finished replay
// holds (for a table: every entry could be checked), 1 it is refused, 2
// trouble (a wrong command line, a file that cannot be read or is from a
// newer version).
#include "desktop/command_line.h"
#include "game/competition_code.h"
#include "replay/replay.h"
#include "replay/replay_check.h"
#include "report/claim.h"
#include "report/processes.h"
#include "report/replay_report.h"
#include "report/report.h"
#include "report/signs.h"
#include "report/table.h"
#include "text/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr char kProgram[] = "twinflip-code";

// What --help prints: the options main() reads, and the exit statuses.
const char kUsage[] =
    "usage: twinflip-code [--] CODE\n"
    "       twinflip-code [--summary] --replay FILE [[--] CODE]\n"
    "       twinflip-code --entries TABLE [--from DATE] [--until DATE] [--now DATE]\n"
    "                     [--jobs N] [--one-seed]\n"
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
    "  --one-seed       with --entries: every entrant plays one seed, so a seed\n"
    "                   shared relates no entries\n"
    "Exit status: 0 the code (or the finished replay) holds, or every entry\n"
    "could be checked; 1 it is refused; 2 trouble (a wrong command line, a\n"
    "file that cannot be read or that only a newer twinflip reads).\n"
    "The manual page twinflip-code(6) tells more.\n";

// Every message quotes the code and the file, so that a space pasted with
// either shows.
int refuse(const std::string &message) {
    say(kProgram, message);
    return kRefusedStatus;
}
int trouble(const std::string &message) {
    say(kProgram, message);
    return kTroubleStatus;
}

// The status, once what was printed has reached standard output.
int printed(int status) { return standard_output_written(kProgram) ? status : kTroubleStatus; }

int check_code(const std::string &code) {
    const std::string problem = code_problem(code, quoted(code));
    if (!problem.empty()) {
        return refuse(problem);
    }
    const DecodedCode decoded = decode_competition_code(code);
    std::printf("%d\n", static_cast<int>(decoded.score));
    return printed(0);
}

int check_replay_file(const std::string &path, const std::string *code, bool summary) {
    const Claim claim =
        check_claim(path, code, "replay " + quoted(path), code != nullptr ? quoted(*code) : "");
    const ReplayCheck &check = claim.check;
    for (const std::string &damage : claim.damage) {
        say(kProgram, damage + ", and was read through it");
    }
    // What the game came to, unless the code was refused or the replay parted
    // from the game: then there is nothing true to show.
    if (claim.played && check.kept_pace && !claim.code_refused) {
        if (summary) {
            std::fputs(replay_summary(claim.replay, check).c_str(), stdout);
        } else {
            std::printf("game version: %s\nlevels played: %d\nscore: %d\n", claim.replay.game_version.c_str(),
                        static_cast<int>(check.levels_played), static_cast<int>(check.score));
            if (check.finished) {
                std::printf("code: %s\n", check.code.c_str());
            } else {
                // Why there is none goes to standard error, once, below.
                std::printf("code: none\n");
            }
            std::printf("fingerprint: %s\n", check.fingerprint.c_str());
        }
        if (!standard_output_written(kProgram)) {
            return kUsageStatus;
        }
    }
    switch (claim.verdict) {
        case Verdict::kKept: return 0;
        case Verdict::kRefused: return refuse(claim.reason);
        case Verdict::kCannotCheck: return trouble(claim.reason);
    }
    return kUsageStatus;
}

// A competition's table is no larger than this: room for hundreds of
// thousands of entries, and no more memory than that.
constexpr uint64_t kLargestTable = 64 << 20;

int check_entries(const CommandLine &line) {
    CompetitionDates dates;
    dates.now = std::time(nullptr);
    const struct {
        const char *option;
        bool end_of_day;
        bool *given;
        std::time_t *when;
    } date_options[] = {{"--from", false, &dates.has_from, &dates.from},
                        {"--until", true, &dates.has_until, &dates.until},
                        {"--now", true, nullptr, &dates.now}};
    for (const auto &option : date_options) {
        const char *text = line.value(option.option);
        if (text == nullptr) {
            continue;
        }
        if (!read_utc_date(text, option.end_of_day, *option.when)) {
            return refuse_command_line(kProgram, std::string("option '") + option.option +
                                                     "' takes a date, YYYY-MM-DD (or YYYY-MM-DDTHH:MM:SSZ), "
                                                     "not " +
                                                     quoted(text));
        }
        if (option.given != nullptr) {
            *option.given = true;
        }
    }
    if (dates.has_from && dates.has_until && dates.from > dates.until) {
        return refuse_command_line(kProgram, std::string("the competition cannot begin (--from ") +
                                                 line.value("--from") + ") after its last day (--until " +
                                                 line.value("--until") + ")");
    }
    // Every core by default: the entries are independent.
    long jobs = sysconf(_SC_NPROCESSORS_ONLN);
    if (const char *text = line.value("--jobs")) {
        uint32_t asked = 0;
        if (read_plain_number(text, 256, asked) != PlainNumber::kRead || asked == 0) {
            return refuse_command_line(
                kProgram,
                std::string("option '--jobs' takes a whole number from 1 to 256, not ") + quoted(text));
        }
        jobs = asked;
    }
    const std::string path = line.value("--entries");
    std::string text;
    std::string problem;
    if (read_regular_file(path.c_str(), kLargestTable, text, problem) != FileRead::kRead) {
        return trouble("the table of entries " + quoted(path) + " cannot be read: " + problem);
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
    std::vector<Entry> entries;
    if (!read_entries(text, folder, entries, problem)) {
        return trouble("the table of entries " + quoted(path) + ": " + problem);
    }
    ReportOptions options;
    options.one_seed = line.has("--one-seed");
    const std::vector<std::string> checked =
        check_entries_side_by_side(entries, dates, static_cast<int>(jobs < 1 ? 1 : jobs));
    std::string report;
    const bool all_checked = competition_report(entries, checked, options, report);
    std::fputs(report.c_str(), stdout);
    return printed(all_checked ? 0 : kUsageStatus);
}

bool standing_alone(const char *argument) {
    return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0 ||
           std::strcmp(argument, "-V") == 0 || std::strcmp(argument, "--version") == 0;
}

}  // namespace

int main(int argc, char **argv) {
    // What follows the replay's file is the code's place, read as a code
    // whatever it looks like, so that no code sent in can be an option that
    // turns the check off; "--" may stand before it.
    std::vector<const char *> arguments(argv, argv + argc);
    std::string code_in_place;
    bool code_placed = false;
    bool ended_without_code = false;
    for (size_t i = 1; i < arguments.size(); i++) {
        const std::string argument = arguments[i];
        if (argument == "--") {
            break;
        }
        const bool joined = argument.rfind("--replay=", 0) == 0;
        if (argument != "--replay" && !joined) {
            continue;
        }
        size_t place = i + (joined ? 1 : 2);
        if (place < arguments.size() && std::strcmp(arguments[place], "--") == 0) {
            ended_without_code = place + 1 == arguments.size();
            arguments.erase(arguments.begin() + static_cast<long>(place));
        }
        if (place < arguments.size()) {
            code_in_place = arguments[place];
            code_placed = true;
            arguments.erase(arguments.begin() + static_cast<long>(place));
        }
        break;
    }

    CommandLine line =
        read_command_line(static_cast<int>(arguments.size()), arguments.data(), code_placed ? 0 : 1,
                          {{"--replay", "a file"},
                           {"--summary"},
                           {"--entries", "a table"},
                           {"--from", "a date"},
                           {"--until", "a date"},
                           {"--now", "a date"},
                           {"--jobs", "a number"},
                           {"--one-seed"}});
    if ((line.request == Request::kHelp || line.request == Request::kVersion) && argc != 2) {
        for (int i = 1; i < argc; i++) {
            if (standing_alone(argv[i])) {
                line.request = Request::kMistake;
                line.mistake = std::string("option '") + argv[i] + "' goes alone";
                break;
            }
        }
    }
    if (code_placed) {
        line.operands.push_back(code_in_place);
    }
    const char *replay = line.value("--replay");
    const char *entries = line.value("--entries");
    if (line.request == Request::kRun) {
        std::string mistake;
        if (ended_without_code) {
            mistake = "'--' stands where the code goes, and no code follows it";
        } else if (entries != nullptr &&
                   (replay != nullptr || !line.operands.empty() || line.has("--summary"))) {
            mistake = "option '--entries' takes the codes from its table, and no other code or replay";
        } else if (entries == nullptr &&
                   (line.value("--from") != nullptr || line.value("--until") != nullptr ||
                    line.value("--now") != nullptr || line.value("--jobs") != nullptr ||
                    line.has("--one-seed"))) {
            mistake = "options '--from', '--until', '--now', '--jobs' and '--one-seed' go with '--entries'";
        } else if (line.operands.empty() && replay == nullptr && entries == nullptr) {
            mistake = "no code given";
        } else if (line.has("--summary") && replay == nullptr) {
            mistake = "option '--summary' goes with '--replay'";
        }
        if (!mistake.empty()) {
            line.request = Request::kMistake;
            line.mistake = mistake;
        }
    }
    if (line.request != Request::kRun) {
        return answer_command_line(line, kProgram, kUsage);
    }
    if (entries != nullptr) {
        return check_entries(line);
    }
    const std::string *code = line.operands.empty() ? nullptr : &line.operands[0];
    return replay != nullptr ? check_replay_file(replay, code, line.has("--summary")) : check_code(*code);
}
