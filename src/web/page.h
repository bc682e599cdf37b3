// SPDX-License-Identifier: MIT
// page.h -- what the page's stand-in for the library offers beyond the
// library's own calls: its files' text and the sounds made in the page.
#pragma once

#include <string>

// A file of the page's memory, whole; empty when it cannot be read.
std::string page_file_text(const char *path);

// Makes the game's six sound files in the page's memory, with the generator
// the desktop's build runs, and makes their folder the working directory, where
// the game looks for them first. Once per visit; false if they could not be made.
bool page_make_sounds();

// Every voice silenced, as when the desktop's game leaves.
void page_silence();
