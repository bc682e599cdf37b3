// SPDX-License-Identifier: MIT
// frame.h -- one frame of the game: the title phase until the first click,
// then play, one move per fresh left click.
#pragma once

#include "board/board.h"
#include "render/view.h"

#include <cstdint>

extern int32_t playing;  // 0 on the title screen, 1 from the first level on
extern int32_t counter;  // title frames shown, the first counting 1
// The cell the latest move landed on, as its press's place gave it; column
// and row 0 before the first. Written only by the frame, for whoever tells
// the game's story move by move.
extern BoardCell last_move;

// Gives every part of the game its start values: the title screen over empty
// 4 by 4 boards, nothing scored, no sound loaded, the latch closed. Start-up
// and every test begin here.
void reset_game();

// What the picture shows now, gathered from the game's state for the
// drawing: both boards, the labels, the meter, the latest verdict, the
// game's pointer as last held and the cell under it, and the latest code.
View current_view();

// Runs one frame: draws it, handles the click, shows it and pauses. Returns
// false when the game is over: at once when the player asks to leave, or
// once the closing screen after the last level has been left.
bool run_frame();

// A move made in play, as the player sees it: the board as it stood before
// the move, the move (vuelta) and its flipped cells white over that
// picture, presented and held for kFlashPause. The picture stays in the back
// buffer.
void show_move(int32_t column, int32_t row);

// The verdict on a level whose moves are used up: the boards as the last
// move left them with the labels as they stood, the verdict (judge_level)
// written over them, presented, its sound, and held for kVerdictPause.
void show_verdict();

// The closing screen after the last level: the competition code made (code,
// game/ending.h) and shown with the final score, the finished game kept as
// soon as it shows, then the wait for Esc.
void closing_screen();

// The closing screen's wait, the one of the game played and of a replay
// shown to its end: looks at Esc as often as a frame of play does, resting a
// frame's pause between looks so no core is kept busy, until the player
// asks to leave.
void hold_closing_screen();

// What that many frames of a replay in which nothing is clicked would do, at
// once and without drawing: the looks, the title's count or the meter, the
// meter's colour and the pointer come out exactly as running them would
// leave them. How a replay is checked quickly; only for looks that
// replayed_looks_without_a_click() says are idle, before the closing screen.
void pass_idle_frames(uint32_t frames);

// How long that many looks, moves and verdicts last at the game's own pace,
// in milliseconds: the rest after every frame, the flash of every move and
// the pause on every verdict, with nothing drawn. A replay's play time.
uint64_t time_at_pace_ms(uint64_t looks, uint64_t moves, uint64_t verdicts);
