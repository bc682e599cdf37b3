// SPDX-License-Identifier: MIT
// input.h -- everything the player tells the game: the pointer, left presses
// as the library reports them, the click latch, Esc and the window's close
// button. The frame, the pointer step, the verdict and the closing screen ask
// here, and only here: while a replay plays (replay/replay_input.h) the answers
// come from it in the mouse's place, and every answer is recorded.
#pragma once

#include <cstdint>

// The click latch: 1 (closed) once a press has been used, at start-up, at the
// title start and after each level; 0 (open) from a frame that sees no mouse
// button held. A left press begun while another button is held moves only
// through an open latch.
extern int32_t mouseclic;

// Start values: no press reported, the latch closed, nobody asking to leave,
// no look taken yet.
void reset_input();

// How many looks the game has taken so far: the number the next one gets.
uint32_t looks_taken();

// Passes over that many looks at once, as a replay's stretch without a
// click is passed over: the replay's pointer goes where those looks would
// have taken it, each place recorded, and the count of looks moves on.
void pass_looks(uint32_t looks);

// The library's mouse callback. It runs on the library's input thread and
// counts every left press as it begins, so that none is lost between two
// frames and none is used twice, with the place it began: mouse_x and
// mouse_y as they stand when it is called (the library sets them, and the
// buttons, before calling it).
void note_mouse_event(int flags);

// The library's low-level keyboard callback, on its input thread: counts
// every press of Esc as it begins (the scancode without its release bit), so
// that a tap let go before the next look still leaves.
void note_key_event(int scancode);

// The library's close-button callback: leaving, as with Esc.
void request_quit();

// The game looks at the player once more: a frame begins, or the closing
// screen waits once more. Looks are what replays count in. Whether the player
// asks to leave is settled here, once a look: Esc held now, or the window's
// close button pressed at any time since start-up, or Esc pressed since the
// last look even if already let go.
void next_look();

// Whether the player asked to leave at this look.
bool quit_requested();

// Whether the player (Esc, the close button), not the replay, asked to leave
// at the last look.
bool player_asked_to_leave();

// The pointer's position in the picture this look: where the press this
// look's move takes was made, or else where the system pointer last was
// inside the window; or where the replay puts it. The game never moves the
// system pointer; it only reads it.
void read_pointer(int32_t &x, int32_t &y);

// The frame's latch step: opens the latch when no mouse button is held.
void open_latch_when_idle();

// The title's click test. A left press that has begun since the last test,
// or the left button held, counts only through an open latch, and only once
// the title has been shown long enough (may_start); presses are used up by
// asking either way. True when the game starts: the latch is then closed, so
// the starting press makes no move.
bool take_start_click(bool may_start);

// The play click test, asked before the pointer is read: true when this
// frame makes a move, and then the latch is closed and x and y, in the
// picture's pixels, are where its press was made (where the pointer is, for
// a held button), which is also this look's pointer. Every left press begun
// on its own makes one move, the oldest first, one a frame, even when it
// began while the last move flashed and whether or not it is still held. A
// press begun while another button was held, or a held button, moves only
// through an open latch.
bool take_move_click(int32_t &x, int32_t &y);

// After a level's last move: closes the latch and drops every press begun so
// far, so neither the last move's press nor any click on the verdict spends
// a move of the next level.
void forget_presses();
