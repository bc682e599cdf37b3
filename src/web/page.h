// SPDX-License-Identifier: MIT
// page.h -- what the page's own files tell one another: its files' text, the
// keys' bookkeeping around the game's waits, and the sounds made in the page.
#pragma once

#include <string>

// A file of the page's memory, whole; empty when it cannot be read.
std::string page_file_text(const char *path);

// Called at the start of every rest: a key tapped between two looks is let go
// once a look has seen it held.
void page_before_rest();

// Nothing held: Esc up, no tap waiting to be seen, before a game starts.
void page_forget_keys();

// The game ends at its next look, as when its window is closed; a rest the
// game is in ends at once.
void page_ask_to_leave();

// Whether Esc or the page has asked the game to leave since it began: its
// rests, a verdict's too, then end within a frame.
bool page_leave_waiting();

// Makes the game's six sound files in the page's memory, with the generator
// the desktop's build runs, and makes their folder the working directory, where
// the game looks for them first. Once per visit; false if they could not be made.
bool page_make_sounds();

// Every voice silenced, as when the desktop's game leaves.
void page_silence();

// The page's pointer and Esc, as its events pass them to the game.
extern "C" void page_pointer(int x, int y, int buttons, int flags);
extern "C" void page_escape(int down);

// How many times quicker than the game's the page's clock runs: 1 but for a
// test's fed game (set at a game's start).
extern unsigned int page_clock_divisor;

// Called at the start of every rest, after page_before_rest: hands the input
// of a fed game's next look to the page's input, and the closing screen's
// code to the page once it shows.
void page_feed_look();
