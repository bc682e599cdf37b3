// SPDX-License-Identifier: MIT
// text_mask.cpp -- which pixels of a text the library's built-in font lights,
// so a screenshot can be checked against the very glyphs the game prints.
#include "text_mask.h"

#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

namespace window {

namespace {

std::vector<std::string> draw_mask(const std::string &text) {
    // The library without a display is enough to draw into memory.
    static std::once_flag started;
    std::call_once(started, [] {
        install_allegro(SYSTEM_NONE, &errno, std::atexit);
        set_color_depth(32);
    });
    const int width = 8 * static_cast<int>(text.size());
    std::vector<std::string> rows(8, std::string(static_cast<size_t>(width), '.'));
    if (width == 0) {
        return rows;
    }
    BITMAP *glyphs = create_bitmap_ex(32, width, 8);
    clear_to_color(glyphs, makecol32(0, 0, 0));
    textout_ex(glyphs, font, text.c_str(), 0, 0, makecol32(255, 255, 255), -1);
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < width; x++) {
            const int value = getpixel(glyphs, x, y);
            if (getr32(value) == 255 && getg32(value) == 255 && getb32(value) == 255) {
                rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
            }
        }
    }
    destroy_bitmap(glyphs);
    return rows;
}

}  // namespace

const std::vector<std::string> &text_mask(const std::string &text) {
    static std::map<std::string, std::vector<std::string>> drawn;
    auto found = drawn.find(text);
    if (found == drawn.end()) {
        found = drawn.emplace(text, draw_mask(text)).first;
    }
    return found->second;
}

}  // namespace window
