// SPDX-License-Identifier: MIT
// report.cpp -- the report written from the entries' checked rows: each row
// read back, the rows grouped, written in the table's order, and the kept
// entries ranked by score.
#include "report/report.h"

#include "report/grouping.h"
#include "report/row.h"

#include <algorithm>

std::vector<std::string> check_entries_one_by_one(const std::vector<Entry> &entries,
                                                  const CompetitionDates &dates) {
    std::vector<std::string> checked;
    for (const Entry &entry : entries) {
        checked.push_back(row_text(checked_row(entry, dates)));
    }
    return checked;
}

bool competition_report(const std::vector<Entry> &entries, const std::vector<std::string> &checked,
                        const ReportOptions &options, std::string &report) {
    std::vector<Row> rows;
    bool all_checked = true;
    for (size_t i = 0; i < entries.size(); i++) {
        Row row;
        // The size is tested first because checked may be shorter than entries. An empty line
        // fails in read_row, so a row that never came back ends up here too.
        if (i >= checked.size() || !read_row(checked[i], entries[i], row)) {
            row = unchecked_row(entries[i],
                                entries[i].problem.empty()
                                    ? "the check of this entry stopped before it came to a verdict "
                                      "(a fault of this twinflip-code's, worth reporting with the file)"
                                    : entries[i].problem);
        }
        // Also turns false for a row that was read back whole but whose own verdict is
        // kCannotCheck.
        all_checked = all_checked && row.verdict != Verdict::kCannotCheck;
        rows.push_back(row);
    }
    // Has to run before any row is written, because row_text prints the group and same_as columns.
    group_rows(rows, options.one_seed);
    note_entrants(rows);

    report = report_header() + "\n";
    for (const Row &row : rows) {
        report += row_text(row) + "\n";
    }

    // The kept entries by score; equal scores share a rank, in the table's order.
    std::vector<const Row *> kept;
    // These pointers lead into rows, which must not grow or be reordered from here on.
    for (const Row &row : rows) {
        if (row.verdict == Verdict::kKept) {
            kept.push_back(&row);
        }
    }
    // A stable sort, so that equal scores stay in the table's order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Row *a, const Row *b) { return a->score > b->score; });
    report += "\nrank\tentrant\tscore\tgroup\tsigns\n";
    for (size_t i = 0; i < kept.size(); i++) {
        // Walks back to the first entry with the same score and takes its place as the rank:
        // scores 90, 80, 80, 70 get ranks 1, 2, 2, 4.
        size_t rank = i;
        while (rank > 0 && kept[rank - 1]->score == kept[i]->score) {
            rank--;
        }
        report += std::to_string(rank + 1) + "\t" + field(kept[i]->entry->entrant) + "\t" +
                  std::to_string(kept[i]->score) + "\t" +
                  (kept[i]->group != 0 ? std::to_string(kept[i]->group) : "-") + "\t" +
                  std::to_string(kept[i]->signs.size()) + "\n";
    }
    return all_checked;
}
