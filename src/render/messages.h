// SPDX-License-Identifier: MIT
// messages.h -- the texts drawn over the picture: the title's, a level's
// verdict and the closing screen.
#pragma once

#include "render/view.h"

// The title's invitation to begin, white on a black box over the boards,
// in the back buffer.
void draw_title();

// The view's verdict in two lines, white on black boxes over the boards, in
// the back buffer.
void draw_verdict(const View &view);

// The closing screen's texts over whatever the back buffer holds: the
// congratulations, the view's score and its competition code.
void draw_closing_screen(const View &view);
