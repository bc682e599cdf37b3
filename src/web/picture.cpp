// SPDX-License-Identifier: MIT
// picture.cpp -- the page's own drawing, pixel for pixel as the desktop's
// library draws into a 32-bit memory bitmap.
#include "picture.h"

#include "font_glyphs.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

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

// A colour as its four bytes in memory.
struct Bytes {
    unsigned char rgba[4];
};

Bytes bytes_of(int colour) {
    return {{static_cast<unsigned char>(getr(colour)), static_cast<unsigned char>(getg(colour)),
             static_cast<unsigned char>(getb(colour)), 255}};
}

// One pixel, already known to be inside the clip rectangle.
void plot(Bitmap *bitmap, int x, int y, int colour) {
    std::memcpy(bitmap->line[y] + 4 * x, bytes_of(colour).rgba, 4);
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
    if (x1 > x2) return;
    // The first row pixel by pixel, the others copies of it: a whole frame
    // is cleared this way every frame.
    const Bytes paint = bytes_of(colour);
    const size_t width = static_cast<size_t>(x2 - x1 + 1) * 4;
    for (int y = y1; y <= y2; y++) {
        unsigned char *row = bitmap->line[y] + 4 * x1;
        if (y == y1) {
            for (size_t at = 0; at < width; at += 4) std::memcpy(row + at, paint.rgba, 4);
        } else {
            std::memcpy(row, bitmap->line[y1] + 4 * x1, width);
        }
    }
}

void hline(Bitmap *bitmap, int x1, int y, int x2, int colour) { rectfill(bitmap, x1, y, x2, y, colour); }

void vline(Bitmap *bitmap, int x, int y1, int y2, int colour) { rectfill(bitmap, x, y1, x, y2, colour); }

void rect(Bitmap *bitmap, int x1, int y1, int x2, int y2, int colour) {
    hline(bitmap, x1, y1, x2, colour);
    hline(bitmap, x1, y2, x2, colour);
    vline(bitmap, x1, y1, y2, colour);
    vline(bitmap, x2, y1, y2, colour);
}

void line(Bitmap *bitmap, int x1, int y1, int x2, int y2, int colour) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // Along the longer axis one pixel a step; across it, a step whenever the
    // error, kept in doubled units, comes to half a pixel or more.
    const int along = std::max(dx, dy), across = std::min(dx, dy);
    int error = 2 * across - along;
    int x = x1, y = y1;
    for (int step = 0; step <= along; step++) {
        putpixel(bitmap, x, y, colour);
        if (error >= 0) {
            if (dx >= dy) {
                y += sy;
            } else {
                x += sx;
            }
            error -= 2 * along;
        }
        error += 2 * across;
        if (dx >= dy) {
            x += sx;
        } else {
            y += sy;
        }
    }
}

void circlefill(Bitmap *bitmap, int x, int y, int radius, int colour) {
    // The library passes over a circle whose box, grown by a pixel, lies
    // wholly outside the clip rectangle. That loses nothing of a circle, but
    // a negative radius draws a small cross with its arms |radius| long, and
    // the box then runs the wrong way round: the cross is drawn only where
    // it lies inside but for its arms' tips.
    if (x - radius - 1 >= bitmap->cr || y - radius - 1 >= bitmap->cb || x + radius + 1 < bitmap->cl ||
        y + radius + 1 < bitmap->ct) {
        return;
    }
    // The midpoint walk over one eighth of the circle: column across from 0,
    // row down from the radius, until they meet. Each step's row is drawn as
    // a span at once; the spans of the rows further out only once their
    // width is final, as the walk leaves their row.
    int across = 0, down = radius;
    int decision = 1 - radius;
    do {
        hline(bitmap, x - down, y - across, x + down, colour);
        if (across != 0) hline(bitmap, x - down, y + across, x + down, colour);
        if (decision < 0) {
            decision += 2 * across + 3;
        } else {
            if (across != down) {
                hline(bitmap, x - across, y - down, x + across, colour);
                if (down != 0) hline(bitmap, x - across, y + down, x + across, colour);
            }
            decision += 2 * (across - down) + 5;
            down--;
        }
        across++;
    } while (across <= down);
}

void blit(const Bitmap *from, Bitmap *to, int from_x, int from_y, int to_x, int to_y, int w, int h) {
    // The source is cut to its bitmap, the destination to its clip rectangle.
    if (from_x < 0) w += from_x, to_x -= from_x, from_x = 0;
    if (from_y < 0) h += from_y, to_y -= from_y, from_y = 0;
    w = std::min(w, from->w - from_x);
    h = std::min(h, from->h - from_y);
    if (to_x < to->cl) w -= to->cl - to_x, from_x += to->cl - to_x, to_x = to->cl;
    if (to_y < to->ct) h -= to->ct - to_y, from_y += to->ct - to_y, to_y = to->ct;
    w = std::min(w, to->cr - to_x);
    h = std::min(h, to->cb - to_y);
    if (w <= 0 || h <= 0) return;
    // Within one bitmap, rows are copied in the order that reads each before
    // it is written over.
    const bool upwards = from == to && to_y > from_y;
    for (int i = 0; i < h; i++) {
        const int row = upwards ? h - 1 - i : i;
        std::memmove(to->line[to_y + row] + 4 * to_x, from->line[from_y + row] + 4 * from_x,
                     static_cast<size_t>(w) * 4);
    }
}

