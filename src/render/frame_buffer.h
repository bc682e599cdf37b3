// SPDX-License-Identifier: MIT
// frame_buffer.h -- the back buffer every picture is drawn into, and showing it.
#pragma once

#include <allegro.h>

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The 640 by 480 back buffer; created at start-up and kept for the whole run.
extern BITMAP *buffer;

// Copies the whole back buffer to the screen.
void present();
