// SPDX-License-Identifier: MIT
// frame_buffer.cpp -- the back buffer, the window's scale and presenting.
#include "render/frame_buffer.h"

#include <algorithm>

BITMAP *buffer;
int window_scale = 1;

namespace {

// The picture at the window's size, when the window is scaled. Scaling into
// it first lets the window take each picture whole, in one update, so no
// one ever sees half of one frame over half of the last.
BITMAP *scaled_picture;

BITMAP *picture_at_window_size() {
    const int width = kScreenWidth * window_scale;
    const int height = kScreenHeight * window_scale;
    if (scaled_picture != nullptr && (scaled_picture->w != width || scaled_picture->h != height ||
                                      bitmap_color_depth(scaled_picture) != bitmap_color_depth(buffer))) {
        destroy_bitmap(scaled_picture);
        scaled_picture = nullptr;
    }
    if (scaled_picture == nullptr) {
        scaled_picture = create_bitmap_ex(bitmap_color_depth(buffer), width, height);
    }
    return scaled_picture;
}

}  // namespace

void reset_window_scale() { window_scale = 1; }

void use_window_scale(int scale) { window_scale = std::clamp(scale, 1, kLargestScale); }

int scale_to_fit(int desktop_width, int desktop_height) {
    int scale = kLargestScale;
    // Whole pixels throughout: 10 window widths within 9 desktop widths.
    while (scale > 1 && (10 * kScreenWidth * scale > 9 * desktop_width ||
                         10 * kScreenHeight * scale > 9 * desktop_height)) {
        scale--;
    }
    return scale;
}

int picture_position(int window_position, int picture_size) {
    return std::clamp(window_position / window_scale, 0, picture_size - 1);
}

void present() {
    if (window_scale == 1) {
        blit(buffer, screen, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
        return;
    }
    // The library stretches by whole steps when the sizes divide evenly:
    // every pixel becomes exactly window_scale by window_scale.
    const int width = kScreenWidth * window_scale;
    const int height = kScreenHeight * window_scale;
    if (BITMAP *picture = picture_at_window_size()) {
        stretch_blit(buffer, picture, 0, 0, kScreenWidth, kScreenHeight, 0, 0, width, height);
        blit(picture, screen, 0, 0, 0, 0, width, height);
    } else {
        stretch_blit(buffer, screen, 0, 0, kScreenWidth, kScreenHeight, 0, 0, width, height);
    }
}
