// SPDX-License-Identifier: MIT
// replay_names.h -- what a replay is called where the player sees it: the
// file a game's replay is named by, and the title shown while one plays,
// the same on the desktop and in the page.
#pragma once

#include <ctime>
#include <string>

// A game's replay named by the moment it began, in UTC:
// "2026-12-15T20-31-07Z.replay", or with "-2" and so on before ".replay"
// (`suffix` 2 and on) for a later game of the same second.
std::string replay_file_name(std::time_t started, int suffix = 1);

// The title of a window or page showing the replay in the file at `path`,
// at `speed` times its pace, so that nobody takes it for a game being
// played: the file's name alone, since a folder's path would crowd a title
// bar, and the speed when it is not the game's own.
std::string replay_title(const std::string &path, unsigned int speed);
