// SPDX-License-Identifier: MIT
// entries.h -- a competition's entries checked: an entrant's code against
// their replay, the warning signs of how the game was played, and the one
// report of a whole table of entries, with copies grouped and the kept
// entries ranked.
#pragma once

#include "game/replay.h"
#include "game/replay_check.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// What checking an entry comes to, and the exit status each stands for.
enum class Verdict {
    kKept,         // the replay reached the closing screen and draws exactly the code
    kRefused,      // the code or the replay cannot be the entrant's game
    kCannotCheck,  // the file cannot be read here, or only a newer twinflip reads it
};

// The verdict as the report writes it: "kept", "refused" or "cannot check".
const char *verdict_word(Verdict verdict);

// One claim checked: an entrant's code (or none) against a replay file.
struct Claim {
    Verdict verdict = Verdict::kCannotCheck;
    std::string reason;               // in plain words when not kept; the names as the caller gave them
    bool code_refused = false;        // refused for the code alone, whatever the replay holds
    bool played = false;              // the replay was read and played: `replay` and `check` hold it
    std::vector<std::string> damage;  // what carrying the file did to it, read through, in plain words
    Replay replay;
    ReplayCheck check;
};

// Why a code cannot be one the game wrote, naming it as `code_name`, or
// nothing: one that begins with '-' (an option where a code goes), one that
// is right but for a space pasted before or after it, one the decoder
// refuses.
std::string code_problem(const std::string &code, const std::string &code_name);

// Checks the code against the replay at the path. The code is refused as a
// code, before the file is looked at, when the game cannot have written it
// (one that begins with '-' among them: an option where a code goes); the
// replay is still read and played when it can be, so its fingerprint and
// seed are known. `replay_name` and `code_name` are how reasons name them
// ("replay 'x.replay'" or "the replay"). Without a code, a finished replay
// is kept. A file damaged only in transport is checked as the game it holds,
// the damage named in `damage`.
Claim check_claim(const std::string &path, const std::string *code, const std::string &replay_name,
                  const std::string &code_name);

// The competition's dates and the report's own moment, as seconds since
// 1970 in UTC; a seed is a game's start in the same count.
struct CompetitionDates {
    bool has_from = false, has_until = false;
    std::time_t from = 0;   // the first second of the first day
    std::time_t until = 0;  // the last second of the last day
    std::time_t now = 0;    // the report's own moment: a seed after it is in the future
};

// Reads a date, "YYYY-MM-DD", or a moment, "YYYY-MM-DDTHH:MM:SSZ", in UTC.
// With `end_of_day`, a date stands for its last second. False for anything
// else, and for a day the calendar has not.
bool read_utc_date(const std::string &text, bool end_of_day, std::time_t &when);

// The warning signs of a game as numbers, and in plain words those that
// show. A sign is something to look at, never a verdict.
struct WarningSigns {
    int levels_with_moves = 0;                             // levels whose first move was made
    uint32_t first_move_least = 0, first_move_median = 0;  // looks from a level showing to its first move
    int gaps = 0;                                          // gaps between two moves of one level
    uint32_t between_least = 0, between_median = 0;        // looks between two moves of one level
    int presses = 0;                                       // moves made
    int centred = 0;   // ... with the pointer exactly on the middle pixel of the cell
    int jumped = 0;    // ... with the pointer placed once since the last click (one jump)
    int traveled = 0;  // ... with it placed more than once (moved there)
    // How thinking grows with difficulty: the median looks to the first move
    // on levels of 3 or 4 moves on boards of 6 by 6 or more, in hundredths of
    // the median on 1-move levels on boards of 4 or 5; 0 when either has
    // fewer than five levels.
    int thinking_growth = 0;
    std::vector<std::string> shown;  // the signs that show, in plain words
};

// The least thinking growth (in hundredths) that shows no sign: a person
// looks longer before the first move on a large board that needs four than
// on a small one that needs one; a program pausing the same or at random
// does not.
constexpr int kLeastThinkingGrowth = 150;

WarningSigns warning_signs(const Replay &replay, const ReplayCheck &check, const CompetitionDates &dates);

// One row of a table of entries: who, what they sent, and their replay.
struct Entry {
    int line = 0;  // in the table, counted from 1 (the header is line 1)
    std::string entrant;
    std::string code;
    std::string replay_path;  // as the table gives it
    std::string replay_file;  // ... and where it is read from
    std::string problem;      // when the row itself cannot be read
};

// The table's header line, which must be its first.
constexpr char kEntriesHeader[] = "entrant\tcode\treplay";

// Reads a table of entries: the header line first, then one entrant, code
// and replay path to a line, separated by tabs. Empty lines are passed over;
// a byte-order mark and carriage returns (a table saved on Windows) are read
// through. Paths not beginning with '/' are taken from the table's folder.
// False, with the problem in one line and no entries, for a table whose
// first line is not the header or that holds no entry.
bool read_entries(const std::string &text, const std::string &table_folder, std::vector<Entry> &entries,
                  std::string &problem);

// How a competition is reported, beside its dates.
struct ReportOptions {
    bool one_seed = false;  // every entrant plays one seed: sharing it relates no entries
    int jobs = 1;           // processes checking entries side by side
};

// Checks every entry and writes the report: a header and one tab-separated
// row per entry, then a blank line and the ranking of the kept entries.
// Entries are grouped only by the game's fingerprint; a shared seed or code
// between kept entries is named in `same_as`. With more than one job, the
// entries are checked in that many processes side by side. The same entries,
// dates and options give the same bytes, whatever the jobs. True when every
// entry could be checked (none came to kCannotCheck).
bool competition_report(const std::vector<Entry> &entries, const CompetitionDates &dates,
                        const ReportOptions &options, std::string &report);
