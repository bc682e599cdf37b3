// SPDX-License-Identifier: MIT
// Games played with random clicks anywhere, checked after every frame: the
// rules hold whatever the player does.
#include "board/board.h"
#include "game/frame.h"
#include "game/level.h"
#include "render/frame_buffer.h"
#include "support/headless.h"

#include <cstdlib>
#include <random>
#include <string>

namespace {

// These games check the rules, not the picture (other tests read the
// pixels): drawn into a single pixel, a frame costs next to nothing, so a
// thousand games take seconds rather than minutes.
class RandomGames : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        draw_into_one_pixel();
    }
};

// The number of games, from TWINFLIP_RANDOM_GAMES, and the first seed, from
// TWINFLIP_RANDOM_SEED, so that a failure can be replayed alone.
unsigned long setting(const char *name, unsigned long fallback) {
    const char *value = std::getenv(name);
    return value != nullptr ? std::strtoul(value, nullptr, 10) : fallback;
}

struct Snapshot {
    int32_t juego[kGridSize][kGridSize];
    int32_t nivel, movleft;
};

Snapshot take_snapshot() {
    Snapshot snapshot;
    std::copy(&juego[0][0], &juego[0][0] + kGridSize * kGridSize, &snapshot.juego[0][0]);
    snapshot.nivel = nivel;
    snapshot.movleft = movleft;
    return snapshot;
}

// Plays one game to its closing screen with random input. Returns the number
// of frames it took.
long play_randomly(unsigned long seed) {
    std::mt19937 input(seed);
    std::srand(static_cast<unsigned int>(seed));
    on_pause = [](unsigned int) {
        if (nivel > 300) {
            key[KEY_ESC] = 1;  // the closing screen is waiting for it
        }
    };
    long frames = 0;
    for (;;) {
        // Mostly on the board, sometimes far off it; any mix of buttons.
        const bool far = input() % 8 == 0;
        mouse_x = far ? static_cast<int>(input() % 1200) - 300 : static_cast<int>(input() % 280);
        mouse_y = far ? static_cast<int>(input() % 1000) - 300 : static_cast<int>(input() % 280);
        // Buttons are mostly let go after a frame, so moves keep coming.
        const int left_now = static_cast<int>(input() % 8) | (input() % 4 != 0 ? 1 : 0);
        set_mouse_buttons(mouse_b != 0 && input() % 4 != 0 ? 0 : left_now);
        if (input() % 16 == 0) {
            // A quick tap of the left button between two frames.
            const int others = mouse_b & ~1;
            set_mouse_buttons(others | 1);
            set_mouse_buttons(others);
        }
        const Snapshot before = take_snapshot();
        if (!run_frame()) {
            // Only Esc on the closing screen ends these games.
            EXPECT_TRUE(all_levels_played()) << "the game left during play";
            break;
        }
        frames++;

        for (int c = 0; c < kGridSize; c++) {
            for (int r = 0; r < kGridSize; r++) {
                EXPECT_TRUE(juego[c][r] == 0 || juego[c][r] == 1);
                EXPECT_TRUE(level[c][r] == 0 || level[c][r] == 1);
                const bool outside = c >= NumCas || r >= NumCas;
                if (outside && nivel == before.nivel) {
                    EXPECT_EQ(juego[c][r], before.juego[c][r]) << "a move reached outside the board";
                }
            }
        }
        EXPECT_GE(score, 0);
        EXPECT_LE(score, 286140);
        EXPECT_GE(NumCas, 4);
        EXPECT_LE(NumCas, 8);
        if (playing == 1) {
            EXPECT_GE(movleft, 1);
            EXPECT_LE(movleft, 4);
            EXPECT_GE(timer, 0);
        }
        if (testing::Test::HasFailure()) {
            return frames;
        }
    }
    EXPECT_EQ(nivel, 301);
    return frames;
}

TEST_F(RandomGames, KeepEveryRuleWhateverThePlayerClicks) {
    const unsigned long games = setting("TWINFLIP_RANDOM_GAMES", 20);
    const unsigned long first_seed = setting("TWINFLIP_RANDOM_SEED", 1);
    long frames = 0;
    for (unsigned long seed = first_seed; seed < first_seed + games; seed++) {
        start_afresh();
        frames += play_randomly(seed);
        if (HasFailure()) {
            ADD_FAILURE() << "replay with TWINFLIP_RANDOM_SEED=" << seed << " TWINFLIP_RANDOM_GAMES=1";
            break;
        }
    }
    RecordProperty("frames", static_cast<int>(frames));
    std::printf("%lu random games from seed %lu: %ld frames\n", games, first_seed, frames);
}

}  // namespace
