// SPDX-License-Identifier: MIT
// text_mask.h -- a text as the library's built-in 8 by 8 font draws it.
#pragma once

#include <string>
#include <vector>

namespace window {

// Eight rows of 8 * length characters: '#' where a glyph lights a pixel, '.'
// elsewhere. Each text is drawn once and remembered, as a test reads the same
// labels frame after frame.
const std::vector<std::string> &text_mask(const std::string &text);

}  // namespace window
