// platform.cpp -- the clock and process-exit seams, bound to the real ones.
#include "platform.h"

#include <allegro.h>

#include <cstdlib>

void (*pause_ms)(unsigned int milliseconds) = rest;
void (*end_process)(int status) = std::exit;
