// twinflip_code.cpp -- reads a competition code from twinflip's closing screen
// back into the final score it carries, so organisers can check a claimed score.
//
//   twinflip-code CODE   prints the score and exits 0; a code the game cannot
//                        have written is refused on standard error with status 2.
#include "command_line.h"
#include "game/competition_code.h"

#include <cstdio>

int main(int argc, char **argv) {
    CommandLine line = read_command_line(argc, argv, 1);
    if (line.request == Request::kRun && line.operands.empty()) {
        line.request = Request::kMistake;
        line.mistake = "no code given";
    }
    if (line.request != Request::kRun) {
        return answer_command_line(line, "twinflip-code", kVerifierUsage);
    }

    // The code is quoted in every message, so that a space pasted with it shows.
    const std::string &code = line.operands[0];
    const DecodedCode decoded = decode_competition_code(code);
    if (!decoded.valid) {
        std::fprintf(stderr, "twinflip-code: '%s' is not a code the game wrote: %s\n", code.c_str(),
                     decoded.reason.c_str());
        return kUsageStatus;
    }
    std::printf("%d\n", static_cast<int>(decoded.score));
    return 0;
}
