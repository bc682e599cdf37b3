// SPDX-License-Identifier: MIT
// picture.cpp -- the page's own drawing, pixel for pixel as the desktop's
// library draws into a 32-bit memory bitmap.
#include "picture.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace page {

Bitmap *create_bitmap(int w, int h) {
    if (w < 0 || h < 0) return nullptr;
    Bitmap *bitmap = new (std::nothrow) Bitmap{};
    if (bitmap == nullptr) return nullptr;
    size_t row = static_cast<size_t>(w) * 4;
    bitmap->pixels = static_cast<unsigned char *>(std::calloc(std::max<size_t>(row * h, 1), 1));
    bitmap->line = static_cast<unsigned char **>(std::calloc(std::max(h, 1), sizeof(unsigned char *)));
    if (bitmap->pixels == nullptr || bitmap->line == nullptr) {
        destroy_bitmap(bitmap);
        return nullptr;
    }
    for (int y = 0; y < h; y++) bitmap->line[y] = bitmap->pixels + row * y;
    bitmap->w = w;
    bitmap->h = h;
    bitmap->clip = 1;
    bitmap->cl = 0;
    bitmap->ct = 0;
    bitmap->cr = w;
    bitmap->cb = h;
    return bitmap;
}

void destroy_bitmap(Bitmap *bitmap) {
    if (bitmap == nullptr) return;
    std::free(bitmap->pixels);
    std::free(bitmap->line);
    delete bitmap;
}

int makecol(int r, int g, int b) {
    unsigned value = 0xFF000000u | (b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF);
    return static_cast<int>(value);
}
int getr(int colour) { return colour & 0xFF; }
int getg(int colour) { return colour >> 8 & 0xFF; }
int getb(int colour) { return colour >> 16 & 0xFF; }

namespace {

// One pixel, already known to be inside the clip rectangle.
void plot(Bitmap *bitmap, int x, int y, int colour) {
    unsigned char *pixel = bitmap->line[y] + x * 4;
    pixel[0] = static_cast<unsigned char>(getr(colour));
    pixel[1] = static_cast<unsigned char>(getg(colour));
    pixel[2] = static_cast<unsigned char>(getb(colour));
    pixel[3] = 255;
}

bool inside_clip(const Bitmap *bitmap, int x, int y) {
    return x >= bitmap->cl && x < bitmap->cr && y >= bitmap->ct && y < bitmap->cb;
}

}  // namespace

int getpixel(const Bitmap *bitmap, int x, int y) {
    if (x < 0 || y < 0 || x >= bitmap->w || y >= bitmap->h) return -1;
    const unsigned char *pixel = bitmap->line[y] + x * 4;
    return makecol(pixel[0], pixel[1], pixel[2]);
}

void putpixel(Bitmap *bitmap, int x, int y, int colour) {
    if (inside_clip(bitmap, x, y)) plot(bitmap, x, y, colour);
}

void clear_bitmap(Bitmap *bitmap) { clear_to_color(bitmap, makecol(0, 0, 0)); }

void clear_to_color(Bitmap *bitmap, int colour) {
    rectfill(bitmap, bitmap->cl, bitmap->ct, bitmap->cr - 1, bitmap->cb - 1, colour);
}

void rectfill(Bitmap *bitmap, int x1, int y1, int x2, int y2, int colour) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    x1 = std::max(x1, bitmap->cl);
    y1 = std::max(y1, bitmap->ct);
    x2 = std::min(x2, bitmap->cr - 1);
    y2 = std::min(y2, bitmap->cb - 1);
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) plot(bitmap, x, y, colour);
}

void hline(Bitmap *bitmap, int x1, int y, int x2, int colour) { rectfill(bitmap, x1, y, x2, y, colour); }

void vline(Bitmap *bitmap, int x, int y1, int y2, int colour) { rectfill(bitmap, x, y1, x, y2, colour); }

void rect(Bitmap *bitmap, int x1, int y1, int x2, int y2, int colour) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    hline(bitmap, x1, y1, x2, colour);
    hline(bitmap, x1, y2, x2, colour);
    vline(bitmap, x1, y1, y2, colour);
    vline(bitmap, x2, y1, y2, colour);
}

void line(Bitmap *bitmap, int x1, int y1, int x2, int y2, int colour) {
    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int error = dx - dy;
    for (;;) {
        putpixel(bitmap, x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        int twice = 2 * error;
        if (twice > -dy) error -= dy, x1 += sx;
        if (twice < dx) error += dx, y1 += sy;
    }
}

void circlefill(Bitmap *bitmap, int x, int y, int radius, int colour) {
    for (int dy = -radius; dy <= radius; dy++) {
        int dx = 0;
        while ((dx + 1) * (dx + 1) + dy * dy <= radius * radius) dx++;
        hline(bitmap, x - dx, y + dy, x + dx, colour);
    }
}

void blit(const Bitmap *from, Bitmap *to, int from_x, int from_y, int to_x, int to_y, int w, int h) {
    for (int row = 0; row < h; row++)
        for (int column = 0; column < w; column++) {
            int colour = getpixel(from, from_x + column, from_y + row);
            if (colour != -1) putpixel(to, to_x + column, to_y + row, colour);
        }
}

int text_length(const char *text) { return 8 * static_cast<int>(std::strlen(text)); }

int text_height() { return 8; }

void textout_ex(Bitmap *bitmap, const char *text, int x, int y, int colour, int background) {
    if (background != -1) rectfill(bitmap, x, y, x + text_length(text) - 1, y + 7, background);
    (void)colour;
}

void textout_centre_ex(Bitmap *bitmap, const char *text, int x, int y, int colour, int background) {
    textout_ex(bitmap, text, x - text_length(text) / 2, y, colour, background);
}

void textout_right_ex(Bitmap *bitmap, const char *text, int x, int y, int colour, int background) {
    textout_ex(bitmap, text, x - text_length(text), y, colour, background);
}

namespace {

// The library writes a formatted text into a buffer of this many bytes.
constexpr int kTextBuffer = 512;

}  // namespace

void textprintf_ex(Bitmap *bitmap, int x, int y, int colour, int background, const char *format, ...) {
    char text[kTextBuffer];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    textout_ex(bitmap, text, x, y, colour, background);
}

void textprintf_centre_ex(Bitmap *bitmap, int x, int y, int colour, int background, const char *format, ...) {
    char text[kTextBuffer];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    textout_centre_ex(bitmap, text, x, y, colour, background);
}

void textprintf_right_ex(Bitmap *bitmap, int x, int y, int colour, int background, const char *format, ...) {
    char text[kTextBuffer];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    textout_right_ex(bitmap, text, x, y, colour, background);
}

}  // namespace page
