// SPDX-License-Identifier: MIT
// wav_layout.h -- a WAV file's chunks read as the game reads its sounds, on
// the desktop and in the page alike: its format, where its samples lie, and
// whether it is laid out as the library's own reader can read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct WavLayout {
    // The library trusts every length it meets: it sets aside what a data
    // chunk claims, reads sixteen bytes of format however short the chunk
    // says it is, skips no padding after a chunk of odd length, and reads
    // every data chunk, losing the sample it made of the one before. So a
    // file is readable when every chunk lies within it, only the last has
    // an odd length, and a format chunk of at least sixteen bytes with a
    // rate the mixer can play comes before exactly one data chunk.
    bool readable;
    // The format chunk before the data: 1 is uncompressed PCM.
    uint32_t format;
    uint32_t channels;
    uint32_t rate;
    uint32_t bits;
    // The data chunk's samples: where they begin, and their bytes.
    size_t data_at;
    size_t data_length;
};

// Rates sound files are made at. The library's mixer steps through a sample
// by a fixed-point fraction of its rate, which is 0 for a rate of a few
// hundred and overflows for one past half a million.
constexpr uint32_t kLowestRate = 8000;
constexpr uint32_t kHighestRate = 192000;

// The layout of a file's bytes; not readable for anything but a RIFF WAVE
// file laid out as above.
WavLayout read_wav_layout(const std::string &file);
