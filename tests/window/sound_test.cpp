// SPDX-License-Identifier: MIT
// Sound for real: what the game sends to ALSA, captured to a file, and how
// it copes with sound files that are missing or broken.
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "wav_file.h"
#include "window_harness.h"

namespace window {
namespace {

// A mono 16-bit PCM WAV file; the data length in the header may be made to lie.
std::string wav_file(uint32_t rate, const std::vector<int16_t> &samples,
                     std::optional<uint32_t> declared_data_length = std::nullopt) {
    std::string bytes = wav::file(rate, 1, 16, wav::sixteen_bit(samples));
    if (declared_data_length) {
        wav::overwrite(bytes, wav::kDataLengthAt, *declared_data_length, 4);
    }
    return bytes;
}

// A square wave at the device's own rate, so the mixer copies it unchanged.
std::vector<int16_t> square_wave(int amplitude, double seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(44100 * seconds));
    for (size_t i = 0; i < samples.size(); i++) {
        samples[i] = static_cast<int16_t>((i / 50) % 2 == 0 ? amplitude : -amplitude);
    }
    return samples;
}

// Each sound a square wave of its own loudness, so that the mix tells which
// of them sound at any moment: the music alone stays within 1000 of silence,
// a click adds 6000, the finished cue 16000, the failed cue 26000.
constexpr int kMusicLevel = 1000;
constexpr int kClickLevel = 6000;
constexpr int kFinishedLevel = 16000;
constexpr int kFailedLevel = 26000;

// How many samples lie near each level, how many are not silent, and on how
// many the two channels differ.
struct Loudness {
    long frames = 0;
    long near_music = 0, near_click = 0, near_finished = 0, near_failed = 0;
    long not_silent = 0;
    long channels_differ = 0;

    void add(const std::vector<StereoFrame> &captured, int silence) {
        for (const auto &[left, right] : captured) {
            frames_count(from_silence(left, silence), from_silence(right, silence));
        }
    }

private:
    void frames_count(int left, int right) {
        frames++;
        // Every sound plays in the centre, where the library gives each side
        // half of the sample's level.
        const int level = 2 * std::abs(left);
        // A cue sounds over the music, which moves it by up to the music's level.
        const auto near = [level](int target, int tolerance) {
            return std::abs(level - target) <= tolerance;
        };
        near_music += near(kMusicLevel, 400);
        near_click += near(kClickLevel, kMusicLevel + 400);
        near_finished += near(kFinishedLevel, kMusicLevel + 400);
        near_failed += near(kFailedLevel, kMusicLevel + 400);
        not_silent += left != 0 || right != 0;
        channels_differ += channels_apart(left, right);
    }
};

std::ostream &operator<<(std::ostream &out, const Loudness &l) {
    return out << l.frames << " frames: " << l.not_silent << " not silent (" << l.near_music << " music, "
               << l.near_click << " click, " << l.near_finished << " finished, " << l.near_failed
               << " failed), " << l.channels_differ << " with the two channels apart";
}

class SoundOut : public GameWindow {
protected:
    void SetUp() override {
        GameWindow::SetUp();
        const std::string folder = scratch_->game_folder() + "/";
        write_file(folder + "musica.wav", wav_file(44100, square_wave(kMusicLevel, 1.0)));
        write_file(folder + "change.wav", wav_file(44100, square_wave(kClickLevel, 0.1)));
        write_file(folder + "ok.wav", wav_file(44100, square_wave(kFinishedLevel, 0.3)));
        write_file(folder + "fail.wav", wav_file(44100, square_wave(kFailedLevel, 0.3)));
        route_sound(scratch_->path("capture.raw"));
        launch();
    }
};

// Silent on the title; the music from the start click, on both channels
// alike (every sound plays in the centre); a click with each move, then the
// finished cue when the move solves the level.
TEST_F(SoundOut, TitleIsSilentMusicStartsWithPlayAndMovesAreHeard) {
    Capture capture(scratch_->path("capture.raw"));
    std::vector<StereoFrame> title;
    ASSERT_TRUE(wait_until(
        [&] {
            const auto frames = capture.fresh_frames();
            title.insert(title.end(), frames.begin(), frames.end());
            return title.size() >= 22050;
        },
        60, 20))
        << "the game wrote no sound to ALSA; stderr: " << game_stderr();
    // Unsigned samples are silent at 0x8000, signed ones at 0.
    const int silence = title.front().first;
    ASSERT_TRUE(silence == 0x8000 || silence == 0) << "first sample " << silence;
    Loudness on_title;
    on_title.add(title, silence);

    wait_title_frames(6);
    on_title.add(capture.fresh_frames(), silence);
    EXPECT_EQ(on_title.not_silent, 0) << "title: " << on_title;

    const Boards boards = start_first_level();
    ASSERT_EQ(boards.size, 6);
    Loudness playing;
    ASSERT_TRUE(wait_until(
        [&] {
            playing.add(capture.fresh_frames(), silence);
            return playing.near_music >= 22050;
        },
        30, 20))
        << "no music after the start: " << playing;
    // The start click makes no move, so no click sounds.
    EXPECT_EQ(playing.near_click, 0) << playing;

    // The move that solves the level.
    const std::vector<puzzle::Centre> solution =
        puzzle::solving_moves(6, play_cells(boards), target_cells(boards), 1);
    ASSERT_EQ(solution.size(), 1u);
    point_at_cell(solution.front().column, solution.front().row);
    playing.add(capture.fresh_frames(), silence);
    EXPECT_EQ(playing.near_click, 0) << "before the move: " << playing;

    click();
    Loudness after_move;
    EXPECT_TRUE(wait_until(
        [&] {
            after_move.add(capture.fresh_frames(), silence);
            return after_move.near_click >= 1000 && after_move.near_finished >= 4000 &&
                   after_move.near_music >= 4000;
        },
        30, 20))
        << "after the move: " << after_move;
    EXPECT_EQ(after_move.near_failed, 0) << after_move;
    EXPECT_TRUE(wait_until([&] { return game_stdout() == "00"; }, 30));

    after_move.add(capture.fresh_frames(), silence);
    EXPECT_EQ(playing.channels_differ + after_move.channels_differ, 0)
        << "playing: " << playing << "; after the move: " << after_move;

    press_escape();
    const std::optional<int> status = wait_for_exit(30);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
}

enum class Damage { kMissing, kEmpty, kTruncated, kRandomBytes, kNoSamples, kZeroRate, kDataBeyondTheFile };

struct BrokenSoundCase {
    const char *name;
    Damage damage;
    std::vector<std::string> broken;  // the files damaged; the rest are the game's own
};
void PrintTo(const BrokenSoundCase &c, std::ostream *out) { *out << c.name; }

class BrokenSounds : public GameWindow, public testing::WithParamInterface<BrokenSoundCase> {};

const char *const kStartupSounds[] = {"musica.wav", "change.wav", "ok.wav", "fail.wav"};
const std::vector<std::string> kEverySound(std::begin(kSoundNames), std::end(kSoundNames));

// The game reads the music and the three cues at start-up, names each one it
// cannot use, and plays on in silence for those.
TEST_P(BrokenSounds, GameNamesEachAndPlaysOn) {
    const BrokenSoundCase &broken = GetParam();
    const unsigned int seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "random seed " << seed);
    std::mt19937 random(seed);

