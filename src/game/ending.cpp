// SPDX-License-Identifier: MIT
// ending.cpp -- the end of a game: a twelve-character competition code that
// carries the final score.
#include "game/ending.h"

#include "game/competition_code.h"
#include "game/level.h"

#include <cstdlib>

namespace {

// The last code made, for the closing screen to show and a replay to report.
char last_code[kCodeLength + 1];

}  // namespace

void reset_ending() { last_code[0] = '\0'; }

void code() {
    // Every filler position takes a draw of its own, also the two sharing a table.
    FillerDraws draws;
    for (int &draw : draws) {
        draw = std::rand() % 10;
    }
    const std::string text = encode_competition_code(score, draws);
    text.copy(last_code, kCodeLength);
}

const char *drawn_code() { return last_code; }
