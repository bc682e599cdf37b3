// SPDX-License-Identifier: MIT
// held_presses.h -- the page's pointer events pass here first, on their way
// to the game's input: held, not lost, while the title takes no press (its
// first five frames use up every press without starting the game, and the
// sounds may still be on their way), and handed on in order after.
#pragma once

// The page's pointer event over the picture (page_input.h says what each
// value is): handed on to the game's input at once, or held for later.
extern "C" void page_pointer(int x, int y, int buttons, int flags);

// From now on the pointer events are held (true), or those held are handed
// on in the order they came and no more are held (false).
void page_hold_pointer(bool hold);
