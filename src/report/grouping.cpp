// SPDX-License-Identifier: MIT
// grouping.cpp -- copies of one game found by its fingerprint, and the
// entries related by a seed or a code named, in work that grows with the
// entries, not with the square of a large group's size.
#include "report/grouping.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

// The lines of the table as "line 7" or "lines 2, 5 and 9", the first few of
// them, and how many more.
std::string lines_named(const std::vector<int> &lines) {
    constexpr size_t kNamed = 5;
    const size_t named = std::min(lines.size(), kNamed);
    std::string text = named == 1 ? "line " : "lines ";
    for (size_t i = 0; i < named; i++) {
        text += (i == 0                                    ? ""
                 : i + 1 == named && lines.size() == named ? " and "
                                                           : ", ") +
                std::to_string(lines[i]);
    }
    if (lines.size() > named) {
        text += " and " + std::to_string(lines.size() - named) + " more";
    }
    return text;
}

}  // namespace

// Entries that are one game, one fingerprint, form a group, whatever their
// verdicts: that is all a group means. A seed or a code shared with other
// kept entries is named beside, as a relation that joins no groups.
void group_rows(std::vector<Row> &rows, bool one_seed) {
    std::map<std::string, std::vector<int>> alike;  // "kind\tvalue" -> indices, in the table's order
    for (size_t i = 0; i < rows.size(); i++) {
        const Row &row = rows[i];
        const int index = static_cast<int>(i);
        if (row.played) {
            alike["game\t" + row.fingerprint].push_back(index);
        }
        if (row.verdict == Verdict::kKept) {
            if (!one_seed) {
                alike["seed\t" + std::to_string(row.seed)].push_back(index);
            }
            alike["code\t" + row.entry->code].push_back(index);
        }
    }
    int groups = 0;
    std::map<std::string, int> numbers;  // a fingerprint -> its group's number
    for (Row &row : rows) {
        if (!row.played) {
            continue;
        }
        const std::string &fingerprint = row.fingerprint;
        if (alike["game\t" + fingerprint].size() > 1) {
            if (numbers.count(fingerprint) == 0) {
                numbers[fingerprint] = ++groups;
            }
            row.group = numbers[fingerprint];
        }
    }
    for (size_t i = 0; i < rows.size(); i++) {
        Row &row = rows[i];
        if (!row.played) {
            continue;
        }
        const struct {
            const char *kind;
            std::string value;
        } relations[] = {
            {"game", row.fingerprint}, {"seed", std::to_string(row.seed)}, {"code", row.entry->code}};
        for (const auto &relation : relations) {
            const auto found = alike.find(std::string(relation.kind) + "\t" + relation.value);
            if (found == alike.end() || std::find(found->second.begin(), found->second.end(),
                                                  static_cast<int>(i)) == found->second.end()) {
                continue;
            }
            // The others; for a seed or a code, those that are not this game.
            std::vector<int> lines;
            for (int other : found->second) {
                const Row &them = rows[static_cast<size_t>(other)];
                const bool same_game = them.fingerprint == row.fingerprint;
                if (static_cast<size_t>(other) != i && (relation.kind == std::string("game") || !same_game)) {
                    lines.push_back(them.entry->line);
                }
            }
            if (!lines.empty()) {
                row.same_as += (row.same_as.empty() ? "the same " : "; the same ") +
                               std::string(relation.kind) + " as " + lines_named(lines);
            }
        }
    }
}

// One entrant with several entries is something to look at in each of them.
void note_entrants(std::vector<Row> &rows) {
    std::map<std::string, std::vector<int>> lines;  // entrant -> lines
    for (const Row &row : rows) {
        if (!row.entry->entrant.empty()) {
            lines[row.entry->entrant].push_back(row.entry->line);
        }
    }
    for (Row &row : rows) {
        const auto found = lines.find(row.entry->entrant);
        if (found != lines.end() && found->second.size() > 1) {
            row.signs.push_back("the entrant sent " + std::to_string(found->second.size()) + " entries, on " +
                                lines_named(found->second));
        }
    }
}
