// SPDX-License-Identifier: MIT
// golden.cpp -- comparing frames with the kept pictures, and rewriting them on request.
#include "support/golden.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/bitmap.h"
#include "support/png_file.h"

namespace {

// Turns a drawn frame into a Picture and checks it pixel by pixel against the PNG kept under the
// same name, or overwrites that PNG when the environment asks for it. A mismatch leaves the drawn
// frame in the failures folder for comparison, and a later match removes it again.
Picture picture_of(BITMAP *bitmap) {
    Picture picture;
    picture.width = bitmap->w;
    picture.height = bitmap->h;
    picture.pixels.reserve(static_cast<size_t>(bitmap->w) * static_cast<size_t>(bitmap->h));
    for (int y = 0; y < bitmap->h; y++) {
        for (int x = 0; x < bitmap->w; x++) {
            picture.pixels.push_back(pixel_at(bitmap, x, y));
        }
    }
    return picture;
}

bool updating() {
    const char *update = std::getenv("TWINFLIP_UPDATE_GOLDEN");
    // Just the exact value "1" switches rewriting on; "0", "true" or an unset variable compare as
    // usual. The null test has to come first, since a std::string cannot be built from a null
    // pointer.
    return update != nullptr && std::string(update) == "1";
}

}  // namespace

::testing::AssertionResult matches_golden(BITMAP *frame, const std::string &name) {
    const std::string path = std::string(TWINFLIP_TEST_SOURCE_DIR "/golden/") + name + ".png";
    const Picture drawn = picture_of(frame);
    std::string why;
    // Rewriting returns before any comparison, so such a run succeeds whatever was drawn, provided
    // the file can be written.
    if (updating()) {
        if (!write_png(path, drawn, &why)) {
            return ::testing::AssertionFailure() << "could not rewrite " << why;
        }
        std::printf("rewrote %s\n", path.c_str());
        return ::testing::AssertionSuccess();
    }
    const std::optional<Picture> kept = read_png(path, &why);
    if (!kept) {
        return ::testing::AssertionFailure()
               << "no kept picture (" << why
               << "); make it with TWINFLIP_UPDATE_GOLDEN=1 once the frame is right";
    }
    ::testing::AssertionResult same = ::testing::AssertionSuccess();
    // Sizes must agree before the loops below, which use the drawn frame's coordinates to index
    // the kept picture as well.
    if (kept->width != drawn.width || kept->height != drawn.height) {
        same = ::testing::AssertionFailure() << path << " is " << kept->width << " by " << kept->height
                                             << ", the frame " << drawn.width << " by " << drawn.height;
    } else {
        PixelCheck check;
        for (int y = 0; y < drawn.height; y++) {
            for (int x = 0; x < drawn.width; x++) {
                check.expect(x, y, kept->at(x, y), drawn.at(x, y));
            }
        }
        same = check.result();
    }
    const std::string saved = std::string(TWINFLIP_GOLDEN_FAILURES "/") + name + ".png";
    if (same) {
        // A frame kept from an earlier failure would mislead whoever looks later.
        std::error_code ignored;
        // The error_code form does not throw on a file system error, and having no file to remove,
        // as after an earlier pass, is not an error at all.
        std::filesystem::remove(saved, ignored);
        return same;
    }
    std::filesystem::create_directories(TWINFLIP_GOLDEN_FAILURES);
    // Either outcome only adds a line to the message; the result stays a failure.
    if (write_png(saved, drawn, &why)) {
        same << "\nthe frame drawn is in " << saved << ", beside the kept " << path;
    } else {
        same << "\nthe frame drawn could not be kept: " << why;
    }
    return same;
}
