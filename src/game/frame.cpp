// SPDX-License-Identifier: MIT
// frame.cpp -- the frame: Esc, the click latch, the picture, then the title
// screen or a move, and the pause that sets the game's pace.
#include "game/frame.h"

#include "board/board.h"
#include "game/ending.h"
#include "game/history.h"
#include "game/input.h"
#include "game/level.h"
#include "game/replay_input.h"
#include "platform.h"
#include "render/frame_buffer.h"
#include "render/playfield.h"
#include "render/pointer.h"
#include "sound/sound.h"

int32_t playing;
int32_t counter;
BoardCell last_move;

namespace {

// Frames the title must show before a click starts the game.
constexpr int32_t kTitleFrames = 5;

void title_frame() {
    counter++;
    textprintf_centre_ex(buffer, font, 320, 240, makecol(255, 255, 255), makecol(0, 0, 0),
                         "MOUSE CLICK TO BEGIN");
    if (take_start_click(counter > kTitleFrames)) {
        new_level();
        playing = 1;
        keep_begun_game();
        start_music();
    }
}

// `move`: whether this frame takes a press, asked before the pointer was
// drawn; (press_x, press_y): where in the picture it was made.
void play_frame(bool move, int32_t press_x, int32_t press_y) {
    ongame = 1;
    if (timer > 0) {
        timer--;
    }
    if (!move) {
        return;
    }
    play_click();
    // The cell of the place the press was made, which this frame's pointer
    // framed: the mouse may have moved since.
    last_move = cell_at(press_x, press_y);
    vuelta(last_move.column, last_move.row);
    movleft--;
    if (movleft == 0) {
        judge_level();
        new_level();
        // The verdict is gone from the screen only with this frame's picture.
        forget_presses();
    }
}

}  // namespace

void reset_game() {
    reset_board();
    reset_level_state();
    reset_playfield();
    reset_pointer();
    reset_sound();
    reset_input();
    reset_replay_input();
    reset_ending();
    reset_history();
    // Whatever the screen shows now, the first picture goes out whole.
    forget_presented_picture();
    playing = 0;
    counter = 0;
    last_move = BoardCell{};
}

void pass_idle_frames(uint32_t frames) {
    if (frames == 0) {
        return;
    }
    pass_looks(frames);
    open_latch_when_idle();
    step_meter_colour(frames);
    if (playing == 0) {
        counter += static_cast<int32_t>(frames);
    } else {
        ongame = 1;
        timer = frames >= static_cast<uint32_t>(timer) ? 0 : timer - static_cast<int32_t>(frames);
    }
}

bool run_frame() {
    next_look();
    if (quit_requested()) {
        return false;
    }
    open_latch_when_idle();
    // Which press this frame takes settles where the pointer is: a move is
    // made, and shown, where its press was made.
    int32_t press_x = 0;
    int32_t press_y = 0;
    const bool move = playing == 1 && take_move_click(press_x, press_y);

    clear_bitmap(buffer);
    create_table();
    dibujar_cursor();

    if (playing == 0) {
        title_frame();
    } else {
        play_frame(move, press_x, press_y);
    }
    if (all_levels_played()) {
        closing_screen();
        return false;
    }

    present();
    game_rest(kFramePause);
    return true;
}

uint64_t time_at_pace_ms(uint64_t looks, uint64_t moves, uint64_t verdicts) {
    return looks * kFramePause + moves * kFlashPause + verdicts * kVerdictPause;
}
