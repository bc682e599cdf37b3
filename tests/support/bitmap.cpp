// SPDX-License-Identifier: MIT
// bitmap.cpp -- owning, painting and reading the headless tests' bitmaps.
#include "support/bitmap.h"

namespace {

// The library's colour value for an Rgb, for drawing.
int colour_of(const Rgb &rgb) { return makecol(rgb.r, rgb.g, rgb.b); }

}  // namespace

Rgb pixel_at(BITMAP *bitmap, int x, int y) {
    const int value = getpixel(bitmap, x, y);
    return {getr(value), getg(value), getb(value)};
}

void fill_untouched(BITMAP *bitmap) { clear_to_color(bitmap, colour_of(kUntouched)); }

void PixelCheck::expect(int x, int y, const Rgb &want, const Rgb &got) {
    if (want == got) {
        return;
    }
    if (++wrong_ <= 5) {
        details_ << "\n  (" << x << ", " << y << ") is " << got << ", expected " << want;
    }
}

::testing::AssertionResult PixelCheck::result() const {
    if (wrong_ == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << wrong_ << " wrong pixels:" << details_.str();
}
