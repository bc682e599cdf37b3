// SPDX-License-Identifier: MIT
// level.cpp -- level set-up, the verdict on a level and the score.
#include "game/level.h"

#include "board/board.h"
#include "board/patterns.h"
#include "sound/sound.h"

#include <cstdlib>

int32_t nivel;
int32_t score;
int32_t lives;
int32_t movleft;
int32_t timer;
int32_t judged_meter;
bool judged_finished;
int32_t judged_points;

namespace {

constexpr int32_t kLevelPoints = 1000;
constexpr int32_t kPenalty = 100;

}  // namespace

void reset_level_state() {
    nivel = -1;
    score = 0;
    lives = 0;
    movleft = 0;
    timer = kFullMeter;
    judged_meter = kFullMeter;
    judged_finished = false;
    judged_points = 0;
}

int32_t shown_level() { return nivel / 2; }

int32_t move_budget(int32_t counter) {
    // One move, one more on the last two levels of every five, and one more
    // again for each fifty levels played.
    return (counter % 10) / 7 + counter / 100 + 1;
}

void new_level() {
    timer = kFullMeter;
    nivel += 2;

    // Levels 0 to 99 walk the catalogue twice, five levels a pattern; after
    // that any pattern may come.
    load_map(nivel > 199 ? std::rand() % 10 : nivel / 10);
    movleft = move_budget(nivel);

    // Scrambled by exactly the moves the player gets, so the same centres
    // clicked again always solve it.
    ongame = 0;
    for (int32_t move = 0; move < movleft; move++) {
        const int32_t column = std::rand() % NumCas;
        const int32_t row = std::rand() % NumCas;
        vuelta(column, row);
    }

    if (nivel == 101) {
        switch_music("musica2.wav");
    }
    if (nivel == 201) {
        switch_music("musica3.wav");
    }
}

bool all_levels_played() { return nivel > 300; }

void judge_level() {
    judged_meter = timer;
    judged_finished = check() == 1;
    if (judged_finished) {
        judged_points = 3 * nivel + timer + kLevelPoints;
        score += judged_points;
    } else {
        judged_points = 0;
        score -= kPenalty;
        lives++;
        if (score < 0) {
            score = 0;
        }
    }
}
