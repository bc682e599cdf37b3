// SPDX-License-Identifier: MIT
// entries.cpp -- an entry's code checked against its replay, the warning
// signs read from the game, and the competition's one report.
#include "game/entries.h"

#include "board/geometry.h"
#include "game/competition_code.h"
#include "game/replay_report.h"
#include "game/text.h"
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string quoted(const std::string &text) { return "'" + text + "'"; }

}  // namespace

std::string code_problem(const std::string &code, const std::string &code_name) {
    if (!code.empty() && code[0] == '-') {
        return code_name + " begins with '-', as no code does: an option where the code goes?";
    }
    const DecodedCode decoded = decode_competition_code(code);
    if (decoded.valid) {
        return "";
    }
    // A code copied with the space beside it is the commonest slip of all.
    const size_t first = code.find_first_not_of(" \t");
    const size_t last = code.find_last_not_of(" \t");
    if (first != std::string::npos && (first > 0 || last + 1 < code.size()) &&
        decode_competition_code(code.substr(first, last + 1 - first)).valid) {
        const char *where = first > 0 && last + 1 < code.size() ? "before and after it"
                            : first > 0                         ? "before it"
                                                                : "after it";
        return code_name + " has a space " + where + ": without it, it is a code the game can write";
    }
    return code_name + " is not a code the game wrote: " + decoded.reason;
}

Claim check_claim(const std::string &path, const std::string *code, const std::string &replay_name,
                  const std::string &code_name) {
    Claim claim;
    std::string refused_code;
    int32_t claimed = 0;
    if (code != nullptr) {
        refused_code = code_problem(*code, code_name);
        claimed = decode_competition_code(*code).score;
    }

    std::string problem;
    const ReplayFile read = read_replay_file(path.c_str(), claim.replay, problem, &claim.damage);
    if (read == ReplayFile::kRead) {
        claim.played = check_replay(claim.replay, claim.check);
    }
    // The code first: one no game can have written is refused whatever the file.
    if (!refused_code.empty()) {
        claim.verdict = Verdict::kRefused;
        claim.code_refused = true;
        claim.reason = refused_code;
        return claim;
    }
    claim.verdict = Verdict::kRefused;
    switch (read) {
        case ReplayFile::kUnreadable:
        case ReplayFile::kTooNew:
            claim.verdict = Verdict::kCannotCheck;
            claim.reason = replay_name + " " + problem;
            return claim;
        case ReplayFile::kNotAReplay: claim.reason = replay_name + " " + problem; return claim;
        case ReplayFile::kRead: break;
    }
    const ReplayCheck &check = claim.check;
    if (!claim.played) {
        claim.verdict = Verdict::kCannotCheck;
        claim.reason = "cannot start the game's library to play " + replay_name;
    } else if (!check.kept_pace) {
        claim.reason = replay_name + " does not fit the game: " + parting_reason(claim.replay, check);
    } else if (!check.finished) {
        claim.reason = replay_name + " ends before the closing screen, so it draws no code: " +
                       unfinished_reason(claim.replay, check);
    } else if (code != nullptr && claimed != check.score) {
        claim.reason = code_name + " carries " + std::to_string(claimed) + ", but " + replay_name +
                       " scores " + std::to_string(check.score) + failed_levels(claim.replay, check);
    } else if (code != nullptr && *code != check.code) {
        claim.reason = code_name + " carries the score of " + replay_name + ", " +
                       std::to_string(check.score) +
                       ", but other filler characters than the code it draws, " + quoted(check.code);
    } else {
        claim.verdict = Verdict::kKept;
    }
    return claim;
}

bool read_utc_date(const std::string &text, bool end_of_day, std::time_t &when) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char rest = 0;
    const bool date_only = text.size() == 10 && has_shape(text, "0000-00-00") &&
                           std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) == 3;
    const bool moment = text.size() == 20 && has_shape(text, "0000-00-00T00:00:00Z") &&
                        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%c", &year, &month, &day, &hour,
                                    &minute, &second, &rest) == 6;
    if ((!date_only && !moment) || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 ||
        second > 59) {
        return false;
    }
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    when = timegm(&parts);
    // The calendar rolls a day it has not (the 31st of April) into the next month.
    if (parts.tm_mday != day || parts.tm_mon != month - 1) {
        return false;
    }
    if (date_only && end_of_day) {
        when += 24 * 60 * 60 - 1;
    }
    return true;
}

