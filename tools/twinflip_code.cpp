// twinflip_code.cpp -- reads a competition code from twinflip's closing screen
// back into the final score it carries, so organisers can check a claimed score.
//
//   twinflip-code CODE   prints the score and exits 0; a code the game cannot
//                        have written is refused on standard error with status 2.
#include "game/code_tables.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kRefused = 2;

int refuse(const char *code, const char *why) {
    std::fprintf(stderr, "twinflip-code: %s is not a competition code: %s\n", code, why);
    return kRefused;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: twinflip-code CODE\n"
                     "Prints the final score that a twelve-character competition code from\n"
                     "twinflip's closing screen carries. Upper and lower case differ.\n");
        return kRefused;
    }
    const char *code = argv[1];
    if (std::strlen(code) != kCodeLength) {
        return refuse(code, "it must be exactly twelve characters long");
    }

    long score = 0;
    for (int position = 0; position < kCodeLength; position++) {
        const CodePosition slot = kCodeLayout[position];
        const char *table = slot.carries_digit ? kDigitTables[slot.table] : kFillerTables[slot.table];
        const char *found = code[position] != '\0' ? std::strchr(table, code[position]) : nullptr;
        if (found == nullptr) {
            char why[64];
            std::snprintf(why, sizeof why, "character %d ('%c') cannot stand there", position + 1,
                          code[position]);
            return refuse(code, why);
        }
        if (slot.carries_digit) {
            long place_value = 1;
            for (int i = 0; i < slot.table; i++) {
                place_value *= 10;
            }
            score += (found - table) * place_value;
        }
    }
    std::printf("%ld\n", score);
    return 0;
}
