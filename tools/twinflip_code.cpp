// SPDX-License-Identifier: MIT
// twinflip_code.cpp -- reads a competition code from twinflip's closing screen
// back into the final score it carries, and plays a replay through to the
// code it draws, so organisers can check a claimed score.
//
//   twinflip-code CODE                 prints the score and exits 0; a code the game
//                                      cannot have written is refused with status 2.
//   twinflip-code --replay FILE [CODE] prints the levels, score and code of the game
//                                      FILE holds; given CODE, exits 0 only when the
//                                      replay draws exactly that code.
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
int refuse(const std::string &message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return kUsageStatus;
}

std::string quoted(const std::string &text) { return "'" + text + "'"; }

// The score a code carries, or a refusal.
bool read_code(const std::string &code, int32_t &score, int &status) {
    const DecodedCode decoded = decode_competition_code(code);
    if (!decoded.valid) {
        status = refuse(quoted(code) + " is not a code the game wrote: " + decoded.reason);
        return false;
    }
    score = decoded.score;
    return true;
}

int check_code(const std::string &code) {
    int32_t score = 0;
    int status = 0;
    if (!read_code(code, score, status)) {
        return status;
    }
    std::printf("%d\n", static_cast<int>(score));
    return 0;
}

int check_replay_file(const std::string &path, const std::string *code) {
    int32_t claimed = 0;
    int status = 0;
    if (code != nullptr && !read_code(*code, claimed, status)) {
        return status;
    }
    const std::string replay_name = "replay " + quoted(path);
    Replay replay;
    std::string problem;
    if (!read_replay_file(path.c_str(), replay, problem)) {
        return refuse(replay_name + " " + problem);
    }
    ReplayCheck check;
    if (!check_replay(replay, check)) {
        return refuse("cannot start the game's library to play " + replay_name);
    }
    if (!check.kept_pace) {
        return refuse(replay_name + " does not fit the game: they part at look " +
                      std::to_string(check.parting_look));
    }

    const std::string unfinished = replay_name + " ends before the closing screen, at level " +
                                   std::to_string(check.levels_played) + ", so it draws no code";
    if (code != nullptr) {
        if (!check.finished) {
            return refuse(unfinished);
        }
        if (claimed != check.score) {
            return refuse(quoted(*code) + " carries " + std::to_string(claimed) + ", but " + replay_name +
                          " scores " + std::to_string(check.score));
        }
        if (*code != check.code) {
            return refuse(quoted(*code) + " carries the score of " + replay_name + ", " +
                          std::to_string(check.score) + ", but other filler characters than the code it draws, " +
                          quoted(check.code));
        }
    }
    std::printf("levels played: %d\nscore: %d\n", static_cast<int>(check.levels_played),
                static_cast<int>(check.score));
    if (check.finished) {
        std::printf("code: %s\n", check.code.c_str());
    } else {
        std::printf("code: none: %s\n", unfinished.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    CommandLine line = read_command_line(argc, argv, 1, {{"--replay", "a file"}});
    const char *replay = line.value("--replay");
    if (line.request == Request::kRun && line.operands.empty() && replay == nullptr) {
        line.request = Request::kMistake;
        line.mistake = "no code given";
    }
    if (line.request != Request::kRun) {
        return answer_command_line(line, kProgram, kVerifierUsage);
    }
    const std::string *code = line.operands.empty() ? nullptr : &line.operands[0];
    return replay != nullptr ? check_replay_file(replay, code) : check_code(*code);
}
