// SPDX-License-Identifier: MIT
// golden.h -- whole frames against the pictures kept in tests/golden as PNG
// files. Running the tests with TWINFLIP_UPDATE_GOLDEN=1 rewrites each
// picture from the frame drawn now: on purpose only, once the frame is right.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

// Whether the bitmap matches tests/golden/NAME.png pixel for pixel. When it
// does not, the frame drawn is written as a PNG file whose path the failure
// names, to look at beside the kept one.
::testing::AssertionResult matches_golden(BITMAP *frame, const std::string &name);
