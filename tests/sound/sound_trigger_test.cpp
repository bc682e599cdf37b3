// SPDX-License-Identifier: MIT
// When each sound starts: silence on the title screen, the music with the
// first level, a click before each move, the verdict's cue after it is shown.
#include "game/frame.h"
#include "game/level.h"
#include "sound/sound.h"
#include "support/headless.h"
#include "support/player.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Drives the headless game frame by frame and compares the sound calls it makes, as whole lists in
// exact order, with what should be heard. The samples are loaded only after the base fixture is
// set up, and those loads are themselves recorded in sound_calls. Tests therefore clear that list
// before the stretch they check, or build a timeline of their own from the sound and pause hooks.
class SoundTriggers : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        load_samples();
    }
};

TEST_F(SoundTriggers, TheSamplesLoadInOrderAndTheTitleIsSilent) {
    ASSERT_TRUE(run_frames(30));
    // The whole list is compared, so a single play call during the thirty title frames would add
    // an entry and fail this.
    EXPECT_EQ(sound_calls, (std::vector<std::string>{"load musica.wav", "load change.wav", "load ok.wav",
                                                     "load fail.wav"}));
}

TEST_F(SoundTriggers, TheMusicStartsInTheFrameOfTheFirstLevel) {
    ASSERT_TRUE(run_frames(5));
    sound_calls.clear();
    hold_buttons(1);
    ASSERT_TRUE(run_frames(1));
    EXPECT_EQ(nivel, 1);
    EXPECT_EQ(sound_calls, std::vector<std::string>{"play musica.wav loop"});
}

TEST_F(SoundTriggers, TheClickSoundsBeforeTheMoveAndTheCueAfterTheVerdictIsShown) {
    std::srand(11);
    ASSERT_TRUE(run_frames(5));
    // This press leaves the title for the first level; it comes before the hooks are set, so its
    // sounds stay out of the timeline.
    ASSERT_TRUE(click_cell({0, 0}));
    std::vector<std::string> timeline;
    on_sound_call = [&](const std::string &call) {
        // The screen is read while the sound call is being made, which is what proves the verdict
        // was already drawn when the cue started.
        const bool verdict_shown = shows_centred_text(screen, 250, "you lost 100", &kBlack);
        timeline.push_back(call + (verdict_shown ? " (verdict shown)" : ""));
    };
    on_pause = [&](unsigned int milliseconds) {
        timeline.push_back("pause " + std::to_string(milliseconds));
    };

    sound_calls.clear();
    const std::vector<Centre> moves = failing_moves(movleft);
    for (const Centre &move : moves) {
        ASSERT_TRUE(click_cell(move));
    }

    std::vector<std::string> expected;
    // With two moves the list is click, 150, 50, 50 for the first, then click, 150, fail cue,
    // 1500, 50, 50 for the last.
    for (size_t i = 0; i < moves.size(); i++) {
        expected.insert(expected.end(), {"play change.wav once", "pause 150", "pause 50"});
        if (i + 1 == moves.size()) {
            expected.pop_back();  // the last move's frame goes on to the verdict
            expected.insert(expected.end(), {"play fail.wav once (verdict shown)", "pause 1500", "pause 50"});
        }
        expected.push_back("pause 50");  // the frame that releases the button
    }
    EXPECT_EQ(timeline, expected);
}

TEST_F(SoundTriggers, AMissingFileLeavesItsSlotSilent) {
    sound_library.load = [](const char *filename) -> SAMPLE * {
        sound_calls.push_back(std::string("load ") + filename);
        return nullptr;
    };
    testing::internal::CaptureStderr();
    // SetUp already loaded samples that work, so this second load is the one that meets the
    // failing reader.
    load_samples();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("change.wav"), std::string::npos);
    sound_calls.clear();
    ASSERT_TRUE(run_frames(5));
    ASSERT_TRUE(click_cell({0, 0}));
    ASSERT_TRUE(click_cell({1, 1}));
    testing::internal::CaptureStderr();
    switch_music("musica2.wav");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("musica2.wav"), std::string::npos);
    // No play entry may appear, neither from the level's start and the two clicks nor from the
    // switch to a file that fails to load.
    EXPECT_EQ(sound_calls, std::vector<std::string>{"load musica2.wav"});
}

}  // namespace
