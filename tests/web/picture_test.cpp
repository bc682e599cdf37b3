// SPDX-License-Identifier: MIT
// picture_test.cpp -- the page's own drawing held against the library's: the
// same random shapes, copies and texts drawn by both into a picture of odd
// size over the same noise, every pixel compared. A failing case names its
// seed and number, and leaves both pictures as PNG files to look at.
#include "web/picture.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/bitmap.h"
#include "support/png_file.h"

namespace {

// Odd both ways, so halving a size never comes out even by luck.
constexpr int kWidth = 67;
constexpr int kHeight = 45;
// The source of the copies: smaller than the picture, odd too.
constexpr int kSourceWidth = 29;
constexpr int kSourceHeight = 19;

// Random cases of each kind of drawing.
constexpr int kCases = 2000;

// TWINFLIP_PICTURE_SEED replays another run's cases.
unsigned seed() {
    const char *chosen = std::getenv("TWINFLIP_PICTURE_SEED");
    return chosen != nullptr ? static_cast<unsigned>(std::strtoul(chosen, nullptr, 10)) : 20261216u;
}

using Random = std::mt19937;

int between(Random &random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

// A position along a side of this many pixels: mostly around the side and a
// little over its ends, sometimes well outside, now and then very far away.
int position(Random &random, int side) {
    const int roll = between(random, 0, 9);
    if (roll < 6) return between(random, -8, side + 8);
    if (roll < 9) return between(random, -3 * side, 4 * side);
    return between(random, -5000, 5000);
}

struct Colour {
    int r, g, b;
};

Colour any_colour(Random &random) {
    return {between(random, 0, 255), between(random, 0, 255), between(random, 0, 255)};
}

// An opaque background, or (half the time) none.
struct Background {
    bool opaque;
    Colour colour;
};

Background any_background(Random &random) { return {between(random, 0, 1) == 1, any_colour(random)}; }

int library_colour(const Colour &c) { return makecol(c.r, c.g, c.b); }
int page_colour(const Colour &c) { return page::makecol(c.r, c.g, c.b); }
int library_background(const Background &b) { return b.opaque ? library_colour(b.colour) : -1; }
int page_background(const Background &b) { return b.opaque ? page_colour(b.colour) : -1; }

// Printable characters, the game's own.
std::string printable_text(Random &random, int longest) {
    std::string text(static_cast<size_t>(between(random, 0, longest)), ' ');
    for (char &c : text) c = static_cast<char>(between(random, 32, 126));
    return text;
}

// Any bytes at all: the font's other ranges as UTF-8, control characters,
// and sequences cut short or never begun.
std::string any_bytes(Random &random, int longest) {
    std::string text;
    const int length = between(random, 0, longest);
    for (int i = 0; i < length; i++) {
        switch (between(random, 0, 3)) {
            case 0: text += static_cast<char>(between(random, 1, 255)); break;
            case 1: text += static_cast<char>(between(random, 32, 126)); break;
            case 2: {  // a well-formed character of two or three bytes
                const int code = between(random, 0, 1) == 1 ? between(random, 0x80, 0x7FF) : 0x20AC;
                if (code < 0x800) {
                    text += static_cast<char>(0xC0 | code >> 6);
                } else {
                    text += static_cast<char>(0xE0 | code >> 12);
                    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
                }
                text += static_cast<char>(0x80 | (code & 0x3F));
                break;
            }
            default: text += static_cast<char>(between(random, 0x80, 0xBF)); break;  // a lone continuation
        }
    }
    return text;
}

std::string quoted(const std::string &text) {
    std::ostringstream out;
    out << '"';
    for (unsigned char c : text) {
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            out << c;
        } else {
            out << "\\x" << std::hex << static_cast<int>(c) << std::dec << "\"\"";
        }
    }
    out << '"';
    return out.str();
}

// One case: what it draws, in words, and the same call on each side.
struct Drawing {
    std::string what;
    std::function<void(BITMAP *to, BITMAP *source)> library;
    std::function<void(page::Bitmap *to, page::Bitmap *source)> page;
};

using MakeDrawing = Drawing (*)(Random &random);

std::string describe(const char *name, std::initializer_list<int> numbers) {
    std::ostringstream out;
    out << name << "(";
    const char *comma = "";
    for (int n : numbers) {
        out << comma << n;
        comma = ", ";
    }
    out << ")";
    return out.str();
}

std::string describe(const Colour &c) { return describe("colour", {c.r, c.g, c.b}); }

Drawing putpixel_drawing(int x, int y, Colour c) {
    return {describe("putpixel", {x, y}) + " " + describe(c),
            [=](BITMAP *to, BITMAP *) { putpixel(to, x, y, library_colour(c)); },
            [=](page::Bitmap *to, page::Bitmap *) { page::putpixel(to, x, y, page_colour(c)); }};
}

Drawing any_putpixel(Random &random) {
    const int x = position(random, kWidth), y = position(random, kHeight);
    return putpixel_drawing(x, y, any_colour(random));
}

Drawing any_clear(Random &random) {
    const Colour c = any_colour(random);
    if (between(random, 0, 1) == 0) {
        return {"clear_bitmap", [](BITMAP *to, BITMAP *) { clear_bitmap(to); },
                [](page::Bitmap *to, page::Bitmap *) { page::clear_bitmap(to); }};
    }
    return {"clear_to_color " + describe(c),
            [=](BITMAP *to, BITMAP *) { clear_to_color(to, library_colour(c)); },
            [=](page::Bitmap *to, page::Bitmap *) { page::clear_to_color(to, page_colour(c)); }};
}

Drawing hline_drawing(int x1, int y, int x2, Colour c) {
    return {describe("hline", {x1, y, x2}) + " " + describe(c),
            [=](BITMAP *to, BITMAP *) { hline(to, x1, y, x2, library_colour(c)); },
            [=](page::Bitmap *to, page::Bitmap *) { page::hline(to, x1, y, x2, page_colour(c)); }};
}

Drawing any_hline(Random &random) {
    const int x1 = position(random, kWidth), y = position(random, kHeight), x2 = position(random, kWidth);
    const Colour c = any_colour(random);
    return hline_drawing(x1, y, x2, c);
}

Drawing vline_drawing(int x, int y1, int y2, Colour c) {
    return {describe("vline", {x, y1, y2}) + " " + describe(c),
            [=](BITMAP *to, BITMAP *) { vline(to, x, y1, y2, library_colour(c)); },
            [=](page::Bitmap *to, page::Bitmap *) { page::vline(to, x, y1, y2, page_colour(c)); }};
}

Drawing any_vline(Random &random) {
    const int x = position(random, kWidth), y1 = position(random, kHeight), y2 = position(random, kHeight);
    const Colour c = any_colour(random);
    return vline_drawing(x, y1, y2, c);
}

Drawing rect_drawing(int x1, int y1, int x2, int y2, Colour c) {
    return {describe("rect", {x1, y1, x2, y2}) + " " + describe(c),
            [=](BITMAP *to, BITMAP *) { rect(to, x1, y1, x2, y2, library_colour(c)); },
            [=](page::Bitmap *to, page::Bitmap *) { page::rect(to, x1, y1, x2, y2, page_colour(c)); }};
}

Drawing any_rect(Random &random) {
    const int x1 = position(random, kWidth), y1 = position(random, kHeight);
    const int x2 = position(random, kWidth), y2 = position(random, kHeight);
    const Colour c = any_colour(random);
    return rect_drawing(x1, y1, x2, y2, c);
}

Drawing rectfill_drawing(int x1, int y1, int x2, int y2, Colour c) {
    return {describe("rectfill", {x1, y1, x2, y2}) + " " + describe(c),
            [=](BITMAP *to, BITMAP *) { rectfill(to, x1, y1, x2, y2, library_colour(c)); },
            [=](page::Bitmap *to, page::Bitmap *) { page::rectfill(to, x1, y1, x2, y2, page_colour(c)); }};
}

Drawing any_rectfill(Random &random) {
    const int x1 = position(random, kWidth), y1 = position(random, kHeight);
    const int x2 = position(random, kWidth), y2 = position(random, kHeight);
    const Colour c = any_colour(random);
    return rectfill_drawing(x1, y1, x2, y2, c);
}

Drawing line_drawing(int x1, int y1, int x2, int y2, Colour c);

Drawing any_line(Random &random) {
    int x1 = position(random, kWidth), y1 = position(random, kHeight);
    int x2 = position(random, kWidth), y2 = position(random, kHeight);
    // Lines at 45 degrees and straight ones, where a rounding rule shows most.
    switch (between(random, 0, 5)) {
        case 0: x2 = x1 + (y2 - y1); break;
        case 1: x2 = x1 - (y2 - y1); break;
        case 2: y2 = y1 + between(random, -1, 1); break;
        case 3: x2 = x1 + between(random, -1, 1); break;
        default: break;
    }
    return line_drawing(x1, y1, x2, y2, any_colour(random));
}

Drawing line_drawing(int x1, int y1, int x2, int y2, Colour c) {
    return {describe("line", {x1, y1, x2, y2}) + " " + describe(c),
            [=](BITMAP *to, BITMAP *) { line(to, x1, y1, x2, y2, library_colour(c)); },
            [=](page::Bitmap *to, page::Bitmap *) { page::line(to, x1, y1, x2, y2, page_colour(c)); }};
}

// Whether the library draws a circle of negative radius past its bitmap's
// edges (it leaves such a circle unclipped when its arms' tips reach just
// outside), writing over memory that is not the bitmap's: no case to compare.
bool writes_outside(int x, int y, int radius) {
    if (radius >= 0) return false;
    const int arm = -radius;
    const bool drawn = x - arm + 1 >= 0 && x + arm - 1 < kWidth && y - arm + 1 >= 0 && y + arm - 1 < kHeight;
    return drawn && (x - arm < 0 || x + arm >= kWidth || y - arm < 0 || y + arm >= kHeight);
}

Drawing circlefill_drawing(int x, int y, int radius, Colour c);

Drawing any_circlefill(Random &random) {
    int x, y, radius;
    do {
        x = position(random, kWidth);
        y = position(random, kHeight);
        const int roll = between(random, 0, 9);
        radius = roll < 2   ? between(random, -4, 2)
                 : roll < 9 ? between(random, 0, 40)
                            : between(random, 40, 300);
    } while (writes_outside(x, y, radius));
    return circlefill_drawing(x, y, radius, any_colour(random));
}

Drawing circlefill_drawing(int x, int y, int radius, Colour c) {
    return {describe("circlefill", {x, y, radius}) + " " + describe(c),
            [=](BITMAP *to, BITMAP *) { circlefill(to, x, y, radius, library_colour(c)); },
            [=](page::Bitmap *to, page::Bitmap *) { page::circlefill(to, x, y, radius, page_colour(c)); }};
}

// A size for a copy: mostly inside the source, sometimes over it, zero or less.
int copy_size(Random &random, int side) {
    const int roll = between(random, 0, 9);
    if (roll < 1) return between(random, -3, 0);
    if (roll < 8) return between(random, 1, side + 4);
    return between(random, 0, 3 * kWidth);
}

Drawing blit_drawing(int from_x, int from_y, int to_x, int to_y, int w, int h);

Drawing any_blit(Random &random) {
    const int from_x = position(random, kSourceWidth), from_y = position(random, kSourceHeight);
    const int to_x = position(random, kWidth), to_y = position(random, kHeight);
    const int w = copy_size(random, kSourceWidth), h = copy_size(random, kSourceHeight);
    return blit_drawing(from_x, from_y, to_x, to_y, w, h);
}

Drawing blit_drawing(int from_x, int from_y, int to_x, int to_y, int w, int h) {
    return {describe("blit", {from_x, from_y, to_x, to_y, w, h}),
            [=](BITMAP *to, BITMAP *source) { blit(source, to, from_x, from_y, to_x, to_y, w, h); },
            [=](page::Bitmap *to, page::Bitmap *source) {
                page::blit(source, to, from_x, from_y, to_x, to_y, w, h);
            }};
}

// A copy within the picture itself, the two places overlapping as often as not.
Drawing self_blit_drawing(int from_x, int from_y, int to_x, int to_y, int w, int h);

Drawing any_blit_onto_itself(Random &random) {
    const int from_x = position(random, kWidth), from_y = position(random, kHeight);
    const int to_x = from_x + between(random, -10, 10), to_y = from_y + between(random, -10, 10);
    const int w = copy_size(random, kWidth), h = copy_size(random, kHeight);
    return self_blit_drawing(from_x, from_y, to_x, to_y, w, h);
}

Drawing self_blit_drawing(int from_x, int from_y, int to_x, int to_y, int w, int h) {
    return {describe("blit onto itself", {from_x, from_y, to_x, to_y, w, h}),
            [=](BITMAP *to, BITMAP *) { blit(to, to, from_x, from_y, to_x, to_y, w, h); },
            [=](page::Bitmap *to, page::Bitmap *) { page::blit(to, to, from_x, from_y, to_x, to_y, w, h); }};
}

// A text placed by its left edge, its middle or its right edge.
Drawing text_drawing(int align, const std::string &text, int x, int y, Colour c, Background b) {
    const char *names[] = {"textout_ex", "textout_centre_ex", "textout_right_ex"};
    std::string what = std::string(names[align]) + " " + quoted(text) + " at " + describe("", {x, y}) + " " +
                       describe(c) + (b.opaque ? " on " + describe(b.colour) : " on nothing");
    return {what,
            [=](BITMAP *to, BITMAP *) {
                const int fg = library_colour(c), bg = library_background(b);
                if (align == 0) textout_ex(to, font, text.c_str(), x, y, fg, bg);
                if (align == 1) textout_centre_ex(to, font, text.c_str(), x, y, fg, bg);
                if (align == 2) textout_right_ex(to, font, text.c_str(), x, y, fg, bg);
            },
            [=](page::Bitmap *to, page::Bitmap *) {
                const int fg = page_colour(c), bg = page_background(b);
                if (align == 0) page::textout_ex(to, text.c_str(), x, y, fg, bg);
                if (align == 1) page::textout_centre_ex(to, text.c_str(), x, y, fg, bg);
                if (align == 2) page::textout_right_ex(to, text.c_str(), x, y, fg, bg);
            }};
}

Drawing any_text(Random &random, const std::string &text) {
    const int x = position(random, kWidth), y = position(random, kHeight);
    const Colour c = any_colour(random);
    const Background b = any_background(random);
    return text_drawing(between(random, 0, 2), text, x, y, c, b);
}

Drawing any_printable_text(Random &random) { return any_text(random, printable_text(random, 12)); }

Drawing any_bytes_text(Random &random) { return any_text(random, any_bytes(random, 8)); }

// The library's formatting never returns from some characters of six bytes
// or more (0xFD and five bytes of 0xBF, for one): no case to compare, so the
// texts it formats keep to shorter ones.
std::string without_longest_characters(std::string text) {
    for (char &c : text) {
        if (static_cast<unsigned char>(c) >= 0xFC) c = '?';
    }
    return text;
}

// The forms the game prints with: a number, a text, a label and its number.
Drawing any_textprintf(Random &random) {
    const int x = position(random, kWidth), y = position(random, kHeight);
    const Colour c = any_colour(random);
    const Background b = any_background(random);
    const int align = between(random, 0, 2), form = between(random, 0, 3);
    const int roll = between(random, 0, 9);
    const int number = roll == 0 ? between(random, INT_MIN, INT_MAX) : between(random, -1000, 100000);
    // Now and then a text longer than the library's buffer for a formatted text.
    const std::string text = roll == 1   ? (form == 3 ? without_longest_characters(any_bytes(random, 600))
                                                      : printable_text(random, 700))
                             : form == 3 ? without_longest_characters(any_bytes(random, 10))
                                         : printable_text(random, 10);
    const char *names[] = {"textprintf_ex", "textprintf_centre_ex", "textprintf_right_ex"};
    const char *forms[] = {"\"%d\"", "\"%s\"", "\"Score: %d\"", "\"%s\""};
    std::string what = std::string(names[align]) + " " + forms[form] + " " +
                       (form % 2 == 1 ? quoted(text) : std::to_string(number)) + " at " +
                       describe("", {x, y}) + " " + describe(c) +
                       (b.opaque ? " on " + describe(b.colour) : " on nothing");
    return {
        what,
        [=](BITMAP *to, BITMAP *) {
            const int fg = library_colour(c), bg = library_background(b);
            auto print = align == 0 ? textprintf_ex : align == 1 ? textprintf_centre_ex : textprintf_right_ex;
            if (form == 0) print(to, font, x, y, fg, bg, "%d", number);
            if (form % 2 == 1) print(to, font, x, y, fg, bg, "%s", text.c_str());
            if (form == 2) print(to, font, x, y, fg, bg, "Score: %d", number);
        },
        [=](page::Bitmap *to, page::Bitmap *) {
            const int fg = page_colour(c), bg = page_background(b);
            auto print = align == 0   ? page::textprintf_ex
                         : align == 1 ? page::textprintf_centre_ex
                                      : page::textprintf_right_ex;
            if (form == 0) print(to, x, y, fg, bg, "%d", number);
            if (form % 2 == 1) print(to, x, y, fg, bg, "%s", text.c_str());
            if (form == 2) print(to, x, y, fg, bg, "Score: %d", number);
        }};
}

struct Kind {
    const char *name;
    MakeDrawing make;
};
void PrintTo(const Kind &kind, std::ostream *out) { *out << kind.name; }

const Kind kKinds[] = {
    {"putpixel", any_putpixel},
    {"clear", any_clear},
    {"hline", any_hline},
    {"vline", any_vline},
    {"rect", any_rect},
    {"rectfill", any_rectfill},
    {"line", any_line},
    {"circlefill", any_circlefill},
    {"blit", any_blit},
    {"blit_onto_itself", any_blit_onto_itself},
    {"printable_text", any_printable_text},
    {"any_bytes_text", any_bytes_text},
    {"textprintf", any_textprintf},
};

struct PageBitmapDeleter {
    void operator()(page::Bitmap *bitmap) const { page::destroy_bitmap(bitmap); }
};

// A picture of the same size on each side.
struct Pair {
    OwnedBitmap library;
    std::unique_ptr<page::Bitmap, PageBitmapDeleter> page;
};

Pair pair_of(int w, int h) {
    return {OwnedBitmap(create_bitmap_ex(32, w, h)), {page::create_bitmap(w, h), {}}};
}

// The same noise on both sides, so that a pixel drawn where it should not be
// (or not drawn where it should) shows.
void paint_noise(Random &random, const Pair &pair) {
    for (int y = 0; y < pair.library->h; y++) {
        for (int x = 0; x < pair.library->w; x++) {
            const Colour c = any_colour(random);
            putpixel(pair.library.get(), x, y, library_colour(c));
            page::putpixel(pair.page.get(), x, y, page_colour(c));
        }
    }
}

// One pair's pixels over another's of the same size: the library's by its
// own copy, the page's row by row, not by the page's copy under test.
void copy_over(const Pair &from, const Pair &to) {
    blit(from.library.get(), to.library.get(), 0, 0, 0, 0, from.library->w, from.library->h);
    for (int y = 0; y < from.page->h; y++) {
        std::memcpy(to.page->line[y], from.page->line[y], 4 * static_cast<size_t>(from.page->w));
    }
}

// Pictures of noise a case starts from, one picked at random: enough that no
// case depends on one, few enough that painting them takes no time.
constexpr int kNoises = 8;

Rgb library_pixel(BITMAP *bitmap, int x, int y) {
    const int colour = getpixel(bitmap, x, y);
    return {getr(colour), getg(colour), getb(colour)};
}

Rgb page_pixel(const page::Bitmap *bitmap, int x, int y) {
    const int colour = page::getpixel(bitmap, x, y);
    return {page::getr(colour), page::getg(colour), page::getb(colour)};
}

Picture library_picture(BITMAP *bitmap) {
    Picture picture{bitmap->w, bitmap->h, {}};
    for (int y = 0; y < bitmap->h; y++)
        for (int x = 0; x < bitmap->w; x++) picture.pixels.push_back(library_pixel(bitmap, x, y));
    return picture;
}

Picture page_picture(const page::Bitmap *bitmap) {
    Picture picture{bitmap->w, bitmap->h, {}};
    for (int y = 0; y < bitmap->h; y++)
        for (int x = 0; x < bitmap->w; x++) picture.pixels.push_back(page_pixel(bitmap, x, y));
    return picture;
}

// The two pictures and the two sources of copies, the library's and the page's.
class BothPictures : public ::testing::Test {
protected:
    void SetUp() override {
        picture_ = pair_of(kWidth, kHeight);
        source_ = pair_of(kSourceWidth, kSourceHeight);
        ASSERT_TRUE(picture_.library && picture_.page && source_.library && source_.page);
        Random random(seed());
        for (int i = 0; i < kNoises; i++) {
            noise_.push_back(pair_of(kWidth, kHeight));
            source_noise_.push_back(pair_of(kSourceWidth, kSourceHeight));
            paint_noise(random, noise_.back());
            paint_noise(random, source_noise_.back());
        }
    }

