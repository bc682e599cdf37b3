// SPDX-License-Identifier: MIT
// held_presses.h -- the player's presses held, not lost, while the title
// takes none: its first five frames use up every press without starting
// the game, and the sounds may still be on their way.
#pragma once

// From now on the player's pointer events are held (true), or those held
// are handed to the game in the order they came and no more are (false).
void page_hold_pointer(bool hold);

// Called by the pointer's entry point first: true when the event is held
// for later, and must not reach the game now.
bool page_pointer_held(int x, int y, int buttons, int flags);