namespace {

// The next character of a UTF-8 text, as the library reads one, moving past
// it: a sequence cut short gives '^' and leaves the byte that cut it for
// the next character; a byte that begins no sequence gives its low bits
// (so a lone 0x80 reads as 0, the text's end).
int next_character(const unsigned char *&text) {
    int first = *text++;
    if (first < 0x80) return first;
    int length = 1;
    while (length < 8 && (first & (0x80 >> length)) != 0) length++;
    // Kept in 32 bits, as the library keeps it: the longest sequences run over.
    uint32_t character = first & ((1u << (8 - length)) - 1);
    for (int i = 1; i < length; i++) {
        if ((*text & 0xC0) != 0x80) return '^';
        character = character << 6 | (*text++ & 0x3Fu);
    }
    return static_cast<int>(character);
}

// The glyph a character is drawn with: its own, or the stand-in's.
const unsigned char *glyph(int character) {
    int index = 0;
    for (const FontRange &range : kFontRanges) {
        if (character >= range.first && character <= range.last)
            return kFontGlyphs[index + character - range.first];
        index += range.last - range.first + 1;
    }
    return glyph(kFontStandIn);
}

}  // namespace

int text_length(const char *text) {
    const unsigned char *at = reinterpret_cast<const unsigned char *>(text);
    int characters = 0;
    while (next_character(at) != 0) characters++;
    return 8 * characters;
}

int text_height() { return 8; }

void textout_ex(Bitmap *bitmap, const char *text, int x, int y, int colour, int background) {
    const unsigned char *at = reinterpret_cast<const unsigned char *>(text);
    for (int character = next_character(at); character != 0; character = next_character(at), x += 8) {
        const unsigned char *rows = glyph(character);
        for (int row = 0; row < 8; row++) {
            for (int column = 0; column < 8; column++) {
                if ((rows[row] & 0x80 >> column) != 0) {
                    putpixel(bitmap, x + column, y + row, colour);
                } else if (background != -1) {
                    putpixel(bitmap, x + column, y + row, background);
                }
            }
        }
    }
}

void textout_centre_ex(Bitmap *bitmap, const char *text, int x, int y, int colour, int background) {
    textout_ex(bitmap, text, x - text_length(text) / 2, y, colour, background);
}

void textout_right_ex(Bitmap *bitmap, const char *text, int x, int y, int colour, int background) {
    textout_ex(bitmap, text, x - text_length(text), y, colour, background);
}

namespace {

// The library writes a formatted text into a buffer of this many bytes.
constexpr size_t kTextBuffer = 512;

// A character back in UTF-8, as the library writes it: in as many bytes as
// its value needs, up to six.
size_t encode(uint32_t character, char *out) {
    if (character < 0x80) {
        out[0] = static_cast<char>(character);
        return 1;
    }
    size_t length = 2;
    while (length < 6 && character >= 1u << (5 * length + 1)) length++;
    for (size_t i = length - 1; i > 0; i--, character >>= 6)
        out[i] = static_cast<char>(0x80 | (character & 0x3F));
    out[0] = static_cast<char>((0xFF00u >> length) | character);
    return length;
}

}  // namespace

std::string format_text(const char *format, va_list arguments) {
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::vector<char> whole(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    if (length > 0) std::vsnprintf(whole.data(), whole.size(), format, arguments);
    // Read back and written again character by character, as the library
    // formats, and cut after the last whole character that fits its buffer
    // with the end's zero.
    const unsigned char *at = reinterpret_cast<const unsigned char *>(whole.data());
    std::string text;
    for (int character = next_character(at); character != 0; character = next_character(at)) {
        char bytes[6];
        const size_t size = encode(static_cast<uint32_t>(character), bytes);
        if (text.size() + size >= kTextBuffer) break;
        text.append(bytes, size);
    }
    return text;
}

void textprintf_ex(Bitmap *bitmap, int x, int y, int colour, int background, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = format_text(format, arguments);
    va_end(arguments);
    textout_ex(bitmap, text.c_str(), x, y, colour, background);
}

void textprintf_centre_ex(Bitmap *bitmap, int x, int y, int colour, int background, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = format_text(format, arguments);
    va_end(arguments);
    textout_centre_ex(bitmap, text.c_str(), x, y, colour, background);
}

void textprintf_right_ex(Bitmap *bitmap, int x, int y, int colour, int background, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = format_text(format, arguments);
    va_end(arguments);
    textout_right_ex(bitmap, text.c_str(), x, y, colour, background);
}

}  // namespace page
