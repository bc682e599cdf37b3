// SPDX-License-Identifier: MIT
// twinflip_code.cpp -- reads a competition code from twinflip's closing screen
// back into the final score it carries, and plays a replay through to the
// code it draws, so organisers can check a claimed score.
//
//   twinflip-code CODE                     prints the score the code carries
//   twinflip-code --replay FILE [CODE]     prints the game the replay holds:
//                                          its levels, score and code
//   twinflip-code --replay FILE --summary  prints how it was played
//
// Exit status, as checking tools use it: 0 the code or the finished replay
// holds, 1 it is refused, 2 trouble (a wrong command line, a file that
// cannot be read).
#include "command_line.h"
#include "game/competition_code.h"
#include "game/replay.h"
#include "game/replay_check.h"

#include <cstdio>
#include <string>

namespace {

constexpr char kProgram[] = "twinflip-code";

// Every message quotes the code and the file, so that a space pasted with
// either shows.
std::string quoted(const std::string &text) { return "'" + text + "'"; }

int say_why(const std::string &message, int status) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return status;
}
int refuse(const std::string &message) { return say_why(message, kRefusedStatus); }
int trouble(const std::string &message) { return say_why(message, kUsageStatus); }

// The status, once what was printed has reached standard output.
int printed(int status) { return standard_output_written(kProgram) ? status : kUsageStatus; }

// The score a code carries, or why the game cannot have written it.
bool read_code(const std::string &code, int32_t &score, std::string &why) {
    const DecodedCode decoded = decode_competition_code(code);
    if (!decoded.valid) {
        why = quoted(code) + " is not a code the game wrote: " + decoded.reason;
        return false;
    }
    score = decoded.score;
    return true;
}

int check_code(const std::string &code) {
    int32_t score = 0;
    std::string why;
    if (!read_code(code, score, why)) {
        return refuse(why);
    }
    std::printf("%d\n", static_cast<int>(score));
    return printed(0);
}

// Whether the finished replay draws the claimed code: nothing when it does,
// else why not.
std::string mismatch(const std::string &replay_name, const ReplayCheck &check, const std::string &code,
                     int32_t claimed) {
    if (claimed != check.score) {
        return quoted(code) + " carries " + std::to_string(claimed) + ", but " + replay_name + " scores " +
               std::to_string(check.score);
    }
    if (code != check.code) {
        return quoted(code) + " carries the score of " + replay_name + ", " + std::to_string(check.score) +
               ", but other filler characters than the code it draws, " + quoted(check.code);
    }
    return "";
}

int check_replay_file(const std::string &path, const std::string *code, bool summary) {
    int32_t claimed = 0;
    std::string why;
    if (code != nullptr && !read_code(*code, claimed, why)) {
        return refuse(why);
    }
    const std::string replay_name = "replay " + quoted(path);
    Replay replay;
    std::string problem;
    switch (read_replay_file(path.c_str(), replay, problem)) {
        case ReplayFile::kUnreadable: return trouble(replay_name + " " + problem);
        case ReplayFile::kNotAReplay: return refuse(replay_name + " " + problem);
        case ReplayFile::kRead: break;
    }
    ReplayCheck check;
    if (!check_replay(replay, check)) {
        return trouble("cannot start the game's library to play " + replay_name);
    }
    if (!check.kept_pace) {
        return refuse(replay_name + " does not fit the game: they part at look " +
                      std::to_string(check.parting_look));
    }

    const std::string unfinished = replay_name + " ends before the closing screen, at level " +
                                   std::to_string(check.levels_played) + ", so it draws no code";
    if (summary) {
        std::fputs(replay_summary(replay, check).c_str(), stdout);
    } else {
        std::printf("game version: %s\nlevels played: %d\nscore: %d\n", replay.game_version.c_str(),
                    static_cast<int>(check.levels_played), static_cast<int>(check.score));
        if (check.finished) {
            std::printf("code: %s\n", check.code.c_str());
        } else {
            // Why there is none goes to standard error, once, below.
            std::printf("code: none\n");
        }
    }
    if (!standard_output_written(kProgram)) {
        return kUsageStatus;
    }
    // An unfinished game holds no code, claimed or not.
    if (!check.finished) {
        return refuse(unfinished);
    }
    why = code != nullptr ? mismatch(replay_name, check, *code, claimed) : "";
    return why.empty() ? 0 : refuse(why);
}

}  // namespace

int main(int argc, char **argv) {
    CommandLine line = read_command_line(argc, argv, 1, {{"--replay", "a file"}, {"--summary"}});
    const char *replay = line.value("--replay");
    if (line.request == Request::kRun && line.operands.empty() && replay == nullptr) {
        line.request = Request::kMistake;
        line.mistake = "no code given";
    }
    if (line.request == Request::kRun && line.has("--summary") && replay == nullptr) {
        line.request = Request::kMistake;
        line.mistake = "option '--summary' goes with '--replay'";
    }
    if (line.request != Request::kRun) {
        return answer_command_line(line, kProgram, kVerifierUsage);
    }
    const std::string *code = line.operands.empty() ? nullptr : &line.operands[0];
    return replay != nullptr ? check_replay_file(replay, code, line.has("--summary")) : check_code(*code);
}
