// SPDX-License-Identifier: MIT
// competition_code.h -- turning a final score into the twelve characters of
// the closing screen and back. Pure text arithmetic: the game writes codes
// with it, twinflip-code and the tests read them.
#pragma once

#include "game/code_tables.h"

#include <array>
#include <cstdint>
#include <string>

// No game can score more: the fixed points of all 150 levels (217,500) and
// the meter at its fullest (68,640): each of the 360 moves takes a frame of
// its own, so every move costs the meter at least one step of its 460. A
// code that reads higher was not written by the game.
constexpr int32_t kHighestScore = 286140;

// One random draw, 0 to 9, for each filler position from left to right.
using FillerDraws = std::array<int, kCodeLength - kScoreDigits>;

// The code for a score from 0 to 999,999 (only its six lowest digits are
// carried), with each filler position showing the entry its draw picks.
std::string encode_competition_code(int32_t score, const FillerDraws &draws);

// What a text reads as: the score it carries, or why the game cannot have
// written it (an English phrase, without the text itself).
struct DecodedCode {
    bool valid;
    int32_t score;       // the score carried, when valid
    std::string reason;  // why not, when not valid
};

DecodedCode decode_competition_code(const std::string &text);
