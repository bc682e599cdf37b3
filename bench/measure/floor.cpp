// SPDX-License-Identifier: MIT
// floor.cpp -- the floor the game is measured against: the library started
// exactly as the game starts it (less sound, which the floor never plays),
// then nothing but an empty picture of the window's size shown every 50 ms
// until Esc.
//
//   twinflip-floor [SCALE]    SCALE 1 to 4, as twinflip --scale; 1 if omitted
//
// The game's pace is fixed by its rests, so a frame of the game can at best
// cost what one of these frames costs. The game draws its 640 by 480 picture,
// scales it into a bitmap of the window's size when the window is scaled, and
// blits the result to the window in one update. The floor keeps a bitmap of
// the window's size, cleared once, and only blits it the same way: what it
// leaves out is all the drawing and scaling. Even this loop is not free: the
// library's own background thread wakes every 10 ms, so the floor already
// takes a few percent of a core while it seems to do nothing, and at a larger
// scale every blit moves more pixels.
// The game's sizes and pace, and how it starts the library, from its own
// headers: nothing of it is linked.
#include "desktop/start_library.h"
#include "game/platform.h"
#include "render/frame_buffer.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kProgram[] = "twinflip-floor";

}  // namespace

int main(int argc, char **argv) {
    const int scale = argc > 1 ? std::atoi(argv[1]) : 1;
    if (argc > 2 || scale < 1 || scale > kLargestScale) {
        std::fprintf(stderr, "usage: twinflip-floor [SCALE]   (SCALE from 1 to %d)\n", kLargestScale);
        return 2;
    }
    if (const char *failed = start_library_with_window(kProgram, scale)) {
        say_what_failed(kProgram, failed);
        return EXIT_FAILURE;
    }
    const int width = kScreenWidth * scale;
    const int height = kScreenHeight * scale;
    BITMAP *picture = create_bitmap(width, height);
    if (picture == nullptr) {
        say_what_failed(kProgram, "cannot create the picture");
        return EXIT_FAILURE;
    }
    // The game's frame with its drawing and scaling taken out: show, rest.
    // The picture stays as it was made, empty.
    clear_bitmap(picture);
    while (!key[KEY_ESC]) {
        blit(picture, screen, 0, 0, 0, 0, width, height);
        rest(kFramePause);
    }
    destroy_bitmap(picture);
    return 0;
}
END_OF_MAIN()