namespace {

// The lower middle of the numbers: a look that happened, never half of two.
uint32_t median(std::vector<uint32_t> numbers) {
    if (numbers.empty()) {
        return 0;
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers[(numbers.size() - 1) / 2];
}

// A sign needs this many moves behind it before it says anything.
constexpr int kEnoughMoves = 10;

std::string share(int part, int whole) { return std::to_string(part) + " of " + std::to_string(whole); }

// The thinking growth needs this many levels of each kind behind it.
constexpr size_t kEnoughLevels = 5;

// How much longer the first move takes on the hard levels than on the easy
// ones, in hundredths: the median of the hard levels' looks from showing to
// their first move over the median of the easy ones'. A person plans a
// level's moves before the first; a program need not.
int thinking_growth(const ReplayCheck &check) {
    std::vector<uint32_t> easy;  // looks to the first move
    std::vector<uint32_t> hard;
    for (const PlayedLevel &level : check.levels) {
        if (level.moves_at.empty()) {
            continue;
        }
        const uint32_t first_move = level.moves_at.front() - level.shown_at;
        if (level.budget == 1 && level.size <= 5) {
            easy.push_back(first_move);
        } else if (level.budget >= 3 && level.size >= 6) {
            hard.push_back(first_move);
        }
    }
    if (easy.size() < kEnoughLevels || hard.size() < kEnoughLevels) {
        return 0;
    }
    return static_cast<int>(static_cast<uint64_t>(median(hard)) * 100 / std::max<uint32_t>(median(easy), 1));
}

// Hundredths as a number with two decimals: 153 as "1.53".
std::string hundredths(int number) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", number / 100, number % 100);
    return text;
}

}  // namespace

WarningSigns warning_signs(const Replay &replay, const ReplayCheck &check, const CompetitionDates &dates) {
    WarningSigns signs;
    std::vector<uint32_t> first_moves;
    std::vector<uint32_t> between;
    for (const PlayedLevel &level : check.levels) {
        if (level.moves_at.empty()) {
            continue;
        }
        first_moves.push_back(level.moves_at.front() - level.shown_at);
        for (size_t i = 1; i < level.moves_at.size(); i++) {
            between.push_back(level.moves_at[i] - level.moves_at[i - 1]);
        }
    }
    signs.levels_with_moves = static_cast<int>(first_moves.size());
    signs.gaps = static_cast<int>(between.size());
    if (!first_moves.empty()) {
        signs.first_move_least = *std::min_element(first_moves.begin(), first_moves.end());
        signs.first_move_median = median(first_moves);
    }
    if (!between.empty()) {
        signs.between_least = *std::min_element(between.begin(), between.end());
        signs.between_median = median(between);
    }

    signs.thinking_growth = thinking_growth(check);

    // Each move's pointer as the file places it, and how it got there.
    size_t next = 0;
    int32_t x = 0, y = 0;
    for (const TakenClick &click : check.clicks) {
        int placed = 0;
        while (next < replay.events.size() && replay.events[next].look <= click.look) {
            const ReplayEvent &event = replay.events[next++];
            if (event.kind == ReplayEvent::kPointer) {
                x = event.x;
                y = event.y;
                placed++;
            }
        }
        if (click.starts) {
            continue;
        }
        signs.presses++;
        const int32_t middle_x = cell_middle(click.column);
        const int32_t middle_y = cell_middle(click.row);
        signs.centred += x == middle_x && y == middle_y ? 1 : 0;
        signs.jumped += placed == 1 ? 1 : 0;
        signs.traveled += placed > 1 ? 1 : 0;
    }

    if (signs.levels_with_moves >= kEnoughMoves && signs.first_move_median <= kQuickFirstMove) {
        signs.shown.push_back("half the levels or more had their first move within " +
                              std::to_string(signs.first_move_median) + " looks (" +
                              std::to_string(signs.first_move_median * kFramePause) + " ms) of showing");
    }
    if (signs.gaps >= kEnoughMoves && signs.between_median <= 1) {
        signs.shown.push_back("half the moves or more came at the very next look after the one before");
    }
    if (signs.presses >= kEnoughMoves && signs.centred * 4 >= signs.presses) {
        signs.shown.push_back(share(signs.centred, signs.presses) +
                              " presses fell exactly on the middle pixel of their cell");
    }
    const int moved = signs.jumped + signs.traveled;
    if (moved >= kEnoughMoves && signs.traveled * 10 <= moved) {
        signs.shown.push_back("the pointer jumped straight to the cell for " + share(signs.jumped, moved) +
                              " presses it moved for, never passing through a place between");
    }
    if (signs.thinking_growth > 0 && signs.thinking_growth < kLeastThinkingGrowth) {
        signs.shown.push_back("the first move on the levels of 3 or 4 moves on large boards took " +
                              hundredths(signs.thinking_growth) +
                              " times as long as on the 1-move levels on small ones: the thinking did "
                              "not grow with the level's difficulty");
    }
    // The moments in the warnings are read by people, not spreadsheets.
    const char *readable = "%Y-%m-%d %H:%M:%S UTC";
    const std::time_t seed = static_cast<std::time_t>(replay.seed);
    const std::string moment = utc_text(seed, readable);
    if (dates.has_from && seed < dates.from) {
        signs.shown.push_back("the game began (" + moment + ") before the competition's first day");
    }
    if (dates.has_until && seed > dates.until) {
        signs.shown.push_back("the game began (" + moment + ") after the competition's last day");
    }
    if (seed > dates.now) {
        signs.shown.push_back("the game began (" + moment + ") after this report was made (" +
                              utc_text(dates.now, readable) + "): a start in the future");
    }
    return signs;
}

