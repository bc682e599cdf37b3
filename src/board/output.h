// SPDX-License-Identifier: MIT
// output.h -- the seam the game's printed output goes through: the board
// prints each pattern's number as it loads it, so the seam lies under the
// board, and a test or the replay check puts its own in place.
#pragma once

// Where what the game prints goes (the number of each pattern it loads).
// Starts as standard output, written through at once so a console shows it
// as it happens; a failed write is of no concern to the game.
extern void (*write_output)(const char *text);
