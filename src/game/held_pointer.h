// SPDX-License-Identifier: MIT
// held_pointer.h -- the game's copy of the pointer, held on the play board.
#pragma once

#include <cstdint>

// The pointer after it has been held inside the play board; set every frame.
extern int32_t mx;
extern int32_t my;

// Start values of the pointer.
void reset_pointer();

// Reads this look's pointer and holds the game's copy of it on the play
// board (held_on_board, board/board.h). Only the copy is held: the system
// pointer goes wherever the player takes it, and ours waits at the board's
// nearest point.
void hold_pointer();