bool read_entries(const std::string &text, const std::string &table_folder, std::vector<Entry> &entries,
                  std::string &problem) {
    entries.clear();
    // A spreadsheet on Windows saves its table with a byte-order mark.
    const std::string bom = "\xEF\xBB\xBF";
    std::vector<std::string> lines =
        split_at(text.compare(0, bom.size(), bom) == 0 ? text.substr(3) : text, '\n');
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

const char *verdict_word(Verdict verdict) {
    switch (verdict) {
        case Verdict::kKept: return "kept";
        case Verdict::kRefused: return "refused";
        case Verdict::kCannotCheck: return "cannot check";
    }
    return "";
}

namespace {

// A text on one line of a record: nothing that ends a field or a row.
std::string flat(std::string text) {
    for (char &c : text) {
        c = static_cast<unsigned char>(c) < ' ' || c == '\x7f' ? '?' : c;
    }
    return text;
}

// A field as a spreadsheet reads it: on one line, never a formula (a text
// beginning with '=', '+', '-' or '@' begins with a "'" in front of it, as
// spreadsheet makers advise), never a quoted field that swallows the next
// ones ('"' first gets the same); "-" for nothing.
std::string field(const std::string &text) {
    if (text.empty()) {
        return "-";
    }
    const bool leading = std::string("=+-@\"").find(text[0]) != std::string::npos;
    return (leading ? "'" : "") + flat(text);
}

struct Row {
    const Entry *entry;
    Claim claim;
    WarningSigns signs;
    int group = 0;  // 0: alone
    std::string same_as;
};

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

// Entries that are one game, one fingerprint, form a group, whatever their
// verdicts: that is all a group means. A seed or a code shared with other
// kept entries is named beside, as a relation that joins no groups, and
// never through an entry refused or not checked, which anyone can send.
// With one seed for the whole competition, sharing it means nothing. The
// work grows with the entries, not with the square of a large group's size.
void group_rows(std::vector<Row> &rows, const ReportOptions &options) {
    std::map<std::string, std::vector<int>> alike;  // "kind\tvalue" -> indices, in the table's order
    for (size_t i = 0; i < rows.size(); i++) {
        const Row &row = rows[i];
        const int index = static_cast<int>(i);
        if (row.claim.played) {
            alike["game\t" + row.claim.check.fingerprint].push_back(index);
        }
        if (row.claim.verdict == Verdict::kKept) {
            if (!options.one_seed) {
                alike["seed\t" + std::to_string(row.claim.replay.seed)].push_back(index);
            }
            alike["code\t" + row.entry->code].push_back(index);
        }
    }
    int groups = 0;
    std::map<std::string, int> numbers;  // a fingerprint -> its group's number
    for (Row &row : rows) {
        if (!row.claim.played) {
            continue;
        }
        const std::string &fingerprint = row.claim.check.fingerprint;
        if (alike["game\t" + fingerprint].size() > 1) {
            if (numbers.count(fingerprint) == 0) {
                numbers[fingerprint] = ++groups;
            }
            row.group = numbers[fingerprint];
        }
    }
    for (size_t i = 0; i < rows.size(); i++) {
        Row &row = rows[i];
        if (!row.claim.played) {
            continue;
        }
        const struct {
            const char *kind;
            std::string value;
        } relations[] = {{"game", row.claim.check.fingerprint},
                         {"seed", std::to_string(row.claim.replay.seed)},
                         {"code", row.entry->code}};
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
                const bool same_game = them.claim.check.fingerprint == row.claim.check.fingerprint;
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
            row.signs.shown.push_back("the entrant sent " + std::to_string(found->second.size()) +
                                      " entries, on " + lines_named(found->second));
        }
    }
}

std::string number_or_dash(bool known, uint32_t number) { return known ? std::to_string(number) : "-"; }

std::string signs_text(const WarningSigns &signs) {
    std::string text;
    for (const std::string &sign : signs.shown) {
        text += (text.empty() ? "" : "; ") + sign;
    }
    return text.empty() ? "none" : text;
}

}  // namespace

