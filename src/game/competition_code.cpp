// SPDX-License-Identifier: MIT
// competition_code.cpp -- the digit arithmetic of the competition code, in
// one place for the game that writes codes and the tool that reads them.
#include "game/competition_code.h"

#include <cctype>
#include <cstring>

namespace {

// The value of a digit at the given place: 1 for units, 10 for tens, ...
int32_t place_value(int place) {
    int32_t value = 1;
    for (int i = 0; i < place; i++) {
        value *= 10;
    }
    return value;
}

const char *table_of(const CodePosition &slot) {
    return slot.carries_digit ? kDigitTables[slot.table] : kFillerTables[slot.table];
}

}  // namespace

std::string encode_competition_code(int32_t score, const FillerDraws &draws) {
    std::string text(kCodeLength, ' ');
    int filler = 0;
    for (int position = 0; position < kCodeLength; position++) {
        const CodePosition slot = kCodeLayout[position];
        const int entry = slot.carries_digit ? score / place_value(slot.table) % 10 : draws[filler++];
        text[position] = table_of(slot)[entry];
    }
    return text;
}

DecodedCode decode_competition_code(const std::string &text) {
    if (text.size() != static_cast<size_t>(kCodeLength)) {
        return {false, 0,
                "it has " + std::to_string(text.size()) + " characters, and a code has exactly " +
                    std::to_string(kCodeLength)};
    }
    int32_t score = 0;
    for (int position = 0; position < kCodeLength; position++) {
        const CodePosition slot = kCodeLayout[position];
        const char *table = table_of(slot);
        // strchr would find the table's terminating NUL.
        const char *found = text[position] != '\0' ? std::strchr(table, text[position]) : nullptr;
        if (found == nullptr) {
            const bool letter = std::isalpha(static_cast<unsigned char>(text[position])) != 0;
            return {false, 0,
                    "character " + std::to_string(position + 1) + " ('" + text[position] +
                        "') cannot stand there" + (letter ? " (upper and lower case differ)" : "")};
        }
        if (slot.carries_digit) {
            score += static_cast<int32_t>(found - table) * place_value(slot.table);
        }
    }
    if (score > kHighestScore) {
        return {false, score,
                "it reads " + std::to_string(score) + ", more than the " + std::to_string(kHighestScore) +
                    " that a game can score at most"};
    }
    return {true, score, ""};
}
