// SPDX-License-Identifier: MIT
// A replay played in the mouse's place and recorded as it plays: the
// recording is the replay, byte for byte, whether every look is played or
// the looks without a click are passed over at once.
#include "replay/replay_input.h"

#include "game/frame.h"
#include "game/input.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "support/headless.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

namespace {

const std::string kReplays = TWINFLIP_TEST_SOURCE_DIR "/replays/";

std::string file_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string text_of(FILE *file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text += static_cast<char>(c);
    }
    return text;
}

// A replay's lines after its header's two.
std::string after_the_header(const std::string &text) {
    return text.substr(text.find('\n', text.find('\n') + 1) + 1);
}

// A kept replay, and whether its looks without a click are passed over at
// once, as the check and a replay shown in the window do.
class RecordedPlayback : public HeadlessGame,
                         public ::testing::WithParamInterface<std::tuple<const char *, bool>> {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        draw_into_one_pixel();
    }
};

TEST_P(RecordedPlayback, RecordsTheReplayItPlays) {
    const std::string path = kReplays + std::get<0>(GetParam());
    const bool passing_idle_looks = std::get<1>(GetParam());
    Replay replay;
    std::string problem;
    ASSERT_EQ(read_replay_file(path.c_str(), replay, problem), ReplayFile::kRead) << problem;
    FILE *recording = std::tmpfile();
    ASSERT_NE(recording, nullptr);

    std::srand(replay.seed);
    replay_input(replay);
    ASSERT_TRUE(record_input(recording, replay.seed));
    load_samples();
    bool going_on = true;
    while (going_on) {
        if (passing_idle_looks) {
            pass_idle_frames(replayed_looks_without_a_click(looks_taken()));
        }
        going_on = run_frame();
    }

    uint32_t parting_look = 0;
    EXPECT_TRUE(replay_kept_pace(parting_look)) << "parted at look " << parting_look;
    // This game's header, which names its version, then the kept file's
    // lines after its own.
    const std::string recorded = text_of(recording);
    const std::string header = replay_header(replay.seed);
    EXPECT_EQ(recorded.substr(0, header.size()), header);
    EXPECT_EQ(recorded.substr(header.size()), after_the_header(file_text(path)));
    ASSERT_TRUE(finish_recording(recording));
}

INSTANTIATE_TEST_SUITE_P(KeptReplays, RecordedPlayback,
                         ::testing::Combine(::testing::Values("solved.replay", "failures_and_idle.replay",
                                                              "presses_in_flashes_and_verdicts.replay",
                                                              "left_with_esc.replay"),
                                            ::testing::Bool()),
                         [](const auto &case_info) {
                             std::string name = std::get<0>(case_info.param);
                             name = name.substr(0, name.find('.'));
                             return name +
                                    (std::get<1>(case_info.param) ? "_passing_idle_looks" : "_every_look");
                         });

}  // namespace
