// SPDX-License-Identifier: MIT
// bitmap.h -- memory bitmaps as the headless tests use them: owned, painted
// with a colour the game never draws so that what was not drawn on shows,
// read pixel by pixel as Rgb, and wrong pixels gathered into a short message.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "support/rgb.h"

// Painted over a whole bitmap before drawing: a pixel still holding it was not drawn on.
constexpr Rgb kUntouched{1, 2, 3};

struct BitmapDeleter {
    void operator()(BITMAP *bitmap) const { destroy_bitmap(bitmap); }
};
using OwnedBitmap = std::unique_ptr<BITMAP, BitmapDeleter>;

// The colour of a pixel, whatever the bitmap's packing.
Rgb pixel_at(BITMAP *bitmap, int x, int y);

void fill_untouched(BITMAP *bitmap);

// Gathers wrong pixels and describes the first few, so that a misplaced
// board fails with a short message instead of thousands.
class PixelCheck {
public:
    void expect(int x, int y, const Rgb &want, const Rgb &got);
    ::testing::AssertionResult result() const;

private:
    int wrong_ = 0;
    std::ostringstream details_;
};
