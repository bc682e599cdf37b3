// make_icons.cpp -- turns twinflip's XPM icon into a PNG of any size for the
// desktop's icon theme, so the XPM the window shows stays the one picture.
//
//   make_icons ICON.xpm OUTPUT.png SIZE   writes a SIZE by SIZE RGBA PNG and
//                                         exits 0, or says why not and exits 1.
//
// Scaling averages the area of the source under each output pixel. It works in
// linear light, as the eye adds light, so a small icon keeps the blocks' colour
// instead of going murky where they meet the black outlines. Transparent source
// pixels add nothing to the colour and only lower the coverage.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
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

// The string literals of a C source, in order, with the comments left out:
// an XPM is nothing else once its declaration is skipped.
std::vector<std::string> string_literals(const std::string &source) {
    std::vector<std::string> literals;
    size_t at = 0;
    while (at < source.size()) {
        if (source.compare(at, 2, "/*") == 0) {
            const size_t end = source.find("*/", at + 2);
            if (end == std::string::npos) {
                fail("a comment is never closed");
            }
            at = end + 2;
        } else if (source.compare(at, 2, "//") == 0) {
            at = source.find('\n', at);
        } else if (source[at] == '"') {
            std::string literal;
            at++;
            while (at < source.size() && source[at] != '"' && source[at] != '\n') {
                if (source[at] == '\\' && at + 1 < source.size()) {
                    at++;
                }
                literal += source[at++];
            }
            if (at >= source.size() || source[at] != '"') {
                fail("a string is never closed");
            }
            at++;
            literals.push_back(literal);
        } else {
            at++;
        }
    }
    return literals;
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
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        fail("cannot read " + path);
    }
    std::stringstream text;
    text << file.rdbuf();
    const std::vector<std::string> lines = string_literals(text.str());
    if (lines.empty()) {
        fail(path + " holds no XPM image");
    }

    Image image;
    int colours = 0;
    int chars_per_pixel = 0;
    std::istringstream values(lines[0]);
    if (!(values >> image.width >> image.height >> colours >> chars_per_pixel) || image.width <= 0 ||
        image.height <= 0 || colours <= 0 || chars_per_pixel <= 0) {
        fail(path + ": the first line must give width, height, colours and characters per pixel");
    }
    if (lines.size() != static_cast<size_t>(1 + colours + image.height)) {
        fail(path + ": expected " + std::to_string(1 + colours + image.height) + " lines, found " +
             std::to_string(lines.size()));
    }

    std::map<std::string, Rgba> palette;
    for (int i = 0; i < colours; i++) {
        const std::string &line = lines[1 + i];
        if (line.size() < static_cast<size_t>(chars_per_pixel)) {
            fail(path + ": colour line \"" + line + "\" is too short");
        }
        std::istringstream words(line.substr(chars_per_pixel));
        std::string key;
        std::string value;
        bool found = false;
        while (words >> key >> value) {
            if (key == "c") {
                found = true;
                break;
            }
        }
        if (!found) {
            fail(path + ": colour line \"" + line + "\" has no c (colour) key");
        }
        palette[line.substr(0, chars_per_pixel)] = parse_colour(value);
    }

    for (int y = 0; y < image.height; y++) {
        const std::string &row = lines[1 + colours + y];
        if (row.size() != static_cast<size_t>(image.width * chars_per_pixel)) {
            fail(path + ": row " + std::to_string(y) + " is not " + std::to_string(image.width) +
                 " pixels wide");
        }
        for (int x = 0; x < image.width; x++) {
            const auto colour = palette.find(row.substr(x * chars_per_pixel, chars_per_pixel));
            if (colour == palette.end()) {
                fail(path + ": row " + std::to_string(y) + " uses a colour it never defines");
            }
            image.pixels.push_back(colour->second);
        }
    }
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

uint32_t crc32(const uint8_t *data, size_t length, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < length; i++) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

uint32_t adler32(const std::vector<uint8_t> &data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void put_u32(std::vector<uint8_t> &out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void put_chunk(std::vector<uint8_t> &png, const char *type, const std::vector<uint8_t> &data) {
    put_u32(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put_u32(png, crc32(png.data() + start, png.size() - start));
}

// A zlib stream of stored (uncompressed) deflate blocks: icons are small, and
// this needs no compression library.
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t> &raw) {
    constexpr size_t kLargestBlock = 65535;
    std::vector<uint8_t> out{0x78, 0x01};
    size_t at = 0;
    do {
        const size_t length = std::min(kLargestBlock, raw.size() - at);
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<uint8_t>(length));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(~length));
        out.push_back(static_cast<uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + at, raw.begin() + at + length);
        at += length;
    } while (at < raw.size());
    put_u32(out, adler32(raw));
    return out;
}

void write_png(const Image &image, const std::string &path) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < image.height; y++) {
        raw.push_back(0);  // no filter on this row
        for (int x = 0; x < image.width; x++) {
            const Rgba &p = image.pixels[static_cast<size_t>(y) * image.width + x];
            raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
        }
    }

    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put_u32(header, static_cast<uint32_t>(image.width));
    put_u32(header, static_cast<uint32_t>(image.height));
    // 8 bits per channel, RGBA, deflate, adaptive filtering, not interlaced.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", zlib_stored(raw));
    put_chunk(png, "IEND", {});

    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(png.data()), static_cast<std::streamsize>(png.size()));
    file.close();
    if (!file) {
        fail("cannot write " + path);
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
