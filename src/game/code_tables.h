// SPDX-License-Identifier: MIT
// code_tables.h -- the layout and character tables of the competition code.
// Shared by the game, which writes codes, and twinflip-code, which reads them
// back: change nothing here without changing both, or every earlier code dies.
#pragma once

constexpr int kCodeLength = 12;
constexpr int kScoreDigits = 6;  // units up to hundred-thousands

// What one position of the code carries: a decimal digit of the score (which
// digit: 0 for units, 1 for tens, ...) or a random filler from one of the
// filler tables.
struct CodePosition {
    bool carries_digit;
    int table;  // the digit's place, or the filler table's number
};

// The tables are laid out to be read a position, a digit or a table at a time.
// clang-format off
constexpr CodePosition kCodeLayout[kCodeLength] = {
    {false, 0}, {true, 3},  {true, 0}, {false, 1}, {true, 5},  {false, 2},
    {true, 1},  {false, 0}, {true, 4}, {false, 3}, {true, 2},  {false, 4},
};

// Indexed by the digit's value; ten different characters each, so a character
// gives back exactly one digit.
constexpr char kDigitTables[kScoreDigits][11] = {
    "qX7mKe2PzA",  // units
    "8hRbW3tLnY",  // tens
    "Jd5sQv0GkU",  // hundreds
    "c9TfM1xHwE",  // thousands
    "Zp4iN6yBoS",  // ten-thousands
    "gV2uD8rCjF",  // hundred-thousands
};

// Filler: any entry, drawn at random. Table 0 serves two positions.
constexpr int kFillerTableCount = 5;
constexpr char kFillerTables[kFillerTableCount][11] = {
    "a3Ka9wQ3mT",
    "Lr7Xe5Lb0Y",
    "4nHd4GsUv1",
    "kP2cZ8oPjW",
    "iM6tRyf9Ex",
};
// clang-format on
