// SPDX-License-Identifier: MIT
// wav_file.cpp -- writing the plainest WAV file.
#include "wav_file.h"

#include <cstdio>

namespace wav {

void put(std::string &bytes, uint32_t value, int width) {
    // The width may be at most 4, since a shift by 32 or more is undefined for a 32-bit value;
    // 0x1234 at width 2 appends 34, then 12.
    for (int i = 0; i < width; i++) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void overwrite(std::string &bytes, size_t offset, uint32_t value, int width) {
    std::string field;
    put(field, value, width);
    // Equal lengths swapped, so later fields keep their offsets; an offset past the end throws
    // std::out_of_range.
    bytes.replace(offset, field.size(), field);
}

std::string file(uint32_t rate, int channels, int bits, const std::string &data) {
    const uint32_t frame_bytes = static_cast<uint32_t>(channels * bits / 8);
    std::string bytes = "RIFF";
    // The RIFF length leaves out its own 8 bytes of tag and length: 44 - 8 = 36, plus the data.
    put(bytes, static_cast<uint32_t>(36 + data.size()), 4);
    bytes += "WAVEfmt ";
    put(bytes, 16, 4);  // format chunk length
    put(bytes, 1, 2);   // PCM
    put(bytes, static_cast<uint32_t>(channels), 2);
    put(bytes, rate, 4);                // samples a second
    put(bytes, rate * frame_bytes, 4);  // bytes a second
    put(bytes, frame_bytes, 2);         // bytes a sample, all channels
    put(bytes, static_cast<uint32_t>(bits), 2);
    bytes += "data";
    put(bytes, static_cast<uint32_t>(data.size()), 4);
    return bytes + data;
}

std::string sixteen_bit(const std::vector<int16_t> &samples) {
    std::string data;
    data.reserve(2 * samples.size());
    for (int16_t sample : samples) {
        // Going through uint16_t keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE
        // FF.
        put(data, static_cast<uint16_t>(sample), 2);
    }
    return data;
}

bool write(const std::string &path, const std::string &bytes) {
    FILE *out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it also flushes the
    // buffer, so a full disk may show only here.
    return std::fclose(out) == 0 && written;
}

}  // namespace wav
