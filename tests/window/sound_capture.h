// SPDX-License-Identifier: MIT
// sound_capture.h -- what the game plays, as route_sound() has ALSA write it
// to a file: the raw stream of 16-bit little-endian stereo frames, read as it
// grows, and each sample measured from silence.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace window {

// A frame's left and right samples as written, 0 to 65535.
using StereoFrame = std::pair<int, int>;

class Capture {
public:
    explicit Capture(std::string path) : path_(std::move(path)) {}

    // Frames added to the file since the last call.
    std::vector<StereoFrame> fresh_frames();

private:
    std::string path_;
    size_t consumed_ = 0;
};

// A sample's distance from silence, which is the stream's first sample while
// nothing plays: 32768 when the library writes unsigned samples, 0 for signed
// ones.
int from_silence(int sample, int silence);

// Whether the two channels of a frame, each measured from silence, differ by
// more than the library's centre makes them: a sound in the centre gets 128
// parts of 255 on the right and 127 on the left.
bool channels_apart(int left, int right);

}  // namespace window
