// SPDX-License-Identifier: MIT
// Reading sound files for real, through the library's WAV reader: a good file
// loads whole, and a missing or broken one gives no sample and one line on
// standard error naming it. Standard output belongs to the pattern numbers and
// stays untouched. A file the working folder lacks comes from the game's own
// sound folder.
#include "sound/sound.h"
#include "support/headless.h"
#include "wav_file.h"

#include <allegro.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// ------------------------------------------------------- the fixture files --

// Full scale both ways, and -1, which is 0xFFFF on disk: a reader that takes
// that for the end of the file would drop a good file.
const std::vector<int16_t> kTune = {0, 1200, -1, 32767, -32768, -1200, 0, 300};
const std::vector<int> kTuneValues(kTune.begin(), kTune.end());

std::string good_file() { return wav::file(22050, 1, 16, wav::sixteen_bit(kTune)); }

std::string with(std::string bytes, size_t offset, uint32_t value, int width = 4) {
    wav::overwrite(bytes, offset, value, width);
    return bytes;
}

// Fixed seeds, so a failure repeats: 1 for the bytes, 2 for the chunks.
std::string random_bytes(unsigned seed, size_t count) {
    std::mt19937 generator(seed);
    std::string bytes;
    for (size_t i = 0; i < count; i++) bytes += static_cast<char>(generator() & 0xFF);
    return bytes;
}

// ------------------------------------------------------------ the fixture --

struct Outcome {
    LoadedSample sample;
    std::string out;
    std::string err;
};

// The game's loader with its real reader behind it (the library's, behind the
// game's own check of the file), over fixture files in a folder of the test's own.
class SoundFileLoading : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        recorder_ = sound_library;
        sound_library.load = read_wav;
        std::string name = ::testing::TempDir() + "twinflip-sounds-XXXXXX";
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        folder_ = name;
    }

    void TearDown() override {
        sound_library = recorder_;
        std::filesystem::remove_all(folder_);
        HeadlessGame::TearDown();
    }

    std::string path_of(const std::string &name) const { return folder_ + "/" + name; }

    void write(const std::string &name, const std::string &bytes) const {
        std::ofstream(path_of(name), std::ios::binary) << bytes;
    }

    static Outcome load(const std::string &path) {
        game_output.clear();
        ::testing::internal::CaptureStderr();
        Outcome outcome{LoadedSample(load_sound_file(path.c_str())), {}, {}};
        outcome.err = ::testing::internal::GetCapturedStderr();
        outcome.out = game_output;
        return outcome;
    }

private:
    SoundLibrary recorder_{};
    std::string folder_;
};

// ------------------------------------------------------------- good files --

struct GoodFile {
    const char *name;
    std::string (*bytes)();
    int bits;
    bool stereo;
    int freq;
    std::vector<int> values;  // every channel's values in turn, centred on 0
};

std::vector<int> loaded_values(const SAMPLE &sample) {
    const size_t count = sample.len * (sample.stereo ? 2 : 1);
    std::vector<int> values(count);
    for (size_t i = 0; i < count; i++) {
        values[i] = sample.bits == 16 ? static_cast<const uint16_t *>(sample.data)[i] - 32768
                                      : static_cast<const uint8_t *>(sample.data)[i] - 128;
    }
    return values;
}

