// SPDX-License-Identifier: MIT
// desktop_frame.cpp -- the desktop's own picture of a replay's last look, for
// the browser tests to hold the page's canvas against: the game played
// headless from the replay to its end (the frames, the library's drawing,
// no window), and the screen it last presented written as a PNG file.
//
//   TWINFLIP_REPLAY=IN.replay TWINFLIP_FRAME=OUT.png twinflip_desktop_frame
#include <allegro.h>

#include "game/input.h"
#include "replay/replay.h"
#include "replay/replay_input.h"
#include "support/bitmap.h"
#include "support/headless.h"
#include "support/png_file.h"

#include <cstdlib>
#include <string>

namespace {

class DesktopFrame : public HeadlessGame {};

TEST_F(DesktopFrame, LastLookOfAReplay) {
    const char *in = std::getenv("TWINFLIP_REPLAY");
    const char *out = std::getenv("TWINFLIP_FRAME");
    ASSERT_NE(in, nullptr) << "TWINFLIP_REPLAY names the replay";
    ASSERT_NE(out, nullptr) << "TWINFLIP_FRAME names the PNG file to write";
    Replay replay;
    std::string problem;
    ASSERT_EQ(read_replay_file(in, replay, problem), ReplayFile::kRead) << problem;

    // As the game starts a replay it shows: the seed, then the replay in the mouse's place.
    std::srand(replay.seed);
    replay_input(replay);
    while (run_frames(1)) {
    }

    Picture picture;
    picture.width = test_screen()->w;
    picture.height = test_screen()->h;
    for (int y = 0; y < picture.height; y++) {
        for (int x = 0; x < picture.width; x++) {
            picture.pixels.push_back(pixel_at(test_screen(), x, y));
        }
    }
    std::string why;
    ASSERT_TRUE(write_png(out, picture, &why)) << why;
}

}  // namespace