    // Whether both pictures hold the same pixels, and every pixel of the
    // page's is opaque; if not, which differ, with both pictures kept.
    ::testing::AssertionResult same_pictures(const std::string &name) {
        PixelCheck check;
        bool opaque = true;
        for (int y = 0; y < kHeight; y++) {
            for (int x = 0; x < kWidth; x++) {
                check.expect(x, y, library_pixel(picture_.library.get(), x, y),
                             page_pixel(picture_.page.get(), x, y));
                opaque = opaque && picture_.page->line[y][4 * x + 3] == 255;
            }
        }
        ::testing::AssertionResult same = check.result();
        if (same && opaque) return same;
        if (!opaque) same = ::testing::AssertionFailure() << "a pixel of the page's picture is not opaque; ";
        std::filesystem::create_directories(TWINFLIP_PICTURE_FAILURES);
        const std::string stem = std::string(TWINFLIP_PICTURE_FAILURES "/") + name;
        write_png(stem + "-library.png", library_picture(picture_.library.get()));
        write_png(stem + "-page.png", page_picture(picture_.page.get()));
        return same << "\n(each pixel above as the page drew it, then as the library did; the library's "
                       "picture is "
                    << stem << "-library.png, the page's " << stem << "-page.png)";
    }

    // Draws the case both ways over the same noise and compares.
    ::testing::AssertionResult draw_both(Random &noise, const Drawing &drawing, const std::string &name) {
        const int pick = between(noise, 0, kNoises - 1);
        copy_over(noise_[pick], picture_);
        copy_over(source_noise_[pick], source_);
        drawing.library(picture_.library.get(), source_.library.get());
        drawing.page(picture_.page.get(), source_.page.get());
        return same_pictures(name);
    }

