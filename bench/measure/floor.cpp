// floor.cpp -- the floor the game is measured against: the library started
// exactly as the game starts it (less sound, which the floor never plays),
// then nothing but an empty 640 by 480 picture shown every 50 ms until Esc.
//
// The game's pace is fixed by its rests, so a frame of the game can at best
// cost what one of these frames costs. Even this loop is not free: the
// library's own background thread wakes every 10 ms, so the floor already
// takes a few percent of a core while it seems to do nothing.
#include <allegro.h>
#include <xalleg.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr unsigned int kFramePause = 50;  // the game's frame rest

[[noreturn]] void give_up(const char *what) {
    std::fprintf(stderr, "twinflip-floor: %s: %s\n", what, allegro_error);
    std::exit(EXIT_FAILURE);
}

void start_library() {
    // Named apart from the game so that its window is never taken for the game's.
    xwin_set_window_name("twinflip-floor", "twinflip-floor");
    if (install_allegro(SYSTEM_AUTODETECT, &errno, std::atexit) != 0) {
        give_up("cannot open a display");
    }
    const int depth = desktop_color_depth();
    set_color_depth(depth != 0 ? depth : 32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, kWidth, kHeight, 0, 0) != 0) {
        give_up("cannot open a 640 by 480 window");
    }
    if (install_timer() != 0) {
        give_up("cannot install the timer");
    }
    if (install_keyboard() != 0) {
        give_up("cannot install the keyboard");
    }
    if (install_mouse() < 0) {
        give_up("cannot install the mouse");
    }
}

}  // namespace

int main() {
    start_library();
    BITMAP *back = create_bitmap(kWidth, kHeight);
    if (back == nullptr) {
        give_up("cannot create the back buffer");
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
