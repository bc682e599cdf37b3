// SPDX-License-Identifier: MIT
// platform.cpp -- the clock seam, bound to the library's rest(), and the
// game's pace.
#include "game/platform.h"

#include <allegro.h>

#include <algorithm>

void (*pause_ms)(unsigned int milliseconds) = rest;
unsigned int game_speed = 1;

void reset_game_speed() { game_speed = 1; }

void use_game_speed(unsigned int speed) { game_speed = std::clamp(speed, 1u, kFastestSpeed); }

void game_rest(unsigned int milliseconds) { pause_ms(milliseconds / game_speed); }