namespace {

void check_row(Row &row, const CompetitionDates &dates) {
    const Entry &entry = *row.entry;
    if (!entry.problem.empty()) {
        row.claim.verdict = Verdict::kCannotCheck;
        row.claim.reason = entry.problem;
        return;
    }
    row.claim = check_claim(entry.replay_file, &entry.code, "the replay", "the code");
    if (row.claim.played) {
        row.signs = warning_signs(row.claim.replay, row.claim.check, dates);
        // Not the player's doing, but worth knowing of the file.
        row.signs.shown.insert(row.signs.shown.end(), row.claim.damage.begin(), row.claim.damage.end());
        // The report needs no more of the game than it has now read.
        std::vector<ReplayEvent>().swap(row.claim.replay.events);
        std::vector<PlayedLevel>().swap(row.claim.check.levels);
        std::vector<TakenClick>().swap(row.claim.check.clicks);
        std::string().swap(row.claim.check.output);
    }
}

// A checked row as one line of text, for a checking process to hand its
// rows back: what the report and the grouping read of it, and no more.
std::string row_record(size_t index, const Row &row) {
    const Claim &claim = row.claim;
    const WarningSigns &signs = row.signs;
    std::string shown;
    for (const std::string &sign : signs.shown) {
        shown += (shown.empty() ? "" : "\x1f") + flat(sign);
    }
    const long numbers[] = {static_cast<long>(index),
                            static_cast<long>(claim.verdict),
                            claim.played ? 1 : 0,
                            claim.check.kept_pace ? 1 : 0,
                            claim.check.score,
                            static_cast<long>(claim.replay.seed),
                            signs.levels_with_moves,
                            static_cast<long>(signs.first_move_least),
                            static_cast<long>(signs.first_move_median),
                            signs.gaps,
                            static_cast<long>(signs.between_least),
                            static_cast<long>(signs.between_median),
                            signs.presses,
                            signs.centred,
                            signs.jumped,
                            signs.traveled,
                            signs.thinking_growth};
    std::string record;
    for (long number : numbers) {
        record += std::to_string(number) + "\t";
    }
    const auto text = [](const std::string &words) { return words.empty() ? "-" : flat(words); };
    return record + text(claim.check.fingerprint) + "\t" + text(claim.reason) + "\t" + shown + "\n";
}

// Reads a record back into the row of its index; false for a line that is
// not a whole record.
bool read_record(const std::string &line, std::vector<Row> &rows, std::vector<bool> &filled) {
    const std::vector<std::string> fields = split_at(line, '\t');
    constexpr size_t kNumbers = 17;
    if (fields.size() != kNumbers + 3) {
        return false;
    }
    std::vector<long> numbers;
    for (size_t i = 0; i < kNumbers; i++) {
        numbers.push_back(std::strtol(fields[i].c_str(), nullptr, 10));
    }
    const size_t index = static_cast<size_t>(numbers[0]);
    if (index >= rows.size()) {
        return false;
    }
    Row &row = rows[index];
    row.claim.verdict = static_cast<Verdict>(numbers[1]);
    row.claim.played = numbers[2] != 0;
    row.claim.check.kept_pace = numbers[3] != 0;
    row.claim.check.score = static_cast<int32_t>(numbers[4]);
    row.claim.replay.seed = static_cast<uint32_t>(numbers[5]);
    WarningSigns &signs = row.signs;
    signs.levels_with_moves = static_cast<int>(numbers[6]);
    signs.first_move_least = static_cast<uint32_t>(numbers[7]);
    signs.first_move_median = static_cast<uint32_t>(numbers[8]);
    signs.gaps = static_cast<int>(numbers[9]);
    signs.between_least = static_cast<uint32_t>(numbers[10]);
    signs.between_median = static_cast<uint32_t>(numbers[11]);
    signs.presses = static_cast<int>(numbers[12]);
    signs.centred = static_cast<int>(numbers[13]);
    signs.jumped = static_cast<int>(numbers[14]);
    signs.traveled = static_cast<int>(numbers[15]);
    signs.thinking_growth = static_cast<int>(numbers[16]);
    row.claim.check.fingerprint = fields[kNumbers] == "-" ? "" : fields[kNumbers];
    row.claim.reason = fields[kNumbers + 1] == "-" ? "" : fields[kNumbers + 1];
    if (!fields[kNumbers + 2].empty()) {
        signs.shown = split_at(fields[kNumbers + 2], '\x1f');
    }
    filled[index] = true;
    return true;
}

// Checks the rows of these indices in `jobs` processes side by side, each
// taking every jobs-th of them and handing its rows back through a pipe as
// one line each; marks in `filled` the rows handed back.
void check_in_processes(std::vector<Row> &rows, const std::vector<size_t> &indices,
                        const CompetitionDates &dates, int jobs, std::vector<bool> &filled) {
    std::vector<pid_t> children;
    std::vector<int> pipes;
    for (int job = 0; job < jobs; job++) {
        int ends[2];
        if (pipe(ends) != 0) {
            break;
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            for (size_t n = static_cast<size_t>(job); n < indices.size(); n += static_cast<size_t>(jobs)) {
                const size_t i = indices[n];
                check_row(rows[i], dates);
                const std::string record = row_record(i, rows[i]);
                for (size_t written = 0; written < record.size();) {
                    const ssize_t chunk = write(ends[1], record.data() + written, record.size() - written);
                    if (chunk < 0 && errno != EINTR) {
                        _exit(1);
                    }
                    written += chunk > 0 ? static_cast<size_t>(chunk) : 0;
                }
            }
            _exit(0);
        }
        close(ends[1]);
        if (child < 0) {
            close(ends[0]);
            break;
        }
        children.push_back(child);
        pipes.push_back(ends[0]);
    }
    for (size_t job = 0; job < pipes.size(); job++) {
        std::string text;
        char block[65536];
        for (;;) {
            const ssize_t got = read(pipes[job], block, sizeof block);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            text.append(block, static_cast<size_t>(got));
        }
        close(pipes[job]);
        int status = 0;
        while (waitpid(children[job], &status, 0) < 0 && errno == EINTR) {
        }
        for (const std::string &line : split_at(text, '\n')) {
            read_record(line, rows, filled);
        }
    }
}

// Checks the rows in `jobs` processes side by side, each taking every
// jobs-th entry and handing its rows back through a pipe. The game keeps its
// state in globals, so one process checks one game at a time; a process also
// keeps a file that crashes the check from taking the others with it: the
// rows a process never handed back are checked again one process each, and
// one that still comes to nothing is an entry that could not be checked.
void check_rows_in_processes(std::vector<Row> &rows, const CompetitionDates &dates, int jobs) {
    std::vector<bool> filled(rows.size(), false);
    std::vector<size_t> all(rows.size());
    std::iota(all.begin(), all.end(), 0);
    check_in_processes(rows, all, dates, jobs, filled);
    for (size_t i = 0; i < rows.size(); i++) {
        if (!filled[i]) {
            check_in_processes(rows, {i}, dates, 1, filled);
        }
    }
    for (size_t i = 0; i < rows.size(); i++) {
        if (!filled[i]) {
            rows[i].claim = Claim{};
            rows[i].claim.verdict = Verdict::kCannotCheck;
            rows[i].claim.reason =
                rows[i].entry->problem.empty()
                    ? "the check of this entry stopped before it came to a verdict (a fault "
                      "of this twinflip-code's, worth reporting with the file)"
                    : rows[i].entry->problem;
        }
    }
}

}  // namespace

