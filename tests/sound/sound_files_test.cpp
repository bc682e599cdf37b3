// SPDX-License-Identifier: MIT
// The six sound files the build makes: each reads back through the game's own
// reader in a form the game can play, the cues start and end in silence,
// and the music loops run round from their end into their start without a jump.
#include <allegro.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "sound/sound.h"
#include "support/headless.h"
#include "support/program.h"

namespace {

struct SoundFile {
    const char *name;
    bool music;  // loops under the game; otherwise a cue played once over it
    double min_seconds;
    double max_seconds;
};

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

const SoundFile kSoundFiles[] = {
    {"musica.wav", true, 20.0, kNoLimit},  {"musica2.wav", true, 20.0, kNoLimit},
    {"musica3.wav", true, 20.0, kNoLimit}, {"change.wav", false, 0.0, 0.15},
    {"ok.wav", false, 0.0, 1.2},           {"fail.wav", false, 0.0, 1.2},
};

std::vector<SoundFile> sound_files(bool music) {
    std::vector<SoundFile> files;
    for (const SoundFile &file : kSoundFiles) {
        if (file.music == music) files.push_back(file);
    }
    return files;
}

std::string path_of(const char *name) { return std::string(TWINFLIP_SOUND_DIR) + "/" + name; }

// Through the game's reader: the library's, behind the game's check of the file.
LoadedSample load(const char *name) { return LoadedSample(read_wav(path_of(name).c_str())); }

// The library keeps 16-bit sound unsigned, centred on 32768; these are the
// signed values as they were written.
std::vector<int> sample_values(const SAMPLE &sample) {
    const auto *data = static_cast<const uint16_t *>(sample.data);
    std::vector<int> values(sample.len);
    for (size_t i = 0; i < values.size(); i++) values[i] = static_cast<int>(data[i]) - 32768;
    return values;
}

std::string case_name(const ::testing::TestParamInfo<SoundFile> &info) {
    std::string name = info.param.name;
    return name.substr(0, name.find('.'));
}

void PrintTo(const SoundFile &file, std::ostream *out) { *out << file.name; }

class EverySoundFile : public ::testing::TestWithParam<SoundFile> {};

// Read by the game's own reader, which turns away any file the library
// would misread: each loads whole, in the form the game plays.
TEST_P(EverySoundFile, TheGamesReaderLoadsItAsSixteenBitMonoOfTheRightLength) {
    const SoundFile &file = GetParam();
    const LoadedSample sample = load(file.name);
    ASSERT_NE(sample, nullptr) << path_of(file.name);
    EXPECT_EQ(sample->bits, 16);
    EXPECT_FALSE(sample->stereo);
    EXPECT_GE(sample->freq, 22050);
    const double seconds = static_cast<double>(sample->len) / sample->freq;
    EXPECT_GE(seconds, file.min_seconds);
    EXPECT_LT(seconds, file.max_seconds);
}

// Loud enough to hear, and never at full scale, where it would have clipped.
TEST_P(EverySoundFile, IsAudibleAndDoesNotClip) {
    const LoadedSample sample = load(GetParam().name);
    ASSERT_NE(sample, nullptr);
    const std::vector<int> values = sample_values(*sample);
    int peak = 0;
    double energy = 0.0;
    for (int value : values) {
        peak = std::max(peak, std::abs(value));
        energy += static_cast<double>(value) * value;
    }
    const double rms = std::sqrt(energy / static_cast<double>(values.size()));
    EXPECT_GT(rms, 32768 * 0.02) << "peak " << peak;
    EXPECT_LT(peak, 32767) << "rms " << rms;
}

INSTANTIATE_TEST_SUITE_P(SoundFiles, EverySoundFile, ::testing::ValuesIn(kSoundFiles), case_name);

class MusicLoop : public ::testing::TestWithParam<SoundFile> {};

// The music repeats for as long as the game runs, so its last sample is
// followed by its first. A note cut off at the end, or one that starts out of
// nothing at the start, shows there as a sudden bend in the wave (a large
// second difference), sharper than any the wave makes in the moments around.
TEST_P(MusicLoop, RunsFromItsEndIntoItsStartWithoutAJump) {
    const LoadedSample sample = load(GetParam().name);
    ASSERT_NE(sample, nullptr);
    const std::vector<int> values = sample_values(*sample);
    const size_t size = values.size();
    const auto bend = [&](size_t i) {  // at sample i, going round the loop
        const int before = values[(i + size - 1) % size];
        const int after = values[(i + 1) % size];
        return std::abs(before - 2 * values[i] + after);
    };
    const int seam = std::max(bend(size - 1), bend(0));
    int around = 0;  // the sharpest bend within 1.5 ms either side
    for (size_t i = 1; i <= 32; i++) around = std::max({around, bend(i), bend(size - 1 - i)});
    EXPECT_LE(seam, 1.5 * around) << "last " << values[size - 2] << ", " << values[size - 1] << "; first "
                                  << values[0] << ", " << values[1];
}

INSTANTIATE_TEST_SUITE_P(SoundFiles, MusicLoop, ::testing::ValuesIn(sound_files(true)), case_name);

class Cue : public ::testing::TestWithParam<SoundFile> {};

// A cue that began or ended away from silence would click over the music.
TEST_P(Cue, StartsAndEndsInSilence) {
    const LoadedSample sample = load(GetParam().name);
    ASSERT_NE(sample, nullptr);
    const std::vector<int> values = sample_values(*sample);
    const int quiet = 32768 / 100;
    EXPECT_LE(std::abs(values.front()), quiet);
    EXPECT_LE(std::abs(values.back()), quiet);
}

INSTANTIATE_TEST_SUITE_P(SoundFiles, Cue, ::testing::ValuesIn(sound_files(false)), case_name);

TEST(SoundFiles, AllSixTogetherFitInEightMegabytes) {
    std::uintmax_t total = 0;
    for (const SoundFile &file : kSoundFiles) total += std::filesystem::file_size(path_of(file.name));
    EXPECT_LT(total, 8u * 1024 * 1024);
}

// Each switch of the music must be heard as a change of tune.
TEST(SoundFiles, TheThreeMusicLoopsDiffer) {
    const std::vector<SoundFile> music = sound_files(true);
    for (size_t a = 0; a < music.size(); a++) {
        for (size_t b = a + 1; b < music.size(); b++) {
            EXPECT_NE(file_text(path_of(music[a].name)), file_text(path_of(music[b].name)))
                << music[a].name << " and " << music[b].name;
        }
    }
}

}  // namespace
