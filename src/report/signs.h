// SPDX-License-Identifier: MIT
// signs.h -- the warning signs of how a competition entry's game was
// played, read off the game itself: things for an organiser to look at,
// never a verdict.
#pragma once

#include "replay/replay.h"
#include "replay/replay_check.h"
#include "report/pace.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The competition's dates and the report's own moment, as seconds since
// 1970 in UTC; a seed is a game's start in the same count.
struct CompetitionDates {
    bool has_from = false, has_until = false;
    std::time_t from = 0;   // the first second of the first day
    std::time_t until = 0;  // the last second of the last day
    std::time_t now = 0;    // the report's own moment: a seed after it is in the future
};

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
    PersonPace pace;  // the game's pace against a person's quickest
    // The signs that show, in plain words: each on one line and without "; ",
    // which parts them in the report's row.
    std::vector<std::string> shown;
};

// The least thinking growth (in hundredths) that shows no sign: a person
// looks longer before the first move on a large board that needs four than
// on a small one that needs one; a program pausing the same or at random
// does not.
constexpr int kLeastThinkingGrowth = 150;

// Solved levels with a move sooner than a person can make it that show a
// sign: one or two can be presses made before looking that landed right.
constexpr int kEnoughTooSoon = 3;

WarningSigns warning_signs(const Replay &replay, const ReplayCheck &check, const CompetitionDates &dates);
