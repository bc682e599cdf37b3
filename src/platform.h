// platform.h -- the two services of the machine that the game waits on: the
// clock and the end of the process. Each is one function pointer, so a test can
// play a whole game in a moment and see the closing screen end it.
#pragma once

// Sleeps for the given milliseconds; the game's only way to wait.
// Starts as the library's rest().
extern void (*pause_ms)(unsigned int milliseconds);

// Ends the process with the given status; never returns. Starts as exit().
extern void (*end_process)(int status);
