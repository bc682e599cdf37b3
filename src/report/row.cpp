// SPDX-License-Identifier: MIT
// row.cpp -- an entry checked into its row of the report, the row written
// as a line and read back from one.
#include "report/row.h"

#include "text/text.h"

#include <iterator>

namespace {

// The columns before the signs' numbers, the numbers', and those after.
constexpr const char *kLeadingColumns[] = {"line", "entrant",  "verdict",     "reason", "score",  "code",
                                           "seed", "seed_utc", "fingerprint", "group",  "same_as"};
// Cells are matched to these names by position alone, so a change of order or number here needs
// the same change in measures_of.
constexpr const char *kMeasureColumns[] = {
    "first_move_least", "first_move_median",    "between_moves_least",  "between_moves_median",
    "presses",          "centred_presses",      "moved_presses",        "pointer_jumps",
    "thinking_growth",  "first_moves_too_soon", "later_moves_too_soon", "person_pace_score"};
constexpr const char *kTrailingColumns[] = {"signs", "replay"};
constexpr size_t kMeasures = std::size(kMeasureColumns);
// 11 + 12 + 2 = 25 cells, the number read_row demands of a line. It follows the arrays, but the
// fixed cell numbers in read_row do not.
constexpr size_t kColumns = std::size(kLeadingColumns) + kMeasures + std::size(kTrailingColumns);

std::string number_or_dash(bool known, uint32_t number) { return known ? std::to_string(number) : "-"; }

// The signs' numbers as the report writes them: each only where the game
// gives it (a least or a median of no moves is none).
std::vector<std::string> measures_of(const WarningSigns &signs) {
    // Presses the pointer moved for, in one step or several; a press with no pointer move before
    // it is in neither count.
    const bool moved = signs.jumped + signs.traveled > 0;
    return {number_or_dash(signs.levels_with_moves > 0, signs.first_move_least),
            number_or_dash(signs.levels_with_moves > 0, signs.first_move_median),
            number_or_dash(signs.gaps > 0, signs.between_least),
            number_or_dash(signs.gaps > 0, signs.between_median),
            number_or_dash(signs.presses > 0, static_cast<uint32_t>(signs.presses)),
            number_or_dash(signs.presses > 0, static_cast<uint32_t>(signs.centred)),
            number_or_dash(moved, static_cast<uint32_t>(signs.jumped + signs.traveled)),
            number_or_dash(moved, static_cast<uint32_t>(signs.jumped)),
            signs.thinking_growth > 0 ? hundredths(signs.thinking_growth) : "-",
            number_or_dash(signs.pace.solved > 0, static_cast<uint32_t>(signs.pace.first_moves_too_soon)),
            number_or_dash(signs.pace.solved > 0, static_cast<uint32_t>(signs.pace.later_moves_too_soon)),
            number_or_dash(signs.pace.has_score, static_cast<uint32_t>(signs.pace.score))};
}

// A text on one line of the report: nothing that ends a cell or a row.
std::string flat(std::string text) {
    for (char &c : text) {
        // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 letters, would
        // be negative there and turn into '?'. Tabs and line feeds are replaced, since they would
        // break the row apart.
        c = static_cast<unsigned char>(c) < ' ' || c == '\x7f' ? '?' : c;
    }
    return text;
}

// The signs in one cell: "none" for a game with none, "-" for no game.
std::string signs_cell(const Row &row) {
    std::string text;
    for (const std::string &sign : row.signs) {
        text += (text.empty() ? "" : "; ") + sign;
    }
    // Signs that are present are written even when no game was played; the dash needs both to be
    // missing.
    if (!row.played && text.empty()) {
        return "-";
    }
    return field(text.empty() ? "none" : text);
}

// A cell's text, or nothing for "-".
std::string cell_text(const std::string &cell) { return cell == "-" ? "" : cell; }

}  // namespace

std::string report_header() {
    std::string header;
    for (const char *column : kLeadingColumns) {
        header += std::string(column) + "\t";
    }
    for (const char *column : kMeasureColumns) {
        header += std::string(column) + "\t";
    }
    // The last two names are added by hand so that no tab ends the line, which would make one cell
    // too many.
    return header + kTrailingColumns[0] + "\t" + kTrailingColumns[1];
}

