// SPDX-License-Identifier: MIT
// table.cpp -- a table of entries read line by line; a row that cannot be an
// entry is kept with its problem, so the report still names it.
#include "report/table.h"

#include "text/text.h"

// Splits the whole text into lines, settles the header before looking at a row, then turns each
// non-empty line after it into an Entry. A faulty row is still added, with its first fault in its
// own `problem`; only a wrong header or a table without rows fails the call. The caller's vector
// is emptied first, and the `problem` parameter is written only on failure.
bool read_entries(const std::string &text, const std::string &table_folder, std::vector<Entry> &entries,
                  std::string &problem) {
    entries.clear();
    // A spreadsheet on Windows saves its table with a byte-order mark.
    const std::string bom = "\xEF\xBB\xBF";
    std::vector<std::string> lines =
        split_at(text.compare(0, bom.size(), bom) == 0 ? text.substr(3) : text, '\n');
    // The split is on '\n' alone, so a Windows line still ends in '\r', which would make the
    // header differ and stick to the replay path.
    for (std::string &line : lines) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
    }
    if (lines[0] != kEntriesHeader) {
        problem =
            "the table's first line is not its header, 'entrant', 'code' and 'replay' between tabs: "
            "an entry there would be lost, so nothing was checked";
        return false;
    }
    for (size_t i = 1; i < lines.size(); i++) {
        const std::string &line = lines[i];
        if (line.empty()) {
            continue;
        }
        Entry entry;
        entry.line = static_cast<int>(i) + 1;
        const std::string at_line = "line " + std::to_string(entry.line) + " of the table";
        const std::vector<std::string> fields = split_at(line, '\t');
        entry.entrant = fields[0];
        if (fields.size() != 3) {
            entry.problem = at_line + " has " + std::to_string(fields.size()) +
                            " fields, not the three an entry has (entrant, code, replay) between tabs";
        } else {
            entry.code = fields[1];
            entry.replay_path = fields[2];
            // rfind from position 0 can match only at the start: with folder "/data", "a.replay"
            // becomes "/data/a.replay", while "/a.replay" stays.
            const bool from_the_folder = !table_folder.empty() && entry.replay_path.rfind('/', 0) != 0;
            entry.replay_file = from_the_folder ? table_folder + "/" + entry.replay_path : entry.replay_path;
            if (entry.entrant.empty()) {
                entry.problem = at_line + " gives no entrant's name";
            } else if (entry.code.empty()) {
                entry.problem = at_line + " gives no code";
            } else if (entry.replay_path.empty()) {
                entry.problem = at_line + " names no replay";
            }
        }
        entries.push_back(entry);
    }
    if (entries.empty()) {
        problem = "the table holds its header and no entry";
        return false;
    }
    return true;
}
