// SPDX-License-Identifier: MIT
// The window at a scale, headless: window positions read as positions of the
// picture, the scale a desktop has room for, every pixel presented as a
// block, and a pointer at a scale recorded in the picture's own pixels.
#include "game/frame.h"
#include "game/held_pointer.h"
#include "game/input.h"
#include "render/frame_buffer.h"
#include "replay/replay_input.h"
#include "support/headless.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct PositionCase {
    const char *name;
    int scale;
    int window_position;
    int picture_size;
    int picture_position;
};
void PrintTo(const PositionCase &c, std::ostream *out) { *out << c.name; }

class WindowToPicture : public HeadlessGame, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(WindowToPicture, DividesByTheScaleAndHoldsToThePicture) {
    use_window_scale(GetParam().scale);
    EXPECT_EQ(picture_position(GetParam().window_position, GetParam().picture_size),
              GetParam().picture_position);
}

INSTANTIATE_TEST_SUITE_P(Positions, WindowToPicture,
                         ::testing::Values(PositionCase{"Scale1First", 1, 0, 640, 0},
                                           PositionCase{"Scale1Last", 1, 639, 640, 639},
                                           PositionCase{"Scale1Beyond", 1, 640, 640, 639},
                                           PositionCase{"Scale1Before", 1, -5, 480, 0},
                                           PositionCase{"Scale2BothPixelsOfABlock", 2, 155, 640, 77},
                                           PositionCase{"Scale2NextBlock", 2, 156, 640, 78},
                                           PositionCase{"Scale2LastRow", 2, 959, 480, 479},
                                           PositionCase{"Scale3FirstOfABlock", 3, 30, 640, 10},
                                           PositionCase{"Scale3LastOfABlock", 3, 32, 640, 10},
                                           PositionCase{"Scale3Before", 3, -1, 640, 0},
                                           PositionCase{"Scale4LastColumn", 4, 2559, 640, 639},
                                           PositionCase{"Scale4Beyond", 4, 4000, 480, 479}),
                         [](const auto &test) { return std::string(test.param.name); });

struct DesktopCase {
    const char *name;
    int width, height;
    int scale;
};
void PrintTo(const DesktopCase &c, std::ostream *out) { *out << c.name; }

class ScaleToFit : public ::testing::TestWithParam<DesktopCase> {};

// The largest window within nine tenths of the desktop each way.
TEST_P(ScaleToFit, PicksTheLargestWindowWithRoomToSpare) {
    EXPECT_EQ(scale_to_fit(GetParam().width, GetParam().height), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ScaleToFit,
    ::testing::Values(DesktopCase{"Unknown", 0, 0, 1}, DesktopCase{"SmallerThanTheWindow", 640, 480, 1},
                      DesktopCase{"Vga", 800, 600, 1}, DesktopCase{"Xga", 1024, 768, 1},
                      DesktopCase{"JustTooShortForTwo", 1600, 1066, 1},
                      DesktopCase{"JustTallEnoughForTwo", 1600, 1067, 2},
                      DesktopCase{"FullHd", 1920, 1080, 2}, DesktopCase{"Qhd", 2560, 1440, 2},
                      DesktopCase{"WideButShort", 5120, 1080, 2}, DesktopCase{"TallButNarrow", 1280, 2000, 1},
                      DesktopCase{"FourK", 3840, 2160, 4}, DesktopCase{"Huge", 10000, 10000, 4}),
    [](const auto &test) { return std::string(test.param.name); });

// Each scale's edge, one side at a time, the other side roomy: the
// narrowest or shortest desktop that still fits the window within nine
// tenths of it, a pixel less, and a pixel more. A window fits a width W when
// 10 * 640 * scale <= 9 * W, and a height H when 10 * 480 * scale <= 9 * H:
// widths 1423, 2134 and 2845 for scales 2, 3 and 4, heights 1067, 1600 and
// 2134. Only 1600 is exactly nine tenths of the window (14400 = 9 * 1600),
// the one place a comparison that counts equality as too small shows.
INSTANTIATE_TEST_SUITE_P(
    NineTenths, ScaleToFit,
    ::testing::Values(
        DesktopCase{"WidthUnderTwo", 1422, 4000, 1}, DesktopCase{"WidthAtTwo", 1423, 4000, 2},
        DesktopCase{"WidthOverTwo", 1424, 4000, 2}, DesktopCase{"WidthUnderThree", 2133, 4000, 2},
        DesktopCase{"WidthAtThree", 2134, 4000, 3}, DesktopCase{"WidthOverThree", 2135, 4000, 3},
        DesktopCase{"WidthUnderFour", 2844, 4000, 3}, DesktopCase{"WidthAtFour", 2845, 4000, 4},
        DesktopCase{"WidthOverFour", 2846, 4000, 4}, DesktopCase{"HeightUnderTwo", 5000, 1066, 1},
        DesktopCase{"HeightAtTwo", 5000, 1067, 2}, DesktopCase{"HeightOverTwo", 5000, 1068, 2},
        DesktopCase{"HeightUnderThree", 5000, 1599, 2}, DesktopCase{"HeightAtThree", 5000, 1600, 3},
        DesktopCase{"HeightOverThree", 5000, 1601, 3}, DesktopCase{"HeightUnderFour", 5000, 2133, 3},
        DesktopCase{"HeightAtFour", 5000, 2134, 4}, DesktopCase{"HeightOverFour", 5000, 2135, 4},
        DesktopCase{"Wqxga", 2560, 1600, 3}),
    [](const auto &test) { return std::string(test.param.name); });

// Paints the 640 by 480 picture in many colours, each pixel its own, in the
// picture's colour depth.
void paint_many_colours(BITMAP *picture) {
    const int depth = bitmap_color_depth(picture);
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            putpixel(picture, x, y, makecol_depth(depth, (x * 7 + y) % 256, (y * 3) % 256, (x ^ y) % 256));
        }
    }
}