Row checked_row(const Entry &entry, const CompetitionDates &dates) {
    // An entry whose table line had a problem never reaches check_claim.
    if (!entry.problem.empty()) {
        return unchecked_row(entry, entry.problem);
    }
    const Claim claim = check_claim(entry.replay_file, &entry.code, "the replay", "the code");
    Row row;
    row.entry = &entry;
    row.verdict = claim.verdict;
    row.reason = claim.reason;
    row.played = claim.played;
    WarningSigns signs;
    if (claim.played) {
        // A replay can be played and still part from the game. Its seed and fingerprint are then
        // shown, while row_text writes a dash for the score.
        row.scored = claim.check.kept_pace;
        row.score = claim.check.score;
        row.seed = claim.replay.seed;
        row.fingerprint = claim.check.fingerprint;
        signs = warning_signs(claim.replay, claim.check, dates);
        // Not the player's doing, but worth knowing of the file.
        signs.shown.insert(signs.shown.end(), claim.damage.begin(), claim.damage.end());
    }
    // Without a game the signs are still as constructed, so the row gets its full set of measures
    // either way.
    row.measures = measures_of(signs);
    row.signs = signs.shown;
    return row;
}

Row unchecked_row(const Entry &entry, const std::string &reason) {
    Row row;
    row.entry = &entry;
    row.verdict = Verdict::kCannotCheck;
    row.reason = reason;
    row.measures = measures_of(WarningSigns{});
    return row;
}

std::string field(const std::string &text) {
    if (text.empty()) {
        return "-";
    }
    // A text of just "-" becomes "'-", which keeps it apart from the bare dash for nothing. "=A1"
    // becomes "'=A1", and since that begins with a quote mark, a second pass leaves it alone.
    const bool leading = std::string("=+-@\"").find(text[0]) != std::string::npos;
    return (leading ? "'" : "") + flat(text);
}

// Needs row.entry to be set: the line, entrant, code and replay path are taken from the entry and
// not from the row.
std::string row_text(const Row &row) {
    const Entry &entry = *row.entry;
    std::string text =
        std::to_string(entry.line) + "\t" + field(entry.entrant) + "\t" + verdict_word(row.verdict) + "\t" +
        field(row.reason) + "\t" + (row.scored ? std::to_string(row.score) : "-") + "\t" + field(entry.code) +
        "\t" + (row.played ? std::to_string(row.seed) : "-") + "\t" +
        (row.played ? utc_stamp(row.seed) : "-") + "\t" + (row.played ? row.fingerprint : "-") + "\t" +
        (row.group != 0 ? std::to_string(row.group) : "-") + "\t" + field(row.same_as);
    // Missing measures are filled with dashes so that the line keeps its 25 cells.
    for (size_t i = 0; i < kMeasures; i++) {
        text += "\t" + (i < row.measures.size() ? row.measures[i] : "-");
    }
    return text + "\t" + signs_cell(row) + "\t" + field(entry.replay_path);
}

// Parses only what the row itself holds. Cells that come from the entry or are derived, such as
// seed_utc, are not parsed but are covered by the comparison at the end.
bool read_row(const std::string &text, const Entry &entry, Row &row) {
    const std::vector<std::string> cells = split_at(text, '\t');
    if (cells.size() != kColumns) {
        return false;
    }
    Row read;
    read.entry = &entry;
    for (const Verdict verdict : {Verdict::kKept, Verdict::kRefused, Verdict::kCannotCheck}) {
        // An unknown word leaves the default verdict, whose own word then differs from the cell,
        // and the comparison below rejects the line.
        read.verdict = cells[2] == verdict_word(verdict) ? verdict : read.verdict;
    }
    // Kept in its written form, with any "'" in front; field leaves such a text unchanged, so it
    // is written back the same.
    read.reason = cell_text(cells[3]);
    uint32_t number = 0;
    read.scored = read_plain_number(cells[4], UINT32_MAX, number) == PlainNumber::kRead;
    read.score = static_cast<int32_t>(number);
    read.played = read_plain_number(cells[6], UINT32_MAX, read.seed) == PlainNumber::kRead;
    read.fingerprint = cell_text(cells[8]);
    // Cleared because it may still hold the score, which must not pass for a group number when the
    // group cell is a dash.
    number = 0;
    read_plain_number(cells[9], UINT32_MAX, number);
    read.group = static_cast<int>(number);
    read.same_as = cell_text(cells[10]);
    const size_t first_measure = std::size(kLeadingColumns);
    // Cells 11 to 22; the signs follow in cell 23 and the replay path in cell 24.
    read.measures.assign(cells.begin() + first_measure, cells.begin() + first_measure + kMeasures);
    const std::string &signs = cells[first_measure + kMeasures];
    if (signs != "-" && signs != "none") {
        // The report parts the signs with "; ", which no sign holds.
        for (size_t from = 0;;) {
            const size_t end = signs.find("; ", from);
            // For the last sign end is npos, and substr stops at the end of the text. "a; b" gives
            // "a", then from = 3 gives "b".
            read.signs.push_back(signs.substr(from, end - from));
            if (end == std::string::npos) {
                break;
            }
            from = end + 2;
        }
    }
    // Only a line that is this entry's row, whole, as written.
    if (row_text(read) != text) {
        return false;
    }
    // Assigned only once everything matched, so the caller's row is untouched by a failed read.
    row = read;
    return true;
}
