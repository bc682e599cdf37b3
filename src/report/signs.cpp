// SPDX-License-Identifier: MIT
// signs.cpp -- the warning signs read from a competition entry's game: how
// soon and how exactly its moves came, whether its thinking grew with the
// levels, and when it began.
#include "report/signs.h"

#include "board/geometry.h"
#include "game/platform.h"
#include "report/replay_report.h"
#include "text/text.h"

#include <algorithm>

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
    signs.pace = person_pace(check);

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
    const PersonPace &pace = signs.pace;
    const int too_soon = pace.first_moves_too_soon + pace.later_moves_too_soon;
    if (too_soon >= kEnoughTooSoon) {
        signs.shown.push_back(share(too_soon, pace.solved) +
                              " solved levels had a move sooner than a person can see the boards, choose "
                              "the block and press it: on " +
                              std::to_string(pace.first_moves_too_soon) + " the first move, on " +
                              std::to_string(pace.later_moves_too_soon) + " a later one");
    }
    if (pace.has_score && check.score > pace.score) {
        signs.shown.push_back("the score, " + std::to_string(check.score) + ", is above " +
                              std::to_string(pace.score) +
                              ", what this game's moves reach when none comes sooner than a person can "
                              "make it");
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
