// SPDX-License-Identifier: MIT
// level.cpp -- level set-up, the verdict on a level and the score.
#include "game/level.h"

#include "board/board.h"
#include "board/patterns.h"
#include "platform.h"
#include "render/frame_buffer.h"
#include "render/playfield.h"
#include "sound/sound.h"

#include <cstdio>
#include <cstdlib>

int32_t nivel;
int32_t score;
int32_t lives;
int32_t movleft;
int32_t timer;
int32_t judged_meter;

namespace {

constexpr int32_t kLevelPoints = 1000;
constexpr int32_t kPenalty = 100;

// The verdict's two lines, white on black boxes over the boards.
void show_verdict(const char *headline, const char *detail) {
    textprintf_centre_ex(buffer, font, 320, 230, makecol(255, 255, 255), makecol(0, 0, 0), "%s", headline);
    textprintf_centre_ex(buffer, font, 320, 250, makecol(255, 255, 255), makecol(0, 0, 0), "%s", detail);
    present();
}

}  // namespace

void reset_level_state() {
    nivel = -1;
    score = 0;
    lives = 0;
    movleft = 0;
    timer = kFullMeter;
    judged_meter = kFullMeter;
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
    // The boards as the last move left them; the labels keep the old score
    // until the next level is drawn.
    clear_bitmap(buffer);
    create_table();
    judged_meter = timer;

    if (check()) {
        const int32_t points = 3 * nivel + timer + kLevelPoints;
        score += points;
        char headline[32];
        char detail[32];
        std::snprintf(headline, sizeof headline, "LEVEL %d FINISHED", shown_level());
        std::snprintf(detail, sizeof detail, "you got %d points", points);
        show_verdict(headline, detail);
        play_finished();
    } else {
        // Says 100 even when the floor below takes less.
        show_verdict("FAILED", "you lost 100");
        score -= kPenalty;
        lives++;
        if (score < 0) {
            score = 0;
        }
        play_failed();
    }
    game_rest(kVerdictPause);
}
