// SPDX-License-Identifier: MIT
// replay.h -- a game written down: the seed of its random draws and what the
// player did at each of the game's looks, in a small text format of our own.
//
//   twinflip-replay 1 1.0        format version, then the game's version
//   seed 1765800000              the start-up seed
//   0 at 0 0                     look 0: the pointer at (0, 0)
//   57 at 58 58                  the pointer moved; written only when it does
//   57 click                     the game took a left click at look 57
//   4410 quit                    Esc or the close button, and nothing after
//
// A look is one frame, or one wait of the closing screen for Esc. Looks are
// counted from 0 and never go back; within a look the pointer comes before
// the click. Since the game draws every random number from the seed and
// reads the player only at its looks, this replays a game exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The replay format's number: it changes whenever what a file means does.
constexpr int kReplayFormat = 1;
// A replay is read whole before it is played; nothing the game writes comes
// near this (a long game is a few hundred kilobytes).
constexpr long kLargestReplay = 8L << 20;
// Twenty-four hours of frames: no game lasts longer, and a replay of it
// still checks in a moment without a window, as idle frames are passed over.
constexpr uint32_t kLastReplayLook = 24u * 60 * 60 * 20;

struct ReplayEvent {
    enum Kind { kPointer, kClick, kQuit } kind;
    uint32_t look;
    int32_t x, y;  // the pointer, in the window, for kPointer
};

struct Replay {
    std::string game_version;
    uint32_t seed = 0;
    std::vector<ReplayEvent> events;
};

// The header of a new replay, and one line for an event; each ends in '\n'.
std::string replay_header(uint32_t seed);
std::string replay_line(const ReplayEvent &event);

// Reads a replay from its text. A replay has one way of being written: the
// header naming a version of twinflip that wrote this format, numbers
// without leading zeros or signs, single spaces, every line ended by a line
// feed alone, the pointer written only where it moved, from look 0 on. So
// two files of the same game are the same bytes. On a text this game cannot
// have written, returns false with one line saying what is wrong in
// `problem`; a text damaged only in transport (Windows line ends, a
// byte-order mark, no line feed at the end) is refused for what it is here
// (read_replay_file can read through it).
// A file from a newer version of twinflip, or in a format this one does not
// read, is no fault of the file: `too_new`, when given, says so, and then
// this version cannot tell what it holds.
bool parse_replay(const std::string &text, Replay &replay, std::string &problem, bool *too_new = nullptr);

// Reading a replay file: read, or why not: it cannot be read (missing, no
// permission, not a regular file, too large), it is no replay, or it is one
// only a newer twinflip reads.
enum class ReplayFile { kRead, kUnreadable, kNotAReplay, kTooNew };

// Undoes what carrying a file between systems does to it, and nothing
// else: a byte-order mark before the first line, Windows line ends on every
// line (and on no other carriage return), no line feed after the last line.
// Returns what was undone, in plain words, one entry each ("the file came
// with Windows line ends"); nothing, and the text as it was, for a text that
// has none of them or one carried in another way.
std::vector<std::string> undo_transport_damage(std::string &text);

// Reads a replay file, refusing at once, without waiting on it, what is not
// a regular file (a folder, a device, a named pipe) and one larger than
// kLargestReplay, before reading it. Messages name the system's reason.
// Given `damage`, a file damaged only in transport is read through it, the
// damage named there (see undo_transport_damage); without it, such a file
// is refused as any text this game cannot have written.
ReplayFile read_replay_file(const char *path, Replay &replay, std::string &problem,
                            std::vector<std::string> *damage = nullptr);
