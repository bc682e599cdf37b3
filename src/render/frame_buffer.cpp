// SPDX-License-Identifier: MIT
// frame_buffer.cpp -- the back buffer and presenting it.
#include "render/frame_buffer.h"

BITMAP *buffer;

void present() { blit(buffer, screen, 0, 0, 0, 0, kScreenWidth, kScreenHeight); }
