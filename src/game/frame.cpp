// frame.cpp -- the frame: Esc, the click latch, the picture, then the title
// screen or a move, and the pause that sets the game's pace.
#include "game/frame.h"

#include "board/board.h"
#include "game/level.h"
#include "platform.h"
#include "render/frame_buffer.h"
#include "render/playfield.h"
#include "render/pointer.h"
#include "sound/sound.h"

#include <atomic>

int32_t playing;
int32_t counter;
int32_t mouseclic;

namespace {

// Frames the title must show before a click starts the game.
constexpr int32_t kTitleFrames = 5;

// Written by the library's input thread, taken by the click test.
std::atomic<bool> left_pressed_unseen{false};
std::atomic<bool> left_tapped_unseen{false};
// Set by the library's window thread when the close button is pressed.
std::atomic<bool> close_button_pressed{false};

// Whether the left button counts as pressed at this frame's click test: held
// now, or pressed and released since the last test. A press seen held here
// is used here and makes no tap when it is released.
bool left_button_down() {
    const bool held = (mouse_b & 1) != 0;
    if (held) {
        left_pressed_unseen = false;
    }
    const bool tapped = left_tapped_unseen.exchange(false);
    return held || tapped;
}

void title_frame(bool fresh_click) {
    counter++;
    textprintf_centre_ex(buffer, font, 320, 240, makecol(255, 255, 255), makecol(0, 0, 0),
                         "MOUSE CLICK TO BEGIN");
    if (fresh_click && counter > kTitleFrames) {
        mouseclic = 1;  // the starting click makes no move
        new_level();
        playing = 1;
        start_music();
    }
}

void play_frame(bool fresh_click) {
    ongame = 1;
    if (timer > 0) {
        timer--;
    }
    if (!fresh_click) {
        return;
    }
    play_click();
    vuelta(cell_at(mouse_x), cell_at(mouse_y));
    mouseclic = 1;
    movleft--;
    if (movleft == 0) {
        judge_level();
        // Neither the last move's press nor clicks made while the verdict
        // was up count in the next level.
        mouseclic = 1;
        left_tapped_unseen = false;
        new_level();
    }
}

}  // namespace

void reset_game() {
    reset_board();
    reset_level_state();
    reset_playfield();
    reset_pointer();
    playing = 0;
    counter = 0;
    mouseclic = 1;  // a button already held at start does nothing
    left_pressed_unseen = false;
    left_tapped_unseen = false;
    close_button_pressed = false;
}

bool quit_requested() { return key[KEY_ESC] || close_button_pressed; }

void request_quit() { close_button_pressed = true; }

void note_mouse_event(int flags) {
    if (flags & MOUSE_FLAG_LEFT_DOWN) {
        left_pressed_unseen = true;
    }
    if ((flags & MOUSE_FLAG_LEFT_UP) && left_pressed_unseen.exchange(false)) {
        left_tapped_unseen = true;
    }
}

int32_t cell_at(int32_t position) { return (position - kBoardOrigin) / kCellPitch; }

bool run_frame() {
    if (quit_requested()) {
        return false;
    }
    // Any button held keeps the latch closed; only the left one clicks.
    if (mouse_b == 0) {
        mouseclic = 0;
    }

    clear_bitmap(buffer);
    create_table();
    dibujar_cursor();

    // The button is read afresh: a press that lands after the latch test still counts.
    const bool fresh_click = left_button_down() && mouseclic == 0;
    if (playing == 0) {
        title_frame(fresh_click);
    } else {
        play_frame(fresh_click);
    }

    present();
    pause_ms(kFramePause);
    return true;
}
