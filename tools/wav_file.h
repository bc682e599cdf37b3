// SPDX-License-Identifier: MIT
// wav_file.h -- the plainest WAV file there is: a RIFF header, a 16-byte PCM
// format chunk and one data chunk, nothing else. make_sounds writes the game's
// six sounds with it, and the tests make their fixture files with it, so that
// a file a test feeds the game is laid out as the game's own files are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wav {

// Byte offsets of the header's fields, for a test that makes one of them lie.
constexpr size_t kFormatTagAt = 20;
constexpr size_t kRateAt = 24;
constexpr size_t kDataLengthAt = 40;
constexpr size_t kHeaderSize = 44;

// Appends the `width` lowest bytes of the value, least significant first, as
// every number in a WAV file is stored.
void put(std::string &bytes, uint32_t value, int width);
// The same over the `width` bytes already at the offset.
void overwrite(std::string &bytes, size_t offset, uint32_t value, int width);

// A whole file: the header for the given rate, channels and bits a sample,
// then `data` as stored (16-bit samples signed little-endian, 8-bit ones
// unsigned, the channels interleaved). The lengths in the header are those
// of `data`.
std::string file(uint32_t rate, int channels, int bits, const std::string &data);

// Signed 16-bit samples as a data chunk stores them.
std::string sixteen_bit(const std::vector<int16_t> &samples);

// Writes the bytes to a new file at the path; false, with the reason on
// standard error, when that fails.
bool write(const std::string &path, const std::string &bytes);

}  // namespace wav
