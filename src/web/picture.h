// SPDX-License-Identifier: MIT
// picture.h -- the page's own drawing: pictures, shapes, copies and the 8 by 8
// font, pixel for pixel as the desktop's library draws them.
#pragma once

#include <cstdarg>
#include <string>

namespace page {

// A picture as the library lays one out: w by h pixels of 32 bits, rows
// reachable through line[y] (so the game's own row code reads it as it reads
// a library bitmap). Pixels are stored as bytes R, G, B, A in memory (the
// canvas's ImageData order): the value is 0xAABBGGRR on a little-endian
// machine, alpha always 255.
struct Bitmap {
    int w, h;
    // The library's clip rectangle fields (cr, cb exclusive), set to the
    // whole bitmap.
    int clip, cl, cr, ct, cb;
    // h row pointers into pixels.
    unsigned char **line;
    // The rows, one block; owned by create_bitmap and destroy_bitmap.
    unsigned char *pixels;
};

// nullptr when there is no memory for it (or a size below zero).
Bitmap *create_bitmap(int w, int h);
void destroy_bitmap(Bitmap *bitmap);

// 0xFF000000 | b << 16 | g << 8 | r
int makecol(int r, int g, int b);
int getr(int colour);
int getg(int colour);
int getb(int colour);

// -1 outside the bitmap.
int getpixel(const Bitmap *bitmap, int x, int y);
void putpixel(Bitmap *bitmap, int x, int y, int colour);
// To makecol(0, 0, 0).
void clear_bitmap(Bitmap *bitmap);
void clear_to_color(Bitmap *bitmap, int colour);

void rect(Bitmap *bitmap, int x1, int y1, int x2, int y2, int colour);
void rectfill(Bitmap *bitmap, int x1, int y1, int x2, int y2, int colour);
void line(Bitmap *bitmap, int x1, int y1, int x2, int y2, int colour);
void hline(Bitmap *bitmap, int x1, int y, int x2, int colour);
void vline(Bitmap *bitmap, int x, int y1, int y2, int colour);
void circlefill(Bitmap *bitmap, int x, int y, int radius, int colour);
void blit(const Bitmap *from, Bitmap *to, int from_x, int from_y, int to_x, int to_y, int w, int h);

// Text in the library's built-in 8 by 8 font, as the library draws every
// character. background -1 is transparent.
int text_length(const char *text);
int text_height();
void textout_ex(Bitmap *bitmap, const char *text, int x, int y, int colour, int background);
void textout_centre_ex(Bitmap *bitmap, const char *text, int x, int y, int colour, int background);
void textout_right_ex(Bitmap *bitmap, const char *text, int x, int y, int colour, int background);
// The text the library's textprintf functions draw for a format and its
// arguments: read and written back character by character, and cut to the
// whole characters that fit the library's buffer of 512 bytes.
std::string format_text(const char *format, va_list arguments);
void textprintf_ex(Bitmap *bitmap, int x, int y, int colour, int background, const char *format, ...)
    __attribute__((format(printf, 6, 7)));
void textprintf_centre_ex(Bitmap *bitmap, int x, int y, int colour, int background, const char *format, ...)
    __attribute__((format(printf, 6, 7)));
void textprintf_right_ex(Bitmap *bitmap, int x, int y, int colour, int background, const char *format, ...)
    __attribute__((format(printf, 6, 7)));

}  // namespace page
