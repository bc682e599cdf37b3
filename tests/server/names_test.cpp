// SPDX-License-Identifier: MIT
// Entrants' names: each kept in one form, refused when it hides characters,
// turns the text around or mixes scripts to pass for another, and names that
// look alike known by their one key, each lookalike seen on the board so far
// among them.
#include "server/names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs checked_name over a table in which kept decides the outcome a row expects. An accepted name
// must come back in exactly that form with no reason, and a refused one must come back empty with
// a reason containing the given fragment.
TEST(Names, AreKeptInOneFormOrRefusedWithTheReason) {
    const struct {
        // Labels the row in failure output only; it is not the name under test.
        const char *name;
        // Passed as a C string, so a name with a NUL byte inside can't be written as a row here:
        // it would end at that byte.
        const char *given;
        const char *kept;    // nullptr when refused
        const char *reason;  // what the refusal says, in part
    } cases[] = {
        {"plain", "Ada", "Ada", ""},
        {"a_tab_is_no_space", "Ada\tLovelace", nullptr, "a control character (U+0009)"},
        {"spaces_trimmed_and_single", "  Ada   Lovelace ", "Ada Lovelace", ""},
        {"a_space_after", "Dan ", "Dan", ""},
        {"a_no_break_space_a_plain_one", "Ada\u00A0Lovelace", "Ada Lovelace", ""},
        {"composed", "Zoe\u0308", "Zo\u00EB", ""},
        {"another_script", "\u0418\u0432\u0430\u043D", "\u0418\u0432\u0430\u043D", ""},
        {"latin_beside_han", "Ada \u674E", "Ada \u674E", ""},
        {"markup_is_text_here", "<b>Ada</b>", "<b>Ada</b>", ""},
        {"empty", "", nullptr, "the name is empty"},
        {"only_spaces", "   ", nullptr, "nothing to see in it"},
        {"only_invisible", "\u200B\u200C\u2060", nullptr, "nothing to see in it"},
        {"only_hangul_fillers", "\u3164\u3164", nullptr, "nothing to see in it"},
        {"zero_width_space_inside", "Da\u200Bn", nullptr, "U+200B, an invisible character"},
        {"zero_width_joiner_after", "Dan\u200D", nullptr, "U+200D, an invisible character"},
        {"right_to_left_override", "\u202Enad", nullptr, "U+202E, a character that turns the direction"},
        {"isolate_around", "Ada \u2067x\u2069", nullptr, "U+2067, a character that turns the direction"},
        {"right_to_left_mark", "Ada\u200F", nullptr, "U+200F, a character that turns the direction"},
        {"line_break", "Ada\u2028", nullptr, "a line break (U+2028)"},
        {"new_line", "Ada\nBram", nullptr, "a control character (U+000A)"},
        {"private_use", "Ada\uE000", nullptr, "U+E000, a character with no agreed look"},
        {"a_mark_first", "\u0301Ada", nullptr, "begins with U+0301, a mark"},
        {"cyrillic_a_in_latin", "\u0410da", nullptr, "mixes letters of Cyrillic and Latin"},
        {"greek_o_in_latin", "B\u03BFb", nullptr, "mixes letters of Latin and Greek"},
        {"two_digit_systems", "Ada 1\u0662", nullptr, "mixes digits of different systems"},
        {"not_utf8", "Ada\xff", nullptr, "not UTF-8 text"},
        {"a_lone_surrogate_in_utf8", "Ada\xED\xA0\x80", nullptr, "not UTF-8 text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const NameCheck check = checked_name(c.given);
        // The reason is streamed so that a row wrongly refused shows why. EXPECT, unlike ASSERT,
        // lets the remaining rows run after a failure.
        EXPECT_EQ(check.accepted, c.kept != nullptr) << check.reason;
        if (c.kept != nullptr) {
            // Compares contents exactly, so canonically equal text isn't enough: "Zoe" followed by
            // U+0308 has to come back with the single character U+00EB, not the pair.
            EXPECT_EQ(check.name, c.kept);
            EXPECT_EQ(check.reason, "");
        } else {
            // An empty fragment is found at position 0 of any string, so a refused row needs a
            // non-empty reason here to check anything.
            EXPECT_NE(check.reason.find(c.reason), std::string::npos) << check.reason;
            EXPECT_EQ(check.name, "");
        }
    }
}

// Two names with one key are too alike for two entrants; names with keys
// apart are two people's.
TEST(Names, ThatLookAlikeShareTheirKey) {
    const struct {
        const char *name;
        const char *one, *other;
        // The false rows stop an overly coarse key from passing: one that ignored letter order
        // would join "Dan" and "naD", and one that merged doubled letters and dropped endings
        // could join "Ann" and "Anna".
        bool alike;
    } cases[] = {
        {"a_cyrillic_capital_a", "\u0410da", "Ada", true},
        {"a_cyrillic_small_a", "Ad\u0430", "Ada", true},
        {"a_space_after", "Dan ", "Dan", true},
        {"spaces_between", "Ada  Lovelace", "Ada Lovelace", true},
        {"a_zero_width_space_inside", "Da\u200Bn", "Dan", true},
        {"a_right_to_left_override_before", "\u202EDan", "Dan", true},
        {"only_invisible_and_only_spaces", "\u200B\u200B", "  ", true},
        {"capitals", "DAN", "dan", true},
        {"decomposed", "Zoe\u0308", "Zo\u00EB", true},
        {"full_width", "\uFF24\uFF41\uFF4E", "Dan", true},
        {"r_n_for_m", "Sarn", "Sam", true},
        {"one_for_l", "A1", "Al", true},
        {"a_greek_omicron", "B\u03BFb", "Bob", true},
        {"another_name", "Bram Hand", "Bram Panel", false},
        {"a_letter_apart", "Ada", "Ida", false},
        {"another_order", "Dan", "naD", false},
        {"a_letter_more", "Ann", "Anna", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lookalike_key(c.one) == lookalike_key(c.other), c.alike)
            << lookalike_key(c.one) << " / " << lookalike_key(c.other);
    }
    // A normalised name's key is its given form's.
    for (const char *given : {"  Ada   Lovelace ", "Zoe\u0308", "Dan "}) {
        // The names listed must be ones checked_name accepts, since a refused one gives an empty
        // name and the key of that would be compared instead.
        EXPECT_EQ(lookalike_key(checked_name(given).name), lookalike_key(given)) << given;
    }
    // The rows above only compare keys with each other, so an empty key shared by "Ada" and its
    // lookalikes could still pass them; this rules that out.
    EXPECT_FALSE(lookalike_key("Ada").empty());
}

}  // namespace
