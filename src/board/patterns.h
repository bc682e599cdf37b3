// SPDX-License-Identifier: MIT
// patterns.h -- the catalogue of ten target patterns and the loader.
#pragma once

#include <cstdint>

// Writes number to the game's output, loads pattern number % 10 into the
// target grid, sets NumCas to its size and copies the target into the play grid.
void load_map(int32_t number);

// Size of catalogue entry 0 to 9 (for tests and tools).
int pattern_size(int entry);
