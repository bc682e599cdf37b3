// SPDX-License-Identifier: MIT
// library.cpp -- the page's versions of the library's system, clock, picture
// and text calls: the screen is the canvas, a rest lets the browser run, a
// file is read whole from the page's memory.
#include <allegro.h>

#include "web/page.h"

#include <emscripten.h>

#include <cstdarg>
#include <cstdio>
#include <string>

// Implements the library's system, picture and text calls on top of the page's own drawing
// functions, mostly by dropping arguments that have no meaning here and forwarding the rest.
// Drawing changes pixels in memory; the two blit calls then hand the whole screen picture to the
// canvas when the screen is their target. Text with a format is first expanded into a string, then
// drawn like plain text.
SYSTEM_DRIVER *system_driver;
char allegro_error[256];
BITMAP *screen;

namespace {

SYSTEM_DRIVER page_system = {SYSTEM_NONE};
FONT builtin_font = {8};

// Hands the canvas the whole picture: one copy out of the page's memory.
// clang-format off
EM_JS(void, put_on_canvas, (const unsigned char *pixels, int width, int height), {
    twinflipPage.present(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
});
// clang-format on

}  // namespace

FONT *font = &builtin_font;

// Its arguments are ignored and 0 reports success; from here on system_driver is no longer null.
int install_allegro(int, int *, int (*)(void (*)(void))) {
    system_driver = &page_system;
    return 0;
}

// A rest only waits: the browser runs meanwhile, and the page's events reach
// the game. What the page does around the game's rests is page_main's pause.
void rest(unsigned int milliseconds) { emscripten_sleep(milliseconds); }

std::string page_file_text(const char *path) {
    std::string text;
    FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        return text;
    }
    char chunk[4096];
    size_t got;
    // Appends by count, not up to a terminator, so zero bytes in binary files such as sounds are
    // kept. A final short chunk adds only the bytes it holds.
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        text.append(chunk, got);
    }
    std::fclose(file);
    return text;
}

void set_color_depth(int) {}

BITMAP *create_bitmap_ex(int, int width, int height) { return page::create_bitmap(width, height); }

int bitmap_color_depth(BITMAP *) { return 32; }

// Decided by pointer alone: whatever is not the screen counts as a memory bitmap.
int is_memory_bitmap(BITMAP *bitmap) { return bitmap != screen; }

void blit(BITMAP *from, BITMAP *to, int from_x, int from_y, int to_x, int to_y, int width, int height) {
    page::blit(from, to, from_x, from_y, to_x, to_y, width, height);
    // The whole screen is sent however small the copied area: at 640 by 480 that is 1228800 bytes
    // each time. Composing a frame off screen and blitting once keeps this to one copy.
    if (to == screen) {
        put_on_canvas(screen->pixels, screen->w, screen->h);
    }
}

void stretch_blit(BITMAP *from, BITMAP *to, int from_x, int from_y, int from_width, int from_height, int to_x,
                  int to_y, int to_width, int to_height) {
    // An empty target returns before the canvas is touched, so nothing is presented either.
    if (to_width <= 0 || to_height <= 0) {
        return;
    }
    for (int y = 0; y < to_height; y++) {
        for (int x = 0; x < to_width; x++) {
            // Multiplying before dividing keeps the fraction: stretching 2 pixels to 4 reads
            // source columns 0, 0, 1, 1, while dividing first would read column 0 throughout.
            const int colour = page::getpixel(from, from_x + x * from_width / to_width,
                                              from_y + y * from_height / to_height);
            // The library's getpixel answers -1 for a point outside the picture; such pixels are
            // skipped, leaving the target as it was.
            if (colour != -1) {
                page::putpixel(to, to_x + x, to_y + y, colour);
            }
        }
    }
    if (to == screen) {
        put_on_canvas(screen->pixels, screen->w, screen->h);
    }
}

// The font argument is dropped in this and the following text calls, so passing another FONT
// changes nothing.
int text_length(const FONT *, const char *text) { return page::text_length(text); }
int text_height(const FONT *) { return page::text_height(); }

void textout_ex(BITMAP *bitmap, const FONT *, const char *text, int x, int y, int colour, int background) {
    page::textout_ex(bitmap, text, x, y, colour, background);
}

void textout_centre_ex(BITMAP *bitmap, const FONT *, const char *text, int x, int y, int colour,
                       int background) {
    page::textout_centre_ex(bitmap, text, x, y, colour, background);
}

void textout_right_ex(BITMAP *bitmap, const FONT *, const char *text, int x, int y, int colour,
                      int background) {
    page::textout_right_ex(bitmap, text, x, y, colour, background);
}

void textprintf_ex(BITMAP *bitmap, const FONT *, int x, int y, int colour, int background, const char *format,
                   ...) {
    va_list arguments;
    va_start(arguments, format);
    // The text is a string of its own, so the argument list can be ended before drawing.
    const std::string text = page::format_text(format, arguments);
    va_end(arguments);
    page::textout_ex(bitmap, text.c_str(), x, y, colour, background);
}

void textprintf_centre_ex(BITMAP *bitmap, const FONT *, int x, int y, int colour, int background,
                          const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = page::format_text(format, arguments);
    va_end(arguments);
    page::textout_centre_ex(bitmap, text.c_str(), x, y, colour, background);
}

void textprintf_right_ex(BITMAP *bitmap, const FONT *, int x, int y, int colour, int background,
                         const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = page::format_text(format, arguments);
    va_end(arguments);
    page::textout_right_ex(bitmap, text.c_str(), x, y, colour, background);
}

// These report success with nothing to set up: the page's events write the mouse and key globals
// directly and call the game's callbacks.
int install_timer() { return 0; }
int install_keyboard() { return 0; }
int install_mouse() { return 0; }
void clear_keybuf() {}
