// closing_screen.cpp -- the game's closing screen on its own, for measuring
// what it costs while it waits for Esc. A real game reaches it only after 150
// levels; this program starts the library as the game does, gives the score a
// value and calls the game's own closing_screen(), which draws the screen and
// waits for Esc with the real rest, then ends the process.
#include "game/ending.h"
#include "game/frame.h"
#include "game/level.h"
#include "render/frame_buffer.h"

#include <allegro.h>
#include <xalleg.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// A score a good game might end on; any value draws the same kind of screen.
constexpr int32_t kShownScore = 187654;

[[noreturn]] void give_up(const char *what) {
    std::fprintf(stderr, "twinflip-closing-screen: %s: %s\n", what, allegro_error);
    std::exit(EXIT_FAILURE);
}

// As the game's own start-up, less sound: the closing screen plays none.
void start_library() {
    xwin_set_window_name("twinflip-closing-screen", "twinflip-closing-screen");
    if (install_allegro(SYSTEM_AUTODETECT, &errno, std::atexit) != 0) {
        give_up("cannot open a display");
    }
    const int depth = desktop_color_depth();
    set_color_depth(depth != 0 ? depth : 32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, kScreenWidth, kScreenHeight, 0, 0) != 0) {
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
    set_close_button_callback(request_quit);
}

}  // namespace

int main() {
    start_library();
    buffer = create_bitmap(kScreenWidth, kScreenHeight);
    if (buffer == nullptr) {
        give_up("cannot create the back buffer");
    }
    reset_game();
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    score = kShownScore;
    closing_screen();  // ends the process on Esc
}
END_OF_MAIN()
