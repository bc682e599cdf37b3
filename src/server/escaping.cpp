// SPDX-License-Identifier: MIT
// escaping.cpp -- names checked as UTF-8, and text escaped for pages and spreadsheets.
#include "server/escaping.h"

#include <cstdint>

namespace {

// The next character of UTF-8 text from `at`, moving past it; false for
// bytes that are not UTF-8 (overlong forms and surrogates among them).
bool next_character(const std::string &text, size_t &at, uint32_t &character) {
    // Plain char may be signed; without the cast a byte such as 0xC3 could turn negative and upset
    // the comparisons and shifts below.
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    // The leading bits of the first byte give the length; 0 marks a byte that cannot begin a
    // character, such as a continuation byte.
    size_t length = first < 0x80           ? 1
                    : (first >> 5) == 0x6  ? 2
                    : (first >> 4) == 0xe  ? 3
                    : (first >> 3) == 0x1e ? 4
                                           : 0;
    if (length == 0 || at + length > text.size()) {
        return false;
    }
    // The mask keeps the first byte's payload: for 0xC3 0xA9 it leaves 3, and the loop makes (3 <<
    // 6) | 0x29 = 0xE9.
    character = length == 1 ? first : first & (0x7f >> length);
    for (size_t i = 1; i < length; i++) {
        if ((byte(at + i) & 0xc0) != 0x80) {
            return false;
        }
        character = (character << 6) | (byte(at + i) & 0x3f);
    }
    // The smallest value each length may carry, indexed by length: 0xC0 0xAF decodes to 0x2F,
    // below 0x80, and is refused as overlong.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    at += length;
    return character >= least[length] && character <= 0x10ffff && (character < 0xd800 || character > 0xdfff);
}

}  // namespace

std::string name_problem(const std::string &name) {
    if (name.empty()) {
        return "the name is empty";
    }
    size_t characters = 0;
    // No step in the loop header: next_character moves `at` on by the character's whole length.
    for (size_t at = 0; at < name.size();) {
        uint32_t character = 0;
        if (!next_character(name, at, character)) {
            return "the name is not UTF-8 text";
        }
        if (character < 0x20 || (character >= 0x7f && character < 0xa0)) {
            return "the name holds a control character";
        }
        characters++;
    }
    // Characters are counted, not bytes: 40 two-byte letters fill 80 bytes and still pass.
    if (characters > kLongestName) {
        return "the name is longer than " + std::to_string(kLongestName) + " characters";
    }
    return "";
}

std::string html_escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}