    Pair picture_, source_;
    std::vector<Pair> noise_, source_noise_;
};

class PageDrawing : public BothPictures, public ::testing::WithParamInterface<Kind> {};

// Every case of one kind from the fixed seed, each drawn over noise;
// the first case that differs ends the test.
TEST_P(PageDrawing, GivesTheLibrarysPixels) {
    const Kind &kind = GetParam();
    // Each kind its own cases, whichever kinds run.
    unsigned kind_seed = seed();
    for (const char *c = kind.name; *c != '\0'; c++)
        kind_seed = kind_seed * 31 + static_cast<unsigned char>(*c);
    Random random(kind_seed);
    for (int number = 0; number < kCases; number++) {
        const Drawing drawing = kind.make(random);
        ASSERT_TRUE(draw_both(random, drawing, std::string(kind.name) + "-" + std::to_string(number)))
            << "seed " << seed() << ", case " << number << ": " << drawing.what;
    }
}

INSTANTIATE_TEST_SUITE_P(EachKind, PageDrawing, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind> &test) {
                             return std::string(test.param.name);
                         });

// The edges that matter, whatever the seed: corners the wrong way round,
// shapes just in and just out, sizes of zero and less, the smallest and the
// largest circles, copies over every edge, texts cut by the edges and texts
// of characters the font lacks.
std::vector<Drawing> edge_cases() {
    const Colour c{250, 128, 3};
    const Background none{false, {}};
    const Background navy{true, {0, 0, 128}};
    return {
        rect_drawing(60, 40, 5, 3, c),
        rect_drawing(-1, -1, kWidth, kHeight, c),
        rect_drawing(0, 0, kWidth - 1, kHeight - 1, c),
        rect_drawing(9, 9, 9, 20, c),
        rectfill_drawing(-10, -10, -1, -1, c),
        rectfill_drawing(-10, -10, 0, 0, c),
        rectfill_drawing(kWidth + 5, 3, kWidth, 7, c),
        rectfill_drawing(kWidth + 5, kHeight + 5, -5, -5, c),
        hline_drawing(kWidth + 3, 3, -4, c),
        hline_drawing(3, kHeight, 9, c),
        vline_drawing(3, kHeight + 6, -2, c),
        vline_drawing(-1, 0, kHeight, c),
        line_drawing(5, 5, 5, 5, c),
        line_drawing(-100, -100, 200, 200, c),
        line_drawing(-20, 60, 90, -30, c),
        line_drawing(kWidth - 1, 0, 0, 1, c),
        line_drawing(0, 1, kWidth - 1, 0, c),
        circlefill_drawing(33, 22, 0, c),
        circlefill_drawing(33, 22, -1, c),
        circlefill_drawing(33, 22, -4, c),
        circlefill_drawing(33, kHeight - 2, -3, c),
        circlefill_drawing(33, 22, 1000, c),
        circlefill_drawing(-20, -20, 25, c),
        circlefill_drawing(kWidth + 10, 22, 10, c),
        blit_drawing(0, 0, 0, 0, 0, 10),
        blit_drawing(0, 0, 0, 0, 10, 0),
        blit_drawing(0, 0, 0, 0, -5, 10),
        blit_drawing(-5, -5, -7, -3, 200, 200),
        blit_drawing(kSourceWidth - 1, kSourceHeight - 1, kWidth - 1, kHeight - 1, 5, 5),
        blit_drawing(kSourceWidth, 0, 0, 0, 5, 5),
        blit_drawing(0, 0, kWidth, 0, 5, 5),
        self_blit_drawing(0, 0, 1, 1, kWidth, kHeight),
        self_blit_drawing(1, 1, 0, 0, kWidth, kHeight),
        self_blit_drawing(0, 5, 3, 5, 40, 10),
        text_drawing(0, "", 10, 10, c, navy),
        text_drawing(0, "W", -7, 5, c, navy),
        text_drawing(1, "odd", 33, 20, c, none),
        text_drawing(1, "even", 33, 20, c, navy),
        text_drawing(2, "Score", kWidth, kHeight - 1, c, navy),
        text_drawing(0,
                     "\t\x01\x7f\xc8"
                     "A\x80"
                     "B",
                     2, 2, c, navy),
        text_drawing(0, "\xc3\xa9\xe2\x82\xac\xd0\x96\xc0\x81\xff", 2, 30, c, navy),
    };
}

