// SPDX-License-Identifier: MIT
// frame_buffer.h -- the back buffer every picture is drawn into, the window's
// scale, and showing the picture in the window.
#pragma once

#include <allegro.h>

// The game's picture, whatever the size of its window.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The window shows every pixel of the picture as a block of N by N, N from 1
// to this.
constexpr int kLargestScale = 4;

// The 640 by 480 back buffer; created at start-up and kept for the whole run.
extern BITMAP *buffer;

// How many window pixels a picture pixel takes each way: 1 to
// kLargestScale, 1 unless the player asks for more. Set before the window
// opens, with use_window_scale.
extern int window_scale;

// Start value: the window the size of the picture.
void reset_window_scale();
void use_window_scale(int scale);

// The largest scale whose window fits a desktop of this size with room to
// spare (within nine tenths of it each way), 1 when none does or the size is
// unknown (0).
int scale_to_fit(int desktop_width, int desktop_height);

// A position of the window, in one direction, as the position of the picture
// it shows: window_scale window pixels to a picture pixel, and the window's
// outermost positions held to the picture's edges (0 to size - 1).
int picture_position(int window_position, int picture_size);

// Shows the back buffer on the screen, each pixel as a block of
// window_scale by window_scale: nothing smoothed, nothing blurred. Only the
// rectangle that changed since the last picture presented is widened and
// sent, as one update; the whole picture the first time, and whenever the
// screen, the back buffer or the scale is another.
void present();

// The next present() sends the whole picture: for a screen drawn on or
// cleared by anything else.
void forget_presented_picture();
