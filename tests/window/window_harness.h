// SPDX-License-Identifier: MIT
// window_harness.h -- the real game in a real window: each test starts its own
// Xvfb, runs the game binary in a scratch folder, drives it with xdotool and
// reads it back from screenshots of its window and from the sound it plays.
// The processes (process.h), the reading of the picture (screen.h) and of the
// sound (sound_capture.h), and the fixture (game_window.h).
#pragma once

#include "game_window.h"
#include "process.h"
#include "screen.h"
#include "sound_capture.h"
