// SPDX-License-Identifier: MIT
// replay_input.h -- a replay played back in the mouse's place, and the game's
// input written down as a replay while it is played. The frame never asks
// here: it asks the input (game/input.h), which answers from the replay
// while one plays and hands every answer on to be recorded.
#pragma once

#include <cstdint>
#include <cstdio>

struct Replay;

// Start values: no replay playing, nothing recorded.
void reset_replay_input();

// From now on the player's input comes from the replay, which the caller
// keeps until the game is over: the pointer and the clicks at the looks it
// names, and a quit at its quit, once its events are all played, or as soon
// as it has parted from the game. The mouse is ignored; Esc and the close
// button still end the game.
void replay_input(const Replay &replay);

// Whether every event of the replay came at a look that asked for it, and
// if not, the first look where the replay and the game parted.
bool replay_kept_pace(uint32_t &parting_look);

// For a replay: how many looks from `next_look` (the number the next one
// gets, looks_taken()) on hold no click and no quit, only pointer moves, and
// so may be passed over at once. 0 without a replay.
uint32_t replayed_looks_without_a_click(uint32_t next_look);

// Passes over that many looks of the replay from `next_look` on at once: the
// pointer where the replay leaves it, each move of it recorded as the looks
// would have. The input (pass_looks) asks it, and counts the looks itself.
void pass_replayed_looks(uint32_t next_look, uint32_t looks);

// For a replay shown to its end: from now on it says nothing more, and only
// the player ends the game, as on the closing screen of a game played.
void stop_replay_input();

// From now on every look's input is written to the file too, after a header
// with the seed: a replay of this game. Up to two files, the same lines in
// each. Lines go out as they come and the files are flushed at each level's
// end and at the quit, so a game cut short keeps what was played. False, and
// the file not recorded into, if the header cannot be written.
bool record_input(FILE *file, uint32_t seed);

// Records into the file no more and closes it. False when some of what was
// recorded never reached it: the replay will not play whole.
bool finish_recording(FILE *file);

// What the input asks of the replay, at the look it is answering.

// Whether a replay is playing in the mouse's place.
bool replay_playing();

// Whether the replay ends the game at this look: its quit is there, its
// events are all played, or it has parted from the game and shows nothing
// true any more.
bool replay_leaves(uint32_t look);

// The replay's pointer at this look: where it moves it then, or else where
// it last left it.
void replayed_pointer(uint32_t look, int32_t &x, int32_t &y);

// Takes the replay's click at this look, if it has one there.
bool take_replayed_click(uint32_t look);

// What the input hands on to be recorded, at the look it answered.

// The pointer, written only when it has moved since it was last written.
void record_pointer(uint32_t look, int32_t x, int32_t y);
void record_click(uint32_t look);
void record_quit(uint32_t look);

// Sends what was recorded on to the files: at a level's end and the quit.
void flush_recordings();
