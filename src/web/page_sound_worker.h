// SPDX-License-Identifier: MIT
// page_sound_worker.h -- the game's sounds made by a worker beside the page
// (sound_worker.cpp), so that the page answers while they are made.
#pragma once

// Starts the worker, once a visit; later calls do nothing.
void page_start_making_sounds();

// Whether the sounds have come: true once the worker has written all six
// into the page's sound folder and that folder is the working directory,
// where the game looks for them first. Should the worker fail, they are made
// in the page instead, as a last resort, and this says true once that is done.
bool page_sounds_arrived();