TEST_F(BothPictures, EdgeCasesGiveTheLibrarysPixels) {
    Random noise(seed());
    const std::vector<Drawing> cases = edge_cases();
    for (size_t number = 0; number < cases.size(); number++) {
        EXPECT_TRUE(draw_both(noise, cases[number], "edge-" + std::to_string(number)))
            << "edge case " << number << ": " << cases[number].what;
    }
}

// The page shows a picture by blitting it to its screen and handing the
// canvas the screen's bytes as they lie, w * h * 4 of them from `pixels`,
// into an ImageData: R, G, B, A a pixel, rows top to bottom with no gap.
// Read that way, and not through the page's own getpixel (which a picture
// stored in another order would fool as well as its drawing), the screen
// must hold the library's colours, opaque.
TEST_F(BothPictures, TheCanvasIsHandedTheLibrarysColoursAsItsBytes) {
    Random noise(seed());
    const std::vector<Drawing> cases = edge_cases();
    const std::unique_ptr<page::Bitmap, PageBitmapDeleter> screen(page::create_bitmap(kWidth, kHeight));
    ASSERT_TRUE(screen);
    for (size_t number = 0; number < cases.size(); number++) {
        ASSERT_TRUE(draw_both(noise, cases[number], "canvas-" + std::to_string(number)))
            << cases[number].what;
        page::blit(picture_.page.get(), screen.get(), 0, 0, 0, 0, kWidth, kHeight);
        PixelCheck check;
        bool opaque = true;
        for (int y = 0; y < kHeight; y++) {
            for (int x = 0; x < kWidth; x++) {
                const unsigned char *bytes = screen->pixels + 4 * (static_cast<size_t>(y) * kWidth + x);
                check.expect(x, y, library_pixel(picture_.library.get(), x, y),
                             {bytes[0], bytes[1], bytes[2]});
                opaque = opaque && bytes[3] == 255;
            }
        }
        ASSERT_TRUE(check.result()) << "the canvas's bytes after edge case " << number << ": "
                                    << cases[number].what;
        EXPECT_TRUE(opaque) << "a pixel the canvas is handed is not opaque";
    }
}

