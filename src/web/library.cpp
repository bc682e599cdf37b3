// SPDX-License-Identifier: MIT
// library.cpp -- the page's versions of the library's system, clock, picture
// and text calls: the screen is the canvas, a rest lets the browser run.
#include <allegro.h>

#include "platform.h"
#include "web/page.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdarg>
#include <string>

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
// The moments the game starts and ends a rest: what it did between two rests
// (a look, a frame's drawing and its presenting) is what the page's benchmark
// measures.
EM_JS(void, rest_begins, (), { twinflipPage.restBegins(); });
EM_JS(void, rest_ends, (), { twinflipPage.restEnds(); });
// clang-format on

}  // namespace

FONT *font = &builtin_font;

int install_allegro(int, int *, int (*)(void (*)(void))) {
    system_driver = &page_system;
    return 0;
}

unsigned int page_clock_divisor = 1;

namespace {
// Rests the quick clock has passed over since the page last let the browser run.
unsigned int rests_passed;
}  // namespace

namespace {

// A rest in steps of a frame at most, so that the player's leaving ends it
// within a frame (a verdict's rest lasts a second and a half), and a replay's
// speed changed during it counts for what is left of it.
void sleep_in_steps(unsigned int milliseconds) {
    unsigned int speed = game_speed;
    double left = milliseconds;
    while (!page_leave_waiting()) {
        if (game_speed != speed) {
            left = left * speed / game_speed;
            speed = game_speed;
        }
        const unsigned int step = static_cast<unsigned int>(std::min(left, static_cast<double>(kFramePause)));
        const double before = emscripten_get_now();
        emscripten_sleep(step);
        left -= emscripten_get_now() - before;
        if (left < 1) {
            return;
        }
    }
    // The browser still runs once before the game leaves.
    emscripten_sleep(0);
}

}  // namespace

void rest(unsigned int milliseconds) {
    rest_begins();
    page_before_rest();
    page_feed_look();
    // A rest that the quick clock makes nothing lets the browser run only
    // every so often, so that the page still answers and shows frames.
    const unsigned int asked = milliseconds / page_clock_divisor;
    if (asked > 0 || page_clock_divisor == 1 || ++rests_passed >= 16) {
        rests_passed = 0;
        sleep_in_steps(asked);
    }
    rest_ends();
}

void set_color_depth(int) {}

BITMAP *create_bitmap_ex(int, int width, int height) { return page::create_bitmap(width, height); }

int bitmap_color_depth(BITMAP *) { return 32; }

int is_memory_bitmap(BITMAP *bitmap) { return bitmap != screen; }

void blit(BITMAP *from, BITMAP *to, int from_x, int from_y, int to_x, int to_y, int width, int height) {
    page::blit(from, to, from_x, from_y, to_x, to_y, width, height);
    if (to == screen) {
        put_on_canvas(screen->pixels, screen->w, screen->h);
    }
}

void stretch_blit(BITMAP *from, BITMAP *to, int from_x, int from_y, int from_width, int from_height, int to_x,
                  int to_y, int to_width, int to_height) {
    if (to_width <= 0 || to_height <= 0) {
        return;
    }
    for (int y = 0; y < to_height; y++) {
        for (int x = 0; x < to_width; x++) {
            const int colour = page::getpixel(from, from_x + x * from_width / to_width,
                                              from_y + y * from_height / to_height);
            if (colour != -1) {
                page::putpixel(to, to_x + x, to_y + y, colour);
            }
        }
    }
    if (to == screen) {
        put_on_canvas(screen->pixels, screen->w, screen->h);
    }
}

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

int install_timer() { return 0; }
int install_keyboard() { return 0; }
int install_mouse() { return 0; }
void clear_keybuf() {}
