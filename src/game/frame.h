// frame.h -- one frame of the game: the title phase until the first click,
// then play, one move per fresh left click.
#pragma once

#include <cstdint>

// Milliseconds between frames; the game's pace.
constexpr unsigned int kFramePause = 50;

extern int32_t playing;    // 0 on the title screen, 1 from the first level on
extern int32_t counter;    // title frames shown, the first counting 1
// The click latch: 1 (closed) once a press has been used, at start-up and
// after each level; 0 (open) from a frame that sees no mouse button held.
extern int32_t mouseclic;

// Gives every part of the game its start values: the title screen over empty
// 4 by 4 boards, nothing scored, the latch closed.
void reset_game();

// True once the player asks to leave: Esc held, or the window's close button
// pressed at any time since start-up.
bool quit_requested();

// The library's close-button callback: leaving, as with Esc.
void request_quit();

// Runs one frame: draws it, handles the click, shows it and pauses.
// Returns false, having done nothing, when the player asks to leave.
bool run_frame();

// The library's mouse callback: a left press that starts and ends between
// two frames counts as the next frame's click, so quick taps are not lost.
void note_mouse_event(int flags);

// The column (from an x) or row (from a y) of the play board at a mouse
// position; anything left of or above the board counts as the first.
int32_t cell_at(int32_t position);