    use_standard_sounds();
    for (const std::string &name : broken.broken) {
        const std::string path = scratch_->game_folder() + "/" + name;
        const std::string good = read_file(sound_source(name));
        switch (broken.damage) {
            case Damage::kMissing: std::remove(path.c_str()); break;
            case Damage::kEmpty: write_file(path, ""); break;
            case Damage::kTruncated: write_file(path, good.substr(0, good.size() / 2)); break;
            case Damage::kRandomBytes: {
                std::string noise(4096, '\0');
                for (char &byte : noise) {
                    byte = static_cast<char>(random() & 255);
                }
                write_file(path, noise);
                break;
            }
            case Damage::kNoSamples: write_file(path, wav_file(22050, {})); break;
            case Damage::kZeroRate: write_file(path, wav_file(0, square_wave(1000, 0.1))); break;
            case Damage::kDataBeyondTheFile:
                write_file(path, wav_file(22050, square_wave(1000, 0.01), 0x7ffffff0u));
                break;
        }
    }

    launch();
    start_first_level();
    // Level 0 grants one move; whatever it does, level 1 follows.
    click();
    EXPECT_TRUE(grab_until([](const Shot &s) { return shows_level(s, 1); }, 30)) << "level 1 never showed";
    EXPECT_EQ(game_stdout(), "00");
    press_escape();
    const std::optional<int> status = wait_for_exit(30);
    ASSERT_TRUE(status.has_value()) << "the game did not end";
    EXPECT_EQ(*status, 0);

    // One line for each start-up file that was broken, in the order they are
    // read; nothing else but the sound library's own complaints about the
    // missing sound card. A missing file the game takes from its own sound
    // folder instead, where the build tree has all six.
    std::string expected;
    for (const char *name : kStartupSounds) {
        if (broken.damage != Damage::kMissing &&
            std::find(broken.broken.begin(), broken.broken.end(), name) != broken.broken.end()) {
            expected +=
                std::string("twinflip: cannot read sound file ") + name +
                ": it is not a WAV file of uncompressed PCM that the game can play; playing on without it\n";
        }
    }
    std::istringstream lines(game_stderr());
    std::string ours;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ALSA lib ", 0) != 0) {
            ours += line + "\n";
        }
    }
    EXPECT_EQ(ours, expected);
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, BrokenSounds,
    testing::Values(BrokenSoundCase{"AllMissing", Damage::kMissing, kEverySound},
                    BrokenSoundCase{"AllEmpty", Damage::kEmpty, kEverySound},
                    BrokenSoundCase{"AllTruncated", Damage::kTruncated, kEverySound},
                    BrokenSoundCase{"AllRandomBytes", Damage::kRandomBytes, kEverySound},
                    BrokenSoundCase{"AllWithoutSamples", Damage::kNoSamples, kEverySound},
                    BrokenSoundCase{"AllAtZeroRate", Damage::kZeroRate, kEverySound},
                    BrokenSoundCase{"AllClaimingDataBeyondTheirEnd", Damage::kDataBeyondTheFile, kEverySound},
                    BrokenSoundCase{"OnlyTheClickMissing", Damage::kMissing, {"change.wav"}},
                    BrokenSoundCase{"OnlyTheFinishedCueRandom", Damage::kRandomBytes, {"ok.wav"}}),
    [](const testing::TestParamInfo<BrokenSoundCase> &test) { return test.param.name; });

}  // namespace
}  // namespace window
