// SPDX-License-Identifier: MIT
// pace.cpp -- a game's moves, level by level, against the least time a
// person needs for each, and the score the game reaches at that pace.
#include "report/pace.h"

#include "board/board.h"
#include "game/level.h"
#include "game/platform.h"

#include <algorithm>
#include <vector>

namespace {

// The least a person needs, in milliseconds; the organisers' guide gives
// the measurements each figure comes from, and how far below them it is set.
// Seeing a new board and pressing, with nothing to choose or to aim: the
// quickest people answer a light with a press in about 150 ms.
constexpr uint32_t kSeeAndPress = 150;
// Choosing a block of the board: 50 ms for each doubling of the blocks there
// are to choose from (a third of what each doubling costs in the measured
// choices): 100 * log2(size), rounded down, for boards of 4 to 8.
constexpr uint32_t kChooseABlock[] = {200, 232, 258, 280, 300};
constexpr int32_t kSmallestBoard = 4;
// Another press after a press: the quickest hands press about ten times a
// second, and reaching the next block takes longer still.
constexpr uint32_t kPressAfterPress = 100;

// A level's moves against the least times a person needs, and the meter at
// its verdict had each move come as soon as a person can make it.
struct LevelPace {
    bool first_too_soon = false;
    bool later_too_soon = false;
    int32_t person_pace_meter = 0;
};

// The time the game gave a move: from the level's board showing to the look
// that took its press, at the game's own pace (a look's rest, and the flash
// of every earlier move of the level). A press is taken at the first look
// after it is made, so the player made it this long after the board showed,
// at the latest: the time most in the player's favour.
uint32_t given_ms(const PlayedLevel &played, size_t move) {
    return (played.moves_at[move] - played.shown_at) * kFramePause +
           static_cast<uint32_t>(move) * kFlashPause;
}

// `cells`: the cell of each of the level's moves, in order.
LevelPace level_pace(const PlayedLevel &played, const std::vector<TakenClick> &cells) {
    LevelPace pace;
    uint32_t looks = 0;  // at a person's quickest: looks from the board showing to this move
    int blocks = 0;
    for (size_t move = 0; move < played.moves_at.size() && move < cells.size(); move++) {
        bool chosen_before = false;
        for (size_t earlier = 0; earlier < move; earlier++) {
            chosen_before = chosen_before || (cells[earlier].column == cells[move].column &&
                                              cells[earlier].row == cells[move].row);
        }
        blocks += chosen_before ? 0 : 1;
        const uint32_t least = person_least_ms(played.size, static_cast<int>(move) + 1, blocks);
        if (given_ms(played, move) < least && move == 0) {
            pace.first_too_soon = true;
        } else if (given_ms(played, move) < least) {
            pace.later_too_soon = true;
        }
        // The first look that gives the press that long, after the last move's.
        const uint32_t flashes = static_cast<uint32_t>(move) * kFlashPause;
        const uint32_t needed = least > flashes ? (least - flashes + kFramePause - 1) / kFramePause : 0;
        looks = std::max(looks + 1, needed);
    }
    pace.later_too_soon = pace.later_too_soon && !pace.first_too_soon;
    pace.person_pace_meter = std::max<int32_t>(0, kFullMeter - static_cast<int32_t>(looks));
    return pace;
}

}  // namespace

uint32_t person_least_ms(int32_t size, int presses, int blocks) {
    const size_t board = static_cast<size_t>(std::clamp<int32_t>(size - kSmallestBoard, 0, 4));
    return kSeeAndPress + static_cast<uint32_t>(blocks) * kChooseABlock[board] +
           static_cast<uint32_t>(std::max(presses - 1, 0)) * kPressAfterPress;
}

PersonPace person_pace(const ReplayCheck &check) {
    PersonPace pace;
    size_t next_click = 0;
    int32_t meter_gained = 0;  // at a person's pace, over the meters the game kept
    for (const PlayedLevel &played : check.levels) {
        std::vector<TakenClick> cells;
        for (; next_click < check.clicks.size() && cells.size() < played.moves_at.size(); next_click++) {
            if (!check.clicks[next_click].starts) {
                cells.push_back(check.clicks[next_click]);
            }
        }
        if (!played.judged) {
            continue;
        }
        pace.has_score = true;
        if (!played.solved) {
            continue;
        }
        const LevelPace level_moves = level_pace(played, cells);
        pace.solved++;
        pace.first_moves_too_soon += level_moves.first_too_soon ? 1 : 0;
        pace.later_moves_too_soon += level_moves.later_too_soon ? 1 : 0;
        meter_gained += level_moves.person_pace_meter - played.meter;
    }
    pace.score = std::max<int32_t>(0, check.score + meter_gained);
    return pace;
}
