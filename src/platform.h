// SPDX-License-Identifier: MIT
// platform.h -- the machine's clock, the one service the game waits on. It is
// a function pointer, so a test can play a whole game in a moment.
#pragma once

// Milliseconds between frames: the game's pace, and how often it looks at Esc.
constexpr unsigned int kFramePause = 50;

// Sleeps for the given milliseconds; the game's only way to wait.
// Starts as the library's rest().
extern void (*pause_ms)(unsigned int milliseconds);
