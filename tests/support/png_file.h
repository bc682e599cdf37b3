// SPDX-License-Identifier: MIT
// png_file.h -- pictures the tests keep and the pictures a failing test
// leaves behind, as PNG files that any image viewer opens: the golden frames
// of the headless tests and the window harness's shots of the game.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "support/rgb.h"

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row after row from the top
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// Writes the picture as an 8-bit RGB PNG; false, and why in `why` when given, if it cannot.
bool write_png(const std::string &path, const Picture &picture, std::string *why = nullptr);

// The picture in a PNG file of any colour type, as 8-bit RGB; nothing, and
// why in `why` when given, if there is no such file or it is not a PNG.
std::optional<Picture> read_png(const std::string &path, std::string *why = nullptr);
