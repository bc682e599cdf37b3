// SPDX-License-Identifier: MIT
// wav_layout.cpp -- a WAV file's chunks walked in order, each checked as the
// library's reader will take it.
#include "sound/wav_layout.h"

#include <cstring>

namespace {

// Walks the chunks of a RIFF WAVE file held in memory, once and in order from byte 12, decoding
// lengths and format fields with a small byte-order helper. The readable flag is set only after
// the whole walk has passed; an early return leaves it false while other fields may already be
// filled, so callers must test it first.
uint32_t little_endian(const unsigned char *bytes, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; i--) {
        value = value << 8 | bytes[i];
    }
    return value;
}

}  // namespace

WavLayout read_wav_layout(const std::string &file) {
    WavLayout layout{};
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(file.data());
    const size_t size = file.size();
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        return layout;
    }
    bool format_seen = false;
    int data_chunks = 0;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint32_t length = little_endian(bytes + at + 4, 4);
        const size_t body = at + 8;
        // Subtracting is sound because the loop has ensured body <= size, whereas body + length
        // could wrap where size_t has 32 bits.
        if (length > size - body) {
            return layout;
        }
        if (std::memcmp(bytes + at, "fmt ", 4) == 0) {
            if (length < 16) {
                return layout;
            }
            layout.format = little_endian(bytes + body, 2);
            layout.channels = little_endian(bytes + body + 2, 2);
            layout.rate = little_endian(bytes + body + 4, 4);
            layout.bits = little_endian(bytes + body + 14, 2);
            if (layout.rate < kLowestRate || layout.rate > kHighestRate) {
                return layout;
            }
            format_seen = true;
        } else if (std::memcmp(bytes + at, "data", 4) == 0) {
            if (!format_seen || ++data_chunks > 1) {
                return layout;
            }
            layout.data_at = body;
            layout.data_length = length;
        }
        at = body + length;
        // An odd length passes only when no further header fits: five data bytes from 44 end at
        // 49, and a 50-byte file is accepted.
        if ((length & 1) != 0 && at + 8 <= size) {
            return layout;
        }
    }
    layout.readable = data_chunks == 1;
    return layout;
}