// Every pixel of the window at the scale against the picture pixel it stands
// for, both read with `read`; the first five that differ fail the test.
template <typename Read>
void expect_blocks_of_the_picture(BITMAP *picture, BITMAP *window, int scale, Read read) {
    int wrong = 0;
    for (int y = 0; y < 480 * scale && wrong < 5; y++) {
        for (int x = 0; x < 640 * scale && wrong < 5; x++) {
            const auto want = read(picture, x / scale, y / scale);
            const auto got = read(window, x, y);
            if (got != want) {
                ADD_FAILURE() << "window pixel (" << x << ", " << y << ") at scale " << scale << " is " << got
                              << ", not " << want;
                wrong++;
            }
        }
    }
}

// The window at the scale: a memory screen of its size.
class PresentAtScale : public HeadlessGame, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        use_window_scale(scale);
        window.reset(create_bitmap(640 * scale, 480 * scale));
        ASSERT_NE(window, nullptr);
        screen = window.get();
    }

    const int scale = GetParam();
    OwnedBitmap window;
};

// A picture of many colours, each pixel its own, shown at the scale.
TEST_P(PresentAtScale, EveryPixelBecomesABlockOfScaleByScale) {
    paint_many_colours(buffer);
    present();
    expect_blocks_of_the_picture(buffer, screen, scale, pixel_at);
}