bool competition_report(const std::vector<Entry> &entries, const CompetitionDates &dates,
                        const ReportOptions &options, std::string &report) {
    const int jobs = options.jobs;
    std::vector<Row> rows;
    for (const Entry &entry : entries) {
        rows.push_back(Row{&entry, {}, {}, 0, ""});
    }
    if (jobs > 1 && rows.size() > 1) {
        check_rows_in_processes(rows, dates, std::min(jobs, static_cast<int>(rows.size())));
    } else {
        for (Row &row : rows) {
            check_row(row, dates);
        }
    }
    bool all_checked = true;
    for (const Row &row : rows) {
        all_checked = all_checked && row.claim.verdict != Verdict::kCannotCheck;
    }
    group_rows(rows, options);
    note_entrants(rows);

    report =
        "line\tentrant\tverdict\treason\tscore\tcode\tseed\tseed_utc\tfingerprint\tgroup\tsame_as\t"
        "first_move_least\tfirst_move_median\tbetween_moves_least\tbetween_moves_median\tpresses\t"
        "centred_presses\tmoved_presses\tpointer_jumps\tthinking_growth\tsigns\treplay\n";
    for (const Row &row : rows) {
        const Claim &claim = row.claim;
        const WarningSigns &signs = row.signs;
        const bool played = claim.played && claim.check.kept_pace;
        const bool moved = signs.jumped + signs.traveled > 0;
        report += std::to_string(row.entry->line) + "\t" + field(row.entry->entrant) + "\t" +
                  verdict_word(claim.verdict) + "\t" + field(claim.reason) + "\t" +
                  (played ? std::to_string(claim.check.score) : "-") + "\t" + field(row.entry->code) + "\t" +
                  (claim.played ? std::to_string(claim.replay.seed) : "-") + "\t" +
                  (claim.played ? utc_stamp(claim.replay.seed) : "-") + "\t" +
                  (claim.played ? claim.check.fingerprint : "-") + "\t" +
                  (row.group != 0 ? std::to_string(row.group) : "-") + "\t" + field(row.same_as) + "\t" +
                  number_or_dash(signs.levels_with_moves > 0, signs.first_move_least) + "\t" +
                  number_or_dash(signs.levels_with_moves > 0, signs.first_move_median) + "\t" +
                  number_or_dash(signs.gaps > 0, signs.between_least) + "\t" +
                  number_or_dash(signs.gaps > 0, signs.between_median) + "\t" +
                  number_or_dash(signs.presses > 0, static_cast<uint32_t>(signs.presses)) + "\t" +
                  number_or_dash(signs.presses > 0, static_cast<uint32_t>(signs.centred)) + "\t" +
                  number_or_dash(moved, static_cast<uint32_t>(signs.jumped + signs.traveled)) + "\t" +
                  number_or_dash(moved, static_cast<uint32_t>(signs.jumped)) + "\t" +
                  (signs.thinking_growth > 0 ? hundredths(signs.thinking_growth) : "-") + "\t" +
                  (claim.played || !signs.shown.empty() ? field(signs_text(signs)) : "-") + "\t" +
                  field(row.entry->replay_path) + "\n";
    }

    // The kept entries by score; equal scores share a rank, in the table's order.
    std::vector<const Row *> kept;
    for (const Row &row : rows) {
        if (row.claim.verdict == Verdict::kKept) {
            kept.push_back(&row);
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Row *a, const Row *b) { return a->claim.check.score > b->claim.check.score; });
    report += "\nrank\tentrant\tscore\tgroup\tsigns\n";
    for (size_t i = 0; i < kept.size(); i++) {
        size_t rank = i;
        while (rank > 0 && kept[rank - 1]->claim.check.score == kept[i]->claim.check.score) {
            rank--;
        }
        report += std::to_string(rank + 1) + "\t" + field(kept[i]->entry->entrant) + "\t" +
                  std::to_string(kept[i]->claim.check.score) + "\t" +
                  (kept[i]->group != 0 ? std::to_string(kept[i]->group) : "-") + "\t" +
                  std::to_string(kept[i]->signs.shown.size()) + "\n";
    }
    return all_checked;
}
