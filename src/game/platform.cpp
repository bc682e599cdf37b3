// SPDX-License-Identifier: MIT
// platform.cpp -- the clock seam, bound to the library's rest(), the game's
// pace, and the output seam, bound to standard output.
#include "game/platform.h"

#include <allegro.h>

#include <algorithm>
#include <cstdio>

namespace {

void write_to_standard_output(const char *text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

}  // namespace

void (*pause_ms)(unsigned int milliseconds) = rest;
void (*write_output)(const char *text) = write_to_standard_output;
unsigned int game_speed = 1;

void reset_game_speed() { game_speed = 1; }

void use_game_speed(unsigned int speed) { game_speed = std::clamp(speed, 1u, kFastestSpeed); }

void game_rest(unsigned int milliseconds) { pause_ms(milliseconds / game_speed); }