const GoodFile kGoodFiles[] = {
    {"SixteenBitMono", good_file, 16, false, 22050, kTuneValues},
    {"EightBitStereo",
     [] { return wav::file(11025, 2, 8, std::string("\x80\x80\xff\x00\x90\x70", 6)); },
     8,
     true,
     11025,
     {0, 0, 127, -128, 16, -16}},
    // Other writers put notes and tags in chunks of their own ahead of the data.
    {"WithATagChunkFirst",
     [] {
         std::string bytes = good_file();
         std::string tag = "LIST";
         wav::put(tag, 6, 4);
         tag += "INFOab";
         bytes.insert(12, tag);
         return with(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
     },
     16, false, 22050, kTuneValues},
};

void PrintTo(const GoodFile &file, std::ostream *out) { *out << file.name; }

class GoodSoundFile : public SoundFileLoading, public ::testing::WithParamInterface<GoodFile> {};

TEST_P(GoodSoundFile, LoadsWholeAndSaysNothing) {
    const GoodFile &file = GetParam();
    write("good.wav", file.bytes());

    const Outcome outcome = load(path_of("good.wav"));

    ASSERT_NE(outcome.sample, nullptr) << outcome.err;
    EXPECT_EQ(outcome.sample->bits, file.bits);
    EXPECT_EQ(outcome.sample->stereo != 0, file.stereo);
    EXPECT_EQ(outcome.sample->freq, file.freq);
    EXPECT_EQ(loaded_values(*outcome.sample), file.values);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
}

INSTANTIATE_TEST_SUITE_P(SoundFiles, GoodSoundFile, ::testing::ValuesIn(kGoodFiles),
                         [](const auto &test) { return std::string(test.param.name); });

// ----------------------------------------------------------- broken files --

struct BrokenFile {
    const char *name;
    std::string (*bytes)();  // null: there is no file at all
};

const BrokenFile kBrokenFiles[] = {
    {"Missing", nullptr},
    {"Empty", [] { return std::string(); }},
    {"CutInsideTheFormatChunk", [] { return good_file().substr(0, 30); }},
    {"DataShorterThanDeclared", [] { return good_file().substr(0, wav::kHeaderSize + 6); }},
    {"RandomBytes", [] { return random_bytes(1, 512); }},
    {"RandomChunksAfterTheHeader", [] { return good_file().substr(0, 12) + random_bytes(2, 512); }},
    {"NotPcm", [] { return with(good_file(), wav::kFormatTagAt, 2, 2); }},
    {"ZeroSampleRate", [] { return with(good_file(), wav::kRateAt, 0); }},
    // The library would set aside two gigabytes for this before finding that
    // the file ends a few bytes on.
    {"DataLengthFarBeyondTheFile", [] { return with(good_file(), wav::kDataLengthAt, 0x7FFFFFF0); }},
    {"NoSoundData", [] { return wav::file(22050, 1, 16, ""); }},
    {"HalfASample", [] { return wav::file(22050, 1, 16, "\x01"); }},
    // The library would read these into a sample whose rate its mixer cannot
    // step through: backwards, not at all, or past the overflow of its step.
    {"NegativeSampleRate", [] { return with(good_file(), wav::kRateAt, 0xFFFFFFFF); }},
    {"SampleRateTooLowToAdvance", [] { return with(good_file(), wav::kRateAt, 100); }},
    {"SampleRateTooHighForTheMixer", [] { return with(good_file(), wav::kRateAt, 1000000); }},
    // The library reads every data chunk and keeps the last, losing the
    // sample it made of the first.
    {"SecondDataChunk",
     [] {
         std::string bytes = good_file() + "data";
         wav::put(bytes, 4, 4);
         bytes += wav::sixteen_bit({100, -100});
         return with(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
     }},
};

void PrintTo(const BrokenFile &file, std::ostream *out) { *out << file.name; }

class BrokenSoundFile : public SoundFileLoading, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenSoundFile, GivesNoSampleAndNamesTheFileOnce) {
    const BrokenFile &file = GetParam();
    const std::string name = std::string(file.name) + ".wav";
    if (file.bytes != nullptr) {
        write(name, file.bytes());
    }

    const Outcome outcome = load(path_of(name));

    EXPECT_EQ(outcome.sample, nullptr);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_TRUE(!outcome.err.empty() && outcome.err.back() == '\n') << outcome.err;
    EXPECT_NE(outcome.err.find(path_of(name)), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(SoundFiles, BrokenSoundFile, ::testing::ValuesIn(kBrokenFiles),
                         [](const auto &test) { return std::string(test.param.name); });

// ------------------------------------------------ where a file is found --

enum class Copy { kNone, kGood, kBroken };

struct WhereCase {
    const char *name;
    Copy in_working_folder;
    Copy in_installed_folder;
    bool installed_folder_known;
    int loaded_rate;      // the working folder's copy plays at 22050, the installed one at 11025; 0 for none
    std::string message;  // with @work and @installed for the two folders; "" for none
};
void PrintTo(const WhereCase &c, std::ostream *out) { *out << c.name; }

// The game started in a working folder of the test's own, with a sound
// folder installed beside it.
class SoundFileFinding : public SoundFileLoading, public ::testing::WithParamInterface<WhereCase> {
protected:
    void SetUp() override {
        SoundFileLoading::SetUp();
        started_in_ = std::filesystem::current_path();
        std::filesystem::create_directory(path_of("work"));
        std::filesystem::create_directory(path_of("installed"));
        std::filesystem::current_path(path_of("work"));
        work_ = std::filesystem::current_path().string();
        installed_ = std::filesystem::canonical(path_of("installed")).string();
    }

    void TearDown() override {
        std::filesystem::current_path(started_in_);
        SoundFileLoading::TearDown();
    }

    void place(Copy copy, const std::string &folder, uint32_t rate) const {
        if (copy == Copy::kGood) {
            std::ofstream(folder + "/tune.wav", std::ios::binary)
                << wav::file(rate, 1, 16, wav::sixteen_bit(kTune));
        } else if (copy == Copy::kBroken) {
            std::ofstream(folder + "/tune.wav", std::ios::binary) << random_bytes(1, 512);
        }
    }

    std::string work_;
    std::string installed_;

private:
    std::filesystem::path started_in_;
};

TEST_P(SoundFileFinding, TriesTheWorkingFolderThenTheInstalledOne) {
    const WhereCase &c = GetParam();
    place(c.in_working_folder, work_, 22050);
    place(c.in_installed_folder, installed_, 11025);
    installed_sound_folder = c.installed_folder_known ? installed_ : "";

    const Outcome outcome = load("tune.wav");

    EXPECT_EQ(outcome.sample == nullptr ? 0 : outcome.sample->freq, c.loaded_rate);
    std::string message = c.message;
    for (const auto &[mark, folder] : {std::pair{std::string("@work"), work_}, {"@installed", installed_}}) {
        if (const size_t at = message.find(mark); at != std::string::npos) {
            message.replace(at, mark.size(), folder);
        }
    }
    EXPECT_EQ(outcome.err, message);
    EXPECT_EQ(outcome.out, "");
}

const char kPlayingOn[] = "; playing on without it\n";
const char kNoSound[] = "it is not a WAV file of uncompressed PCM that the game can play";

const WhereCase kWhereCases[] = {
    {"OnlyInTheInstalledFolder", Copy::kNone, Copy::kGood, true, 11025, ""},
    {"OnlyInTheWorkingFolder", Copy::kGood, Copy::kNone, true, 22050, ""},
    {"InBothTheWorkingFolderWins", Copy::kGood, Copy::kGood, true, 22050, ""},
    {"InNeither", Copy::kNone, Copy::kNone, true, 0,
     std::string(
         "twinflip: cannot read sound file tune.wav (looked in @work/ and @installed/): No such file or "
         "directory") +
         kPlayingOn},
    {"InNeitherWithNoInstalledFolder", Copy::kNone, Copy::kGood, false, 0,
     std::string("twinflip: cannot read sound file tune.wav (looked in @work/): No such file or directory") +
         kPlayingOn},
    // A player's own file that is broken is reported, not quietly replaced.
    {"BrokenInTheWorkingFolder", Copy::kBroken, Copy::kGood, true, 0,
     std::string("twinflip: cannot read sound file tune.wav: ") + kNoSound + kPlayingOn},
    {"BrokenInTheInstalledFolder", Copy::kNone, Copy::kBroken, true, 0,
     std::string("twinflip: cannot read sound file @installed/tune.wav: ") + kNoSound + kPlayingOn},
};

INSTANTIATE_TEST_SUITE_P(SoundFiles, SoundFileFinding, ::testing::ValuesIn(kWhereCases),
                         [](const auto &test) { return std::string(test.param.name); });

// The build tree is laid out like an install: the game built there finds the
// six files the build made, wherever it is started.
TEST(InstalledSoundFolder, BesideTheBuiltGameAreTheBuiltSounds) {
    const std::string folder = sound_folder_beside(TWINFLIP_GAME);
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_TRUE(std::filesystem::equivalent(folder, TWINFLIP_SOUND_DIR)) << folder;
    for (const char *name :
         {"musica.wav", "musica2.wav", "musica3.wav", "change.wav", "ok.wav", "fail.wav"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + name)) << name;
    }
    EXPECT_EQ(sound_folder_beside(""), "");
}

}  // namespace
