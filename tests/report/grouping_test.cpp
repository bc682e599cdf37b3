// SPDX-License-Identifier: MIT
// A competition's checked entries grouped, on rows made by hand: which rows
// form a group and its number, and every relation named beside them.
#include "report/grouping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One checked entry and what grouping must make of it, with and without one
// seed for everyone. The fingerprints sort against the table's order, so a
// group numbered by anything but its first line shows.
struct Grouped {
    int line;
    const char *code;
    Verdict verdict;
    const char *fingerprint;  // "" for a replay never played
    uint32_t seed;
    int group;
    const char *same_as;
    const char *same_as_one_seed;
};

constexpr Verdict kKept = Verdict::kKept, kRefused = Verdict::kRefused, kNotChecked = Verdict::kCannotCheck;

// clang-format off
const Grouped kTable[] = {
    // two kept copies of one game: a group, related only as one game
    {2, "C1", kKept, "f1", 100, 1, "the same game as line 4", "the same game as line 4"},
    // a game sent twice, once refused: group 2, and a seed shared with another game kept
    {3, "C2", kKept, "a0", 200, 2, "the same game as line 6; the same seed as line 5", "the same game as line 6"},
    {4, "C1", kKept, "f1", 100, 1, "the same game as line 2", "the same game as line 2"},
    // alone, related by its seed to one game and by its code to another
    {5, "C3", kKept, "b0", 200, 0, "the same seed as line 3; the same code as line 9", "the same code as line 9"},
    // the refused copy: one game with line 3, and nothing through its seed or code
    {6, "C2", kRefused, "a0", 200, 2, "the same game as line 3", "the same game as line 3"},
    // two replays never played share no game, and their code relates nothing
    {7, "C4", kNotChecked, "", 0, 0, "", ""},
    {8, "C4", kNotChecked, "", 0, 0, "", ""},
    {9, "C3", kKept, "c0", 300, 0, "the same code as line 5", "the same code as line 5"},
    // refused, on the seed of the first group: relates to none of it
    {10, "C5", kRefused, "d0", 100, 0, "", ""},
};
// clang-format on

TEST(Grouping, GroupsOneGameAndNamesSeedsAndCodesOnlyBetweenKeptEntries) {
    std::vector<Entry> entries;
    for (const Grouped &g : kTable) {
        Entry entry;
        entry.line = g.line;
        entry.entrant = "entrant " + std::to_string(g.line);
        entry.code = g.code;
        entries.push_back(entry);
    }
    for (const bool one_seed : {false, true}) {
        SCOPED_TRACE(one_seed ? "one seed" : "seeds of their own");
        std::vector<Row> rows;
        for (size_t i = 0; i < entries.size(); i++) {
            Row row;
            row.entry = &entries[i];
            row.verdict = kTable[i].verdict;
            row.played = kTable[i].fingerprint[0] != '\0';
            row.fingerprint = kTable[i].fingerprint;
            row.seed = kTable[i].seed;
            rows.push_back(row);
        }
        group_rows(rows, one_seed);
        for (size_t i = 0; i < rows.size(); i++) {
            SCOPED_TRACE("line " + std::to_string(kTable[i].line));
            EXPECT_EQ(rows[i].group, kTable[i].group);
            EXPECT_EQ(rows[i].same_as, one_seed ? kTable[i].same_as_one_seed : kTable[i].same_as);
        }
    }
}

// A large group names its first five lines and counts the rest; an entrant
// who sent several entries gets a sign on each, one without a name none.
TEST(Grouping, NamesTheFirstFiveLinesAndEveryEntrantsOtherEntries) {
    std::vector<Entry> entries(8);
    std::vector<Row> rows(entries.size());
    for (size_t i = 0; i < entries.size(); i++) {
        entries[i].line = static_cast<int>(i) + 2;
        entries[i].entrant = i % 3 == 0 ? "ann" : i == 1 || i == 2 ? "" : "bob " + std::to_string(i);
        entries[i].code = "C";
        rows[i].entry = &entries[i];
        rows[i].verdict = Verdict::kKept;
        rows[i].played = true;
        rows[i].fingerprint = "f";
        rows[i].seed = 7;
    }
    group_rows(rows, false);
    note_entrants(rows);
    EXPECT_EQ(rows[0].same_as, "the same game as lines 3, 4, 5, 6, 7 and 2 more");
    EXPECT_EQ(rows[7].same_as, "the same game as lines 2, 3, 4, 5, 6 and 2 more");
    for (const size_t i : {0, 3, 6}) {
        EXPECT_EQ(rows[i].signs, std::vector<std::string>{"the entrant sent 3 entries, on lines 2, 5 and 8"});
    }
    for (const size_t i : {1, 2, 4, 5, 7}) {
        EXPECT_TRUE(rows[i].signs.empty()) << i;
    }
}

}  // namespace
