// SPDX-License-Identifier: MIT
// sound_capture.cpp -- reading the captured sound as the game writes it.
#include "sound_capture.h"

#include <algorithm>
#include <cstdlib>

#include "process.h"

namespace window {

// Re-reads the whole capture file on each call but decodes only frames past consumed_;
// from_silence then centres each sample on zero, the form channels_apart expects.
std::vector<StereoFrame> Capture::fresh_frames() {
    const std::string data = read_file(path_);
    std::vector<StereoFrame> frames;
    // Leaves a partly written frame for the next call: 10 bytes count as 8.
    const size_t whole = data.size() / 4 * 4;
    for (size_t at = consumed_; at < whole; at += 4) {
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(data[at + i]); };
        frames.emplace_back(byte(0) | byte(1) << 8, byte(2) | byte(3) << 8);
    }
    consumed_ = std::max(consumed_, whole);
    return frames;
}

int from_silence(int sample, int silence) {
    if (silence == 0x8000) {
        return sample - 0x8000;
    }
    // Undoes the unsigned decoding of two's complement: 65535 becomes -1.
    return sample >= 0x8000 ? sample - 0x10000 : sample;
}

// The tolerance grows with loudness: left at 1000 allows a difference of 24.
bool channels_apart(int left, int right) { return std::abs(left - right) > 4 + std::abs(left) / 50; }

}  // namespace window
