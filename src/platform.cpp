// SPDX-License-Identifier: MIT
// platform.cpp -- the clock seam, bound to the library's rest().
#include "platform.h"

#include <allegro.h>

void (*pause_ms)(unsigned int milliseconds) = rest;
