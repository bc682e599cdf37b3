// SPDX-License-Identifier: MIT
// An entry's row of the report, as a checking process hands it back: the
// very line the report writes, read back to the same line, and nothing else
// taken for it; the report made from rows that did not all come back.
#include "report/row.h"

#include "report/report.h"
#include "support/program.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kReplays = TWINFLIP_TEST_SOURCE_DIR "/replays/";

// The kept report's table of entries, read as twinflip-code reads it.
std::vector<Entry> kept_entries() {
    std::vector<Entry> entries;
    std::string problem;
    EXPECT_TRUE(read_entries(file_text(kReplays + "entries.tsv"), kReplays, entries, problem)) << problem;
    return entries;
}

// Every row of the kept report, grouped and ranked as it is, reads back as
// its entry's and writes the same bytes: the rows between processes are the
// report's own.
TEST(ReportRow, EveryRowOfTheKeptReportReadsBackToTheSameLine) {
    const std::vector<Entry> entries = kept_entries();
    const std::vector<std::string> lines = lines_of(file_text(kReplays + "entries.report"));
    ASSERT_GT(lines.size(), entries.size());
    EXPECT_EQ(lines[0], report_header());
    for (size_t i = 0; i < entries.size(); i++) {
        Row row;
        ASSERT_TRUE(read_row(lines[i + 1], entries[i], row)) << lines[i + 1];
        EXPECT_EQ(row_text(row), lines[i + 1]);
        EXPECT_EQ(row.entry, &entries[i]);
    }
    Row row;
    ASSERT_TRUE(read_row(lines[3], entries[2], row));
    EXPECT_EQ(row.verdict, Verdict::kKept);
    EXPECT_EQ(row.score, 285152);
    EXPECT_EQ(row.seed, 1765733310u);
    EXPECT_EQ(row.signs.size(), 5u);  // as the ranking counts them
}

// A row holding what a spreadsheet or a line end would trip on comes back as
// the same line, its signs as many as they were.
TEST(ReportRow, CellsMadeInertReadBackAsWritten) {
    Entry entry;
    entry.line = 7;
    entry.entrant = "=HYPERLINK(\"x\")";
    entry.code = "-V";
    entry.replay_path = "a\tb.replay";
    for (const bool played : {false, true}) {
        Row row = unchecked_row(entry, "\"quoted\x01 reason\r");
        row.played = played;
        row.seed = 4294967295u;
        row.fingerprint = "00ff00ff00ff00ff";
        row.signs = {"-first", "second, with a comma"};
        row.group = 3;
        row.same_as = "the same game as line 9";
        const std::string text = row_text(row);
        Row read;
        ASSERT_TRUE(read_row(text, entry, read)) << text;
        EXPECT_EQ(row_text(read), text);
        EXPECT_EQ(read.signs.size(), 2u);
        EXPECT_EQ(read.group, 3);
        EXPECT_EQ(read.played, played);
    }
}

// What is not this entry's whole row is not taken for it: cut short, run
// on, another entry's, a cell no row holds.
TEST(ReportRow, AnythingButTheEntrysWholeRowIsRefused) {
    Entry entry, other;
    entry.line = 2;
    other.line = 3;
    entry.entrant = other.entrant = "ann";
    entry.code = other.code = "9EmX2GYaBP0E";
    const std::string text = row_text(unchecked_row(entry, "a reason"));
    std::string wrong_verdict = text;
    wrong_verdict.replace(wrong_verdict.find("cannot check"), 12, "cannot be checked");
    std::string leading_zero = text;
    leading_zero.replace(leading_zero.find("\t-\t"), 3, "\t07\t");
    const struct {
        const char *name;
        std::string text;
        const Entry *entry;
    } cases[] = {
        {"empty", "", &entry},
        {"cut_short", text.substr(0, text.size() - 3), &entry},
        {"a_cell_more", text + "\t-", &entry},
        {"another_entrys", text, &other},
        {"a_verdict_no_report_writes", wrong_verdict, &entry},
        {"a_score_no_row_writes", leading_zero, &entry},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Row row;
        row.reason = "untouched";
        EXPECT_FALSE(read_row(c.text, *c.entry, row));
        EXPECT_EQ(row.reason, "untouched");
    }
    Row row;
    EXPECT_TRUE(read_row(text, entry, row));
}

// Rows that never came back whole are entries that could not be checked,
// each named; the others are reported as they came.
TEST(ReportRow, AReportOfRowsThatDidNotAllComeBackNamesTheStoppedChecks) {
    std::vector<Entry> entries(3);
    for (size_t i = 0; i < entries.size(); i++) {
        entries[i].line = static_cast<int>(i) + 2;
        entries[i].entrant = "entrant " + std::to_string(i);
        entries[i].code = "9EmX2GYaBP0E";
        entries[i].replay_path = std::to_string(i) + ".replay";
    }
    entries[2].problem = "line 4 of the table gives no code";
    Row refused = unchecked_row(entries[0], "the replay is not a twinflip replay");
    refused.verdict = Verdict::kRefused;
    const std::string whole = row_text(refused);
    std::string report;
    EXPECT_FALSE(competition_report(entries, {whole, whole.substr(0, 20), ""}, ReportOptions{}, report));
    const std::vector<std::string> lines = lines_of(report);
    ASSERT_GE(lines.size(), 4u) << report;
    EXPECT_EQ(lines[1], whole);
    EXPECT_NE(lines[2].find("\tcannot check\tthe check of this entry stopped before it came to a verdict"),
              std::string::npos)
        << lines[2];
    EXPECT_NE(lines[3].find("\tcannot check\tline 4 of the table gives no code\t"), std::string::npos)
        << lines[3];
    const std::vector<std::string> all_back = {whole, row_text(unchecked_row(entries[1], "x")),
                                               row_text(unchecked_row(entries[2], entries[2].problem))};
    std::string again;
    competition_report(entries, all_back, ReportOptions{}, again);
    EXPECT_EQ(lines_of(again)[3], lines[3]);
}

}  // namespace
