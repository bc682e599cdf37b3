// SPDX-License-Identifier: MIT
// messages.h -- the texts drawn over the picture: a level's verdict and the
// closing screen.
#pragma once

// The latest verdict's two lines (judged_finished and judged_points,
// game/level.h), white on black boxes over the boards, in the back buffer.
void draw_verdict();

// The closing screen's texts over whatever the back buffer holds: the
// congratulations, the final score and the competition code as code() last
// made it (game/ending.h).
void draw_closing_screen();
