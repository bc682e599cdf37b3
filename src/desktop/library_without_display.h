// SPDX-License-Identifier: MIT
// library_without_display.h -- the library started with nothing to show a
// window on: how a replay is checked and how the tests play the game.
#pragma once

// Starts the library without a display, unless it runs already, with
// colours packed straight into 32-bit pixels as on a desktop. There is no
// timer then, and the library's rest() returns at once: whoever plays the
// game on it puts a clock of its own in the waiting seam. False if the
// library cannot start.
bool start_library_without_display();