// Frame after frame, only the rectangle that changed goes to the window:
// a window pixel outside it is left as it was, the changed blocks are the
// new picture's; told that the screen was drawn on, the whole picture goes.
TEST_P(PresentAtScale, OnlyTheChangeGoesOutAfterTheFirstPicture) {
    forget_presented_picture();
    paint_many_colours(buffer);
    present();
    expect_blocks_of_the_picture(buffer, screen, scale, pixel_at);

    const int marker = makecol(1, 2, 3);
    putpixel(screen, 0, 0, marker);
    putpixel(buffer, 100, 200, makecol(250, 0, 0));
    putpixel(buffer, 300, 50, makecol(0, 250, 0));
    present();
    EXPECT_EQ(pixel_at(screen, 0, 0), (Rgb{1, 2, 3})) << "more than the change was sent";
    for (int dy = 0; dy < scale; dy++) {
        for (int dx = 0; dx < scale; dx++) {
            EXPECT_EQ(pixel_at(screen, 100 * scale + dx, 200 * scale + dy), (Rgb{250, 0, 0}));
            EXPECT_EQ(pixel_at(screen, 300 * scale + dx, 50 * scale + dy), (Rgb{0, 250, 0}));
        }
    }
    present();  // nothing changed: nothing sent
    EXPECT_EQ(pixel_at(screen, 0, 0), (Rgb{1, 2, 3}));

    // Rows one under another, each changed elsewhere than the row above, or
    // beyond it as well, and rows left alone between changes in one place:
    // every change goes out.
    const int spots[][2] = {{5, 300},   {7, 300},   {6, 301},   {639, 301}, {0, 302},   {630, 303},
                            {320, 304}, {321, 305}, {17, 305},  {18, 306},  {600, 306}, {599, 307},
                            {400, 310}, {400, 312}, {401, 314}, {200, 316}};
    for (const auto &spot : spots) {
        putpixel(buffer, spot[0], spot[1], makecol(9, 99, 199));
    }
    present();
    putpixel(screen, 0, 0, getpixel(buffer, 0, 0));
    expect_blocks_of_the_picture(buffer, screen, scale, pixel_at);

    forget_presented_picture();
    present();
    expect_blocks_of_the_picture(buffer, screen, scale, pixel_at);
}

INSTANTIATE_TEST_SUITE_P(Scales, PresentAtScale, ::testing::Values(1, 2, 3, 4),
                         [](const auto &test) { return "Scale" + std::to_string(test.param); });

struct DepthCase {
    int depth;
    int scale;
};
void PrintTo(const DepthCase &c, std::ostream *out) { *out << c.depth << " bpp at scale " << c.scale; }

// The back buffer and the window at another colour depth, as on a desktop of
// that depth; the game's own buffer is put back afterwards.
class PresentAtDepth : public HeadlessGame, public ::testing::WithParamInterface<DepthCase> {};

// Every window pixel the very value of the picture pixel it stands for.
TEST_P(PresentAtDepth, EveryPixelBecomesABlockOfTheSameValue) {
    const int depth = GetParam().depth;
    const int scale = GetParam().scale;
    use_window_scale(scale);
    const OwnedBitmap picture(create_bitmap_ex(depth, 640, 480));
    const OwnedBitmap window(create_bitmap_ex(depth, 640 * scale, 480 * scale));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(window, nullptr);
    buffer = picture.get();
    screen = window.get();
    paint_many_colours(buffer);
    present();
    // Compared as the values they hold: read as Rgb, a 15 or 16 bpp pixel would
    // be unpacked as if it were 32 bpp.
    expect_blocks_of_the_picture(buffer, screen, scale,
                                 [](BITMAP *bitmap, int x, int y) { return getpixel(bitmap, x, y); });
}

INSTANTIATE_TEST_SUITE_P(Depths, PresentAtDepth,
                         ::testing::Values(DepthCase{15, 2}, DepthCase{16, 2}, DepthCase{24, 2},
                                           DepthCase{32, 2}, DepthCase{15, 3}, DepthCase{16, 3},
                                           DepthCase{24, 3}, DepthCase{32, 3}, DepthCase{24, 4}),
                         [](const auto &test) {
                             return std::to_string(test.param.depth) + "BppAtScale" +
                                    std::to_string(test.param.scale);
                         });

class PointerAtScale : public HeadlessGame {};

// The system pointer over the window at scale 2: the game's pointer on the
// picture pixel under it, and the replay holding that pixel, not the window's.
TEST_F(PointerAtScale, IsReadAndRecordedInThePicturesPixels) {
    use_window_scale(2);
    char *text = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&text, &size);
    ASSERT_TRUE(record_input(file, 5));
    move_mouse(2 * 77 + 1, 2 * 91);
    ASSERT_TRUE(run_frames(1));
    EXPECT_EQ(mx, 77);
    EXPECT_EQ(my, 91);
    move_mouse(1279, 959);  // the window's last pixel: the board's, held
    ASSERT_TRUE(run_frames(1));
    EXPECT_EQ(mx, 137);
    EXPECT_EQ(my, 137);
    std::fclose(file);
    const std::string recorded(text, size);
    std::free(text);
    EXPECT_NE(recorded.find("\n0 at 77 91\n1 at 639 479\n"), std::string::npos) << recorded;
}

}  // namespace
