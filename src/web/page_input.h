// SPDX-License-Identifier: MIT
// page_input.h -- the pointer and Esc handed to the game as the library hands
// on its input: the globals first, then the callback the game installed.
#pragma once

// A pointer event over the picture: where, in its pixels; the buttons held
// after it (1 left, 2 right, 4 middle); what changed, as the library's flags.
void pass_pointer(int x, int y, int buttons, int flags);

// Esc (or the page's button that does what it does) going down or up.
extern "C" void page_escape(int down);
