// SPDX-License-Identifier: MIT
// floor.cpp -- the floor the game is measured against: the library started
// exactly as the game starts it (less sound, which the floor never plays),
// then nothing but an empty 640 by 480 picture shown every 50 ms until Esc.
//
// The game's pace is fixed by its rests, so a frame of the game can at best
// cost what one of these frames costs. Even this loop is not free: the
// library's own background thread wakes every 10 ms, so the floor already
// takes a few percent of a core while it seems to do nothing.
#include "start_library.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr unsigned int kFramePause = 50;  // the game's frame rest

}  // namespace

int main() {
    start_library("twinflip-floor");
    BITMAP *back = create_bitmap(kWidth, kHeight);
    if (back == nullptr) {
        give_up("twinflip-floor", "cannot create the back buffer");
    }
    // The game's frame with its drawing taken out: clear, show, rest.
    while (!key[KEY_ESC]) {
        clear_bitmap(back);
        blit(back, screen, 0, 0, 0, 0, kWidth, kHeight);
        rest(kFramePause);
    }
    destroy_bitmap(back);
    return 0;
}
END_OF_MAIN()
