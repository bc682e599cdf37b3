// SPDX-License-Identifier: MIT
// frame_buffer.cpp -- the back buffer, the window's scale and presenting.
#include "render/frame_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// A pixel of 24 bits: three bytes, copied as they are.
struct Pixel24 {
    uint8_t bytes[3];
};

// Every pixel of the back buffer as a block of scale by scale in the picture:
// each row of the buffer is widened once, each pixel written scale times
// over, and the widened row copied whole to the scale - 1 rows below it.
template <typename Pixel>
void scale_up(BITMAP *picture, int scale) {
    const size_t row_bytes = sizeof(Pixel) * static_cast<size_t>(kScreenWidth * scale);
    for (int y = 0; y < kScreenHeight; y++) {
        const Pixel *from = reinterpret_cast<const Pixel *>(buffer->line[y]);
        Pixel *to = reinterpret_cast<Pixel *>(picture->line[y * scale]);
        for (int x = 0; x < kScreenWidth; x++) {
            const Pixel pixel = from[x];
            for (int copy = 0; copy < scale; copy++) {
                *to++ = pixel;
            }
        }
        for (int copy = 1; copy < scale; copy++) {
            std::memcpy(picture->line[y * scale + copy], picture->line[y * scale], row_bytes);
        }
    }
}

// False for a depth scale_up does not know.
bool scale_up_at_any_depth(BITMAP *picture, int scale) {
    switch (bitmap_color_depth(buffer)) {
        case 8: scale_up<uint8_t>(picture, scale); return true;
        case 15:
        case 16: scale_up<uint16_t>(picture, scale); return true;
        case 24: scale_up<Pixel24>(picture, scale); return true;
        case 32: scale_up<uint32_t>(picture, scale); return true;
        default: return false;
    }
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
    const int width = kScreenWidth * window_scale;
    const int height = kScreenHeight * window_scale;
    BITMAP *picture = picture_at_window_size();
    if (picture == nullptr) {
        // No memory for the scaled picture: the library stretches straight
        // into the window, by whole steps since the sizes divide evenly.
        stretch_blit(buffer, screen, 0, 0, kScreenWidth, kScreenHeight, 0, 0, width, height);
        return;
    }
    // The picture, and the back buffer as the game makes it, are memory
    // bitmaps whose rows scale_up reads and writes directly. Anything else,
    // or a depth scale_up does not know, is left to the library's stretch,
    // which gives the same blocks more slowly.
    if (!is_memory_bitmap(buffer) || !scale_up_at_any_depth(picture, window_scale)) {
        stretch_blit(buffer, picture, 0, 0, kScreenWidth, kScreenHeight, 0, 0, width, height);
    }
    blit(picture, screen, 0, 0, 0, 0, width, height);
}
