// SPDX-License-Identifier: MIT
// platform.h -- the services of the machine the game goes through, each one
// seam a test or the replay check puts something else in: the clock the game
// waits on (so a test plays a whole game in a moment), and standard output.
#pragma once

// The output seam, write_output: under the board, which prints through it.
#include "board/output.h"

// Milliseconds between frames: the game's pace, and how often it looks at Esc.
constexpr unsigned int kFramePause = 50;

// A replay may be shown up to this many times faster than it was played.
constexpr unsigned int kFastestSpeed = 16;

// Sleeps for the given milliseconds: the clock itself. Starts as the
// library's rest().
extern void (*pause_ms)(unsigned int milliseconds);

// How many times faster than its own pace the game goes: 1, unless a replay
// is shown faster. Every rule counts frames, not time, so only the rests
// change.
extern unsigned int game_speed;

// Start value: the game's own pace.
void reset_game_speed();
void use_game_speed(unsigned int speed);

// The game's only way to wait: a rest of its own time, that is the given
// milliseconds divided by game_speed, asked of the clock.
void game_rest(unsigned int milliseconds);
