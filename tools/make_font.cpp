// SPDX-License-Identifier: MIT
// make_font.cpp -- reads the library's built-in 8 by 8 font back from its own
// drawing and writes it as a C++ header, so the page draws text with the very
// glyphs the desktop game shows.
//
//   make_font OUTPUT.h   writes the header and exits 0, or says why not and exits 1.
//
// Every character of every range the font holds is drawn into a memory bitmap
// and read back pixel by pixel; a character outside them all is drawn too, to
// learn which glyph the library puts in its place.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kGlyphSize = 8;

struct Range {
    int first, last;
};

[[noreturn]] void fail(const std::string &why) {
    std::fprintf(stderr, "make_font: %s\n", why.c_str());
    std::exit(1);
}

// The eight rows of a character's glyph, the leftmost pixel in each row's top bit.
std::vector<int> glyph_rows(BITMAP *cell, int character) {
    char text[16] = {};
    usetc(text, character);
    if (text_length(font, text) != kGlyphSize) {
        fail("character " + std::to_string(character) + " is not " + std::to_string(kGlyphSize) +
             " pixels wide");
    }
    const int ink = makecol(255, 255, 255);
    clear_to_color(cell, makecol(0, 0, 0));
    textout_ex(cell, font, text, 0, 0, ink, -1);
    std::vector<int> rows;
    for (int y = 0; y < kGlyphSize; y++) {
        int row = 0;
        for (int x = 0; x < kGlyphSize; x++) {
            if (getpixel(cell, x, y) == ink) row |= 0x80 >> x;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_font OUTPUT.h\n");
        return 1;
    }
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) fail("cannot start the library");
    if (get_uformat() != U_UTF8) fail("the library's texts are not UTF-8");
    if (text_height(font) != kGlyphSize)
        fail("the font is not " + std::to_string(kGlyphSize) + " pixels high");
    set_color_depth(32);
    BITMAP *cell = create_bitmap(kGlyphSize, kGlyphSize);
    if (cell == nullptr) fail("no memory for a bitmap");

    std::vector<Range> ranges;
    for (int i = 0; i < get_font_ranges(font); i++) {
        ranges.push_back({get_font_range_begin(font, i), get_font_range_end(font, i)});
    }
    if (ranges.empty() || ranges.front().first <= 1) fail("the font's ranges leave no character out");

    // Character 1 is in no range: whichever glyph it shows is the stand-in.
    const std::vector<int> missing = glyph_rows(cell, 1);
    int stand_in = -1;
    std::string table;
    int glyphs = 0;
    for (const Range &range : ranges) {
        for (int character = range.first; character <= range.last; character++) {
            const std::vector<int> rows = glyph_rows(cell, character);
            if (rows == missing && stand_in == -1) stand_in = character;
            table += "    {";
            for (int y = 0; y < kGlyphSize; y++) {
                char row[8];
                std::snprintf(row, sizeof row, "0x%02x%s", rows[y], y + 1 < kGlyphSize ? ", " : "");
                table += row;
            }
            table += "},  // " + std::to_string(character) + "\n";
            glyphs++;
        }
    }
    if (stand_in == -1) fail("the glyph drawn for a character outside the font is none of its own");
    destroy_bitmap(cell);

    FILE *out = std::fopen(argv[1], "w");
    if (out == nullptr) fail(std::string("cannot write ") + argv[1]);
    std::fprintf(out,
                 "// font_glyphs.h -- the library's built-in 8 by 8 font, read back from its own drawing\n"
                 "// by make_font. Do not edit.\n"
                 "#pragma once\n\n"
                 "// Characters first to last of each range have glyphs, one after another in\n"
                 "// kFontGlyphs, range after range.\n"
                 "struct FontRange {\n    int first, last;\n};\n"
                 "constexpr FontRange kFontRanges[] = {\n");
    for (const Range &range : ranges) std::fprintf(out, "    {%d, %d},\n", range.first, range.last);
    std::fprintf(out,
                 "};\n\n"
                 "// A character in no range is drawn as this one.\n"
                 "constexpr int kFontStandIn = %d;\n\n"
                 "// Eight rows a glyph, the leftmost pixel in each row's top bit.\n"
                 "constexpr unsigned char kFontGlyphs[%d][8] = {\n%s};\n",
                 stand_in, glyphs, table.c_str());
    if (std::fclose(out) != 0) fail(std::string("cannot write ") + argv[1]);
    return 0;
}