// A pixel outside the picture reads as -1 on both sides; the colours' parts
// come back as they went in.
TEST(PageColours, ReadBackAsTheLibraryReadsThem) {
    const Pair pair = pair_of(kWidth, kHeight);
    Random random(seed());
    for (int number = 0; number < kCases; number++) {
        const Colour c = any_colour(random);
        const int page_value = page::makecol(c.r, c.g, c.b);
        EXPECT_EQ(page::getr(page_value), getr(makecol(c.r, c.g, c.b)));
        EXPECT_EQ(page::getg(page_value), getg(makecol(c.r, c.g, c.b)));
        EXPECT_EQ(page::getb(page_value), getb(makecol(c.r, c.g, c.b)));
        EXPECT_EQ(static_cast<uint32_t>(page_value), 0xFF000000u | c.b << 16 | c.g << 8 | c.r);
        const int x = position(random, kWidth), y = position(random, kHeight);
        EXPECT_EQ(page::getpixel(pair.page.get(), x, y) == -1, getpixel(pair.library.get(), x, y) == -1)
            << "getpixel at " << x << ", " << y;
    }
}

// Texts are as wide as the library measures them, whatever their bytes, and
// the font as high.
TEST(PageText, MeasuresAsTheLibraryDoes) {
    EXPECT_EQ(page::text_height(), text_height(font));
    Random random(seed());
    for (int number = 0; number < kCases; number++) {
        const std::string text = number % 2 == 0 ? printable_text(random, 20) : any_bytes(random, 20);
        EXPECT_EQ(page::text_length(text.c_str()), text_length(font, text.c_str())) << quoted(text);
    }
}

}  // namespace
