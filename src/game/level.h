// SPDX-License-Identifier: MIT
// level.h -- setting up levels, judging them and keeping the score.
#pragma once

#include <cstdint>

// Full score meter: the bar is this many pixels tall at a level's start.
constexpr int32_t kFullMeter = 460;

// Milliseconds a verdict stays on the screen (the frame shows it).
constexpr unsigned int kVerdictPause = 1500;

extern int32_t nivel;    // level counter: +2 per level, so 1, 3, ... 299; shown halved
extern int32_t score;    // never below 0
extern int32_t lives;    // failed levels so far
extern int32_t movleft;  // moves left in this level; the frame loop counts it down
extern int32_t timer;    // the score meter; the frame loop counts it down to 0
// The score meter as the latest verdict found it, what a solved level
// scored on top of its points; full before the first verdict.
extern int32_t judged_meter;
// What the latest verdict found, for the frame to show: whether the level
// was finished, and the points that earned (0 for a failed level).
extern bool judged_finished;
extern int32_t judged_points;

// Start values: before the first level, nothing scored, a full meter.
void reset_level_state();

// Sets up the next level: a full meter, its pattern, its move budget and the
// play board scrambled by exactly that many moves. Changes the music at
// levels 50 and 100. The set-up after level 149 is made too (its pattern
// number is printed like every other) but never played.
void new_level();

// True once the set-up after the last level has been made: time for the
// closing screen.
bool all_levels_played();

// Compares the boards once a level's moves are used up, and scores the level
// or takes the penalty. Only the state changes: the frame shows the verdict
// (show_verdict, game/frame.h).
void judge_level();

// The level as the screen and every report show it: 0 to 149 (the counter
// halved).
int32_t shown_level();

// The move budget of the level with counter nivel: 1 to 4.
int32_t move_budget(int32_t nivel);
