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

// The back buffer as it was last presented, to the screen it went to, at the
// scale it had: most frames change only the meter and the pointer, so only
// the part that changed is widened and sent to the window. Nothing is kept
// (everything is presented) until a first whole picture has gone out.
BITMAP *last_presented;
BITMAP *last_screen;
BITMAP *last_buffer;
int last_scale;

// The rectangle of the back buffer that changed, in its own pixels: columns
// left to right - 1, rows top to bottom - 1; empty when left == right.
struct Change {
    int left, right, top, bottom;
};

// Whether two runs of pixels are the same, compared as bytes.
template <typename Pixel>
bool same_pixels(const Pixel *now, const Pixel *was, int count) {
    return std::memcmp(now, was, sizeof(Pixel) * static_cast<size_t>(count)) == 0;
}

// Whether a row differs somewhere, from its first pixel to its last.
template <typename Pixel>
bool row_changed(const Pixel *now, const Pixel *was) {
    return !same_pixels(now, was, kScreenWidth);
}

// Copies the changed part of each row into last_presented, and says where
// it lies. Compared a row at a time; a changed row most often changed where
// the row above did (the meter's column, a cell), so once a row has changed
// the next is read as that stretch's two sides and the stretch itself, each
// pixel read once, and only when a side differs is the row searched from
// either end a block of pixels at a time.
template <typename Pixel>
Change find_change() {
    Change change{kScreenWidth, 0, kScreenHeight, 0};
    constexpr int kBlock = 16;
    int hint_left = 0;
    int hint_right = 0;
    for (int y = 0; y < kScreenHeight; y++) {
        const Pixel *now = reinterpret_cast<const Pixel *>(buffer->line[y]);
        Pixel *was = reinterpret_cast<Pixel *>(last_presented->line[y]);
        int left = 0;
        int right = kScreenWidth;
        if (hint_left < hint_right && same_pixels(now, was, hint_left) &&
            same_pixels(now + hint_right, was + hint_right, kScreenWidth - hint_right)) {
            // Any change lies within the stretch.
            if (same_pixels(now + hint_left, was + hint_left, hint_right - hint_left)) {
                continue;
            }
            left = hint_left;
            right = hint_right;
        } else {
            // Without a stretch to try, one comparison settles an unchanged
            // row; with one, a side already differs.
            if (hint_left == hint_right && !row_changed(now, was)) {
                continue;
            }
            while (left + kBlock <= kScreenWidth && same_pixels(now + left, was + left, kBlock)) {
                left += kBlock;
            }
            while (right - kBlock >= left &&
                   same_pixels(now + right - kBlock, was + right - kBlock, kBlock)) {
                right -= kBlock;
            }
        }
        while (same_pixels(now + left, was + left, 1)) {
            left++;
        }
        while (same_pixels(now + right - 1, was + right - 1, 1)) {
            right--;
        }
        hint_left = left;
        hint_right = right;
        std::memcpy(&was[left], &now[left], sizeof(Pixel) * static_cast<size_t>(right - left));
        change.left = std::min(change.left, left);
        change.right = std::max(change.right, right);
        change.top = std::min(change.top, y);
        change.bottom = y + 1;
    }
    if (change.top >= change.bottom) {
        change = Change{0, 0, 0, 0};
    }
    return change;
}

// Every pixel of the changed part of the back buffer as a block of scale by
// scale in the picture: each of its rows widened once, each pixel written
// scale times over, and the widened row copied to the scale - 1 rows below.
template <typename Pixel>
void scale_up(BITMAP *picture, int scale, const Change &change) {
    const size_t row_bytes = sizeof(Pixel) * static_cast<size_t>((change.right - change.left) * scale);
    for (int y = change.top; y < change.bottom; y++) {
        const Pixel *from = reinterpret_cast<const Pixel *>(buffer->line[y]);
        Pixel *first = reinterpret_cast<Pixel *>(picture->line[y * scale]) + change.left * scale;
        Pixel *to = first;
        for (int x = change.left; x < change.right; x++) {
            const Pixel pixel = from[x];
            for (int copy = 0; copy < scale; copy++) {
                *to++ = pixel;
            }
        }
        for (int copy = 1; copy < scale; copy++) {
            std::memcpy(reinterpret_cast<Pixel *>(picture->line[y * scale + copy]) + change.left * scale,
                        first, row_bytes);
        }
    }
}

