// SPDX-License-Identifier: MIT
// closing_screen.cpp -- the game's closing screen on its own, for measuring
// what it costs while it waits for Esc. A real game reaches it only after 150
// levels; this program starts the library as the game does, gives the score a
// value and calls the game's own closing_screen(), which draws the screen and
// waits for Esc with the real rest.
#include "desktop/start_library.h"
#include "game/ending.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/level.h"
#include "render/frame_buffer.h"

#include <cstdlib>
#include <ctime>

namespace {

// A score a good game might end on; any value draws the same kind of screen.
constexpr int32_t kShownScore = 187654;

constexpr char kProgram[] = "twinflip-closing-screen";

}  // namespace

int main() {
    if (const char *failed = start_library_with_window(kProgram, 1)) {
        say_what_failed(kProgram, failed);
        return EXIT_FAILURE;
    }
    set_close_button_callback(request_quit);
    buffer = create_bitmap(kScreenWidth, kScreenHeight);
    if (buffer == nullptr) {
        say_what_failed(kProgram, "cannot create the back buffer");
        return EXIT_FAILURE;
    }
    reset_game();
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    score = kShownScore;
    closing_screen();  // returns on Esc
    return 0;
}
END_OF_MAIN()
