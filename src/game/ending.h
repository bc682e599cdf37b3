// SPDX-License-Identifier: MIT
// ending.h -- the end of a game: the competition code that carries the final
// score. The frame shows it on the closing screen (closing_screen,
// game/frame.h).
#pragma once

// Start values: no code made yet.
void reset_ending();

// Makes the competition code for the current score, its filler drawn at
// random afresh each time.
void code();

// The competition code as code() last made it, the one the closing screen
// shows; empty before it has.
const char *drawn_code();