// What changed since the last picture presented, widened into the picture
// when the window is scaled; false, and nothing done, for a depth this does
// not know.
template <typename Pixel>
bool change_of(BITMAP *picture, int scale, Change &change) {
    change = find_change<Pixel>();
    if (picture != nullptr) {
        scale_up<Pixel>(picture, scale, change);
    }
    return true;
}

bool change_at_any_depth(BITMAP *picture, int scale, Change &change) {
    switch (bitmap_color_depth(buffer)) {
        case 8: return change_of<uint8_t>(picture, scale, change);
        case 15:
        case 16: return change_of<uint16_t>(picture, scale, change);
        case 24: return change_of<Pixel24>(picture, scale, change);
        case 32: return change_of<uint32_t>(picture, scale, change);
        default: return false;
    }
}

// Whether last_presented holds what the screen shows of this back buffer
// at this scale, so that only a change need go out.
bool screen_holds_the_last_picture(BITMAP *picture) {
    return last_presented != nullptr && last_screen == screen && last_buffer == buffer &&
           last_scale == window_scale && (window_scale == 1 || picture != nullptr) &&
           is_memory_bitmap(buffer) && buffer->w == kScreenWidth && buffer->h == kScreenHeight &&
           bitmap_color_depth(last_presented) == bitmap_color_depth(buffer);
}

// Keeps the back buffer as it now is, presented whole; false when there is
// no memory for the copy, and then nothing is kept.
void keep_whole_picture() {
    if (last_presented != nullptr && bitmap_color_depth(last_presented) != bitmap_color_depth(buffer)) {
        destroy_bitmap(last_presented);
        last_presented = nullptr;
    }
    const bool full_size = buffer->w == kScreenWidth && buffer->h == kScreenHeight;
    if (last_presented == nullptr && full_size) {
        last_presented = create_bitmap_ex(bitmap_color_depth(buffer), kScreenWidth, kScreenHeight);
    }
    if (last_presented == nullptr || !full_size) {
        last_screen = nullptr;
        return;
    }
    blit(buffer, last_presented, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
    last_screen = screen;
    last_buffer = buffer;
    last_scale = window_scale;
}

// The whole picture, as before anything was kept.
void present_whole(BITMAP *picture) {
    const int width = kScreenWidth * window_scale;
    const int height = kScreenHeight * window_scale;
    if (window_scale == 1) {
        blit(buffer, screen, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
    } else if (picture == nullptr) {
        // No memory for the scaled picture: the library stretches straight
        // into the window, by whole steps since the sizes divide evenly.
        stretch_blit(buffer, screen, 0, 0, kScreenWidth, kScreenHeight, 0, 0, width, height);
    } else {
        // The picture, and the back buffer as the game makes it, are memory
        // bitmaps whose rows scale_up reads and writes directly. Anything
        // else, or a depth scale_up does not know, is left to the library's
        // stretch, which gives the same blocks more slowly.
        const Change whole{0, kScreenWidth, 0, kScreenHeight};
        bool scaled = is_memory_bitmap(buffer);
        if (scaled) {
            switch (bitmap_color_depth(buffer)) {
                case 8: scale_up<uint8_t>(picture, window_scale, whole); break;
                case 15:
                case 16: scale_up<uint16_t>(picture, window_scale, whole); break;
                case 24: scale_up<Pixel24>(picture, window_scale, whole); break;
                case 32: scale_up<uint32_t>(picture, window_scale, whole); break;
                default: scaled = false;
            }
        }
        if (!scaled) {
            stretch_blit(buffer, picture, 0, 0, kScreenWidth, kScreenHeight, 0, 0, width, height);
        }
        blit(picture, screen, 0, 0, 0, 0, width, height);
    }
    keep_whole_picture();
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

void forget_presented_picture() { last_screen = nullptr; }

void present() {
    BITMAP *picture = window_scale == 1 ? nullptr : picture_at_window_size();
    Change change{};
    if (!screen_holds_the_last_picture(picture) || !change_at_any_depth(picture, window_scale, change)) {
        present_whole(picture);
        return;
    }
    if (change.left == change.right) {
        return;
    }
    // The changed rectangle in one update, so no one ever sees half of one
    // frame over half of the last.
    const int scale = window_scale;
    blit(window_scale == 1 ? buffer : picture, screen, change.left * scale, change.top * scale,
         change.left * scale, change.top * scale, (change.right - change.left) * scale,
         (change.bottom - change.top) * scale);
}
