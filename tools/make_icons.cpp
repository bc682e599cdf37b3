// SPDX-License-Identifier: MIT
// make_icons.cpp -- turns twinflip's XPM icon into a PNG of any size for the
// desktop's icon theme, so the XPM the window shows stays the one picture.
// libXpm reads the XPM and libpng writes the PNG; the scaling is our own.
//
//   make_icons ICON.xpm OUTPUT.png SIZE   writes a SIZE by SIZE RGBA PNG and
//                                         exits 0, or says why not and exits 1.
//
// Scaling averages the area of the source under each output pixel. It works in
// linear light, as the eye adds light, so a small icon keeps the blocks' colour
// instead of going murky where they meet the black outlines. Transparent source
// pixels add nothing to the colour and only lower the coverage.
#include <X11/xpm.h>
#include <png.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kLargestSize = 1024;

struct Rgba {
    uint8_t r, g, b, a;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // row by row from the top
};

[[noreturn]] void fail(const std::string &why) {
    std::fprintf(stderr, "make_icons: %s\n", why.c_str());
    std::exit(1);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only what our icon may use: None, #RGB and #RRGGBB. A colour name would need
// the X server's colour database, which a build must not depend on.
Rgba parse_colour(const std::string &value) {
    std::string lower;
    for (char c : value) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower == "none") {
        return {0, 0, 0, 0};
    }
    const size_t digits = value.size() - 1;
    if (value.empty() || value[0] != '#' || (digits != 3 && digits != 6)) {
        fail("colour \"" + value + "\" is neither None nor #RGB nor #RRGGBB");
    }
    int channel[3];
    const size_t width = digits / 3;
    for (int i = 0; i < 3; i++) {
        int v = 0;
        for (size_t k = 0; k < width; k++) {
            const int d = hex_digit(value[1 + i * width + k]);
            if (d < 0) {
                fail("colour \"" + value + "\" has a character that is not hexadecimal");
            }
            v = v * 16 + d;
        }
        channel[i] = width == 1 ? v * 17 : v;
    }
    return {static_cast<uint8_t>(channel[0]), static_cast<uint8_t>(channel[1]),
            static_cast<uint8_t>(channel[2]), 255};
}

Image read_xpm(const std::string &path) {
    XpmImage xpm;
    // libXpm takes the name as char *, though it never writes to it.
    std::string name = path;
    const int status = XpmReadFileToXpmImage(name.data(), &xpm, nullptr);
    if (status != XpmSuccess) {
        fail("cannot read " + path + ": " + XpmGetErrorString(status));
    }
    std::vector<Rgba> palette;
    for (unsigned int i = 0; i < xpm.ncolors; i++) {
        const char *colour = xpm.colorTable[i].c_color;
        if (colour == nullptr) {
            XpmFreeXpmImage(&xpm);
            fail(path + ": colour " + std::to_string(i) + " has no c (colour) key");
        }
        palette.push_back(parse_colour(colour));
    }
    Image image;
    image.width = static_cast<int>(xpm.width);
    image.height = static_cast<int>(xpm.height);
    for (size_t i = 0; i < static_cast<size_t>(xpm.width) * xpm.height; i++) {
        image.pixels.push_back(palette[xpm.data[i]]);
    }
    XpmFreeXpmImage(&xpm);
    return image;
}

double to_linear(uint8_t value) {
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

uint8_t from_linear(double v) {
    const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(s, 0.0), 1.0) * 255.0));
}

// How much of source pixel `from` falls under output pixel `to`, with `scale`
// source pixels to one output pixel.
double overlap(int from, int to, double scale) {
    const double low = std::fmax(from, to * scale);
    const double high = std::fmin(from + 1.0, (to + 1) * scale);
    return std::fmax(high - low, 0.0);
}

Image scale_to(const Image &source, int size) {
    Image out;
    out.width = size;
    out.height = size;
    const double scale_x = static_cast<double>(source.width) / size;
    const double scale_y = static_cast<double>(source.height) / size;
    for (int oy = 0; oy < size; oy++) {
        for (int ox = 0; ox < size; ox++) {
            double r = 0, g = 0, b = 0, coverage = 0, area = 0;
            const int x0 = static_cast<int>(ox * scale_x);
            const int y0 = static_cast<int>(oy * scale_y);
            for (int y = y0; y < source.height && y < (oy + 1) * scale_y; y++) {
                for (int x = x0; x < source.width && x < (ox + 1) * scale_x; x++) {
                    const double weight = overlap(x, ox, scale_x) * overlap(y, oy, scale_y);
                    const Rgba &p = source.pixels[static_cast<size_t>(y) * source.width + x];
                    const double alpha = p.a / 255.0;
                    r += weight * alpha * to_linear(p.r);
                    g += weight * alpha * to_linear(p.g);
                    b += weight * alpha * to_linear(p.b);
                    coverage += weight * alpha;
                    area += weight;
                }
            }
            Rgba pixel{0, 0, 0, 0};
            if (coverage > 0) {
                pixel = {from_linear(r / coverage), from_linear(g / coverage), from_linear(b / coverage),
                         static_cast<uint8_t>(std::lround(255.0 * coverage / area))};
            }
            out.pixels.push_back(pixel);
        }
    }
    return out;
}

void write_png(const Image &image, const std::string &path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;  // 8 bits a channel, sRGB, alpha not premultiplied
    if (png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) == 0) {
        fail("cannot write " + path + ": " + png.message);
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_icons ICON.xpm OUTPUT.png SIZE\n");
        return 1;
    }
    char *end = nullptr;
    const long size = std::strtol(argv[3], &end, 10);
    if (*argv[3] == '\0' || *end != '\0' || size < 1 || size > kLargestSize) {
        fail(std::string("size ") + argv[3] + " is not a whole number from 1 to " +
             std::to_string(kLargestSize));
    }
    write_png(scale_to(read_xpm(argv[1]), static_cast<int>(size)), argv[2]);
    return 0;
}
