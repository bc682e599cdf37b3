// SPDX-License-Identifier: MIT
// ending.h -- the closing screen with the final score and the competition code.
#pragma once

// Start values: no code drawn yet.
void reset_ending();

// Shows the closing screen and returns once the player asks to leave.
void closing_screen();

// Writes the competition code for the current score into the back buffer,
// centred under the score; the filler is drawn afresh each time.
void code();

// The competition code as code() last drew it; empty before it has.
const char *drawn_code();
