// SPDX-License-Identifier: MIT
// png_file.cpp -- reading and writing PNG files through libpng's simplified
// interface, which reports trouble in the image's message, never by a jump.
#include "support/png_file.h"

#include <png.h>

#include <cstdint>

// Converts between a Picture and a PNG file, going through a packed buffer of three bytes a pixel,
// red, green, blue. Writing first refuses a picture with a side of zero or less, or whose pixel
// count is not width times height, since libpng reads the buffer by those sizes alone: 2 by 3
// needs 6 pixels, 18 bytes. Both directions report failure through the return value and fill in
// the reason only when the caller gave a place for it.
bool write_png(const std::string &path, const Picture &picture, std::string *why) {
    const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    if (picture.width <= 0 || picture.height <= 0 || picture.pixels.size() != count) {
        if (why != nullptr) {
            *why = "a picture of " + std::to_string(picture.width) + " by " + std::to_string(picture.height) +
                   " cannot hold " + std::to_string(picture.pixels.size()) + " pixels";
        }
        return false;
    }
    std::vector<png_byte> bytes;
    bytes.reserve(3 * count);
    for (const Rgb &pixel : picture.pixels) {
        bytes.insert(bytes.end(), {static_cast<png_byte>(pixel.r), static_cast<png_byte>(pixel.g),
                                   static_cast<png_byte>(pixel.b)});
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    // The first 0 says the samples are plain 8-bit, the second that rows follow each other without
    // padding.
    if (png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) == 0) {
        if (why != nullptr) {
            *why = path + ": " + image.message;
        }
        return false;
    }
    return true;
}

std::optional<Picture> read_png(const std::string &path, std::string *why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // On failure libpng has already let go of the image, and says why.
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        if (why != nullptr) {
            *why = path + ": " + image.message;
        }
        return std::nullopt;
    }
    // Set between the two steps, this asks libpng to convert any colour type. PNG_IMAGE_SIZE
    // depends on it, so the buffer is sized afterwards.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        if (why != nullptr) {
            *why = path + ": " + image.message;
        }
        return std::nullopt;
    }
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.reserve(bytes.size() / 3);
    // Each step takes one pixel: a 2 by 1 picture has 6 bytes, read at 0 and 3.
    for (size_t at = 0; at + 2 < bytes.size(); at += 3) {
        picture.pixels.push_back({bytes[at], bytes[at + 1], bytes[at + 2]});
    }
    return picture;
}
