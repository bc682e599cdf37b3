// SPDX-License-Identifier: MIT
// page_main.h -- what the page's entry point lets the test build of the page
// (page_test_hooks.cpp) ask of it: a whole game fed look by look, and the
// page's own ways of saying and saving.
#pragma once

#include "replay/replay.h"

#include <string>

// Whether the last game has ended and the next has not begun.
bool page_between_games();

// The next game is played from the replay's pointer places, clicks and quit,
// handed to the page's input one look at a time, each just before the look
// it belongs to, resting `speed` times less (1 to 1024: the game's speed up
// to 16, the page's clock beyond); the game on the screen ends first.
void page_feed_game(const Replay &replay, unsigned int speed);

// A line in the page's message box.
void page_say(const std::string &text);

// The browser's storage saved from the player's data folder.
void page_save_storage();
