// SPDX-License-Identifier: MIT
// frame.cpp -- the frame: Esc, the click latch, the picture, then the title
// screen or a move, and the pause that sets the game's pace.
#include "game/frame.h"

#include "board/board.h"
#include "game/ending.h"
#include "game/held_pointer.h"
#include "game/input.h"
#include "game/level.h"
#include "game/platform.h"
#include "keeping/history.h"
#include "render/frame_buffer.h"
#include "render/messages.h"
#include "render/playfield.h"
#include "render/pointer.h"
#include "replay/replay_input.h"
#include "sound/sound.h"

#include <algorithm>

int32_t playing;
int32_t counter;
BoardCell last_move;

namespace {

// Frames the title must show before a click starts the game.
constexpr int32_t kTitleFrames = 5;

// The picture a level's set-up leaves in the back buffer, presented as the
// level's first: the boards after the scramble, nothing over them. The
// meter's shimmer steps once for every scramble move, as it always has, so
// every picture after a set-up keeps its colour.
void show_set_up() {
    clear_bitmap(buffer);
    step_meter_colour(static_cast<uint32_t>(movleft - 1));
    create_table(current_view());
}

void title_frame() {
    counter++;
    draw_title();
    if (take_start_click(counter > kTitleFrames)) {
        new_level();
        show_set_up();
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
    show_move(last_move.column, last_move.row);
    movleft--;
    if (movleft == 0) {
        show_verdict();
        new_level();
        show_set_up();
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

View current_view() {
    View view;
    view.size = NumCas;
    std::copy(&level[0][0], &level[0][0] + kGridSize * kGridSize, &view.target[0][0]);
    std::copy(&juego[0][0], &juego[0][0] + kGridSize * kGridSize, &view.play[0][0]);
    view.moves_left = movleft;
    view.score = score;
    view.failed = lives;
    view.shown_level = shown_level();
    view.meter = timer;
    view.finished = judged_finished;
    view.points = judged_points;
    view.pointer_x = mx;
    view.pointer_y = my;
    const BoardCell pointed = cell_at(mx, my);
    view.pointed_column = pointed.column;
    view.pointed_row = pointed.row;
    view.code = drawn_code();
    return view;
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

    // The pointer is held on the board before the picture is gathered: the
    // highlight frames the cell a press made now would move on.
    hold_pointer();
    const View view = current_view();
    clear_bitmap(buffer);
    create_table(view);
    dibujar_cursor(view);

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

void show_move(int32_t column, int32_t row) {
    // The flash is drawn over the board as it stood before the move, without
    // the pointer, so the player sees exactly which blocks turned.
    const View before = current_view();
    clear_bitmap(buffer);
    create_table(before);
    vuelta(column, row);
    draw_flash(before, current_view());
    present();
    game_rest(kFlashPause);
}

void show_verdict() {
    // The boards as the last move left them; the labels keep the old score
    // until the next level is drawn.
    clear_bitmap(buffer);
    create_table(current_view());
    judge_level();
    draw_verdict(current_view());
    present();
    if (judged_finished) {
        play_finished();
    } else {
        play_failed();
    }
    game_rest(kVerdictPause);
}

void closing_screen() {
    code();
    clear_bitmap(buffer);
    draw_closing_screen(current_view());
    present();
    // Kept as soon as it shows: a window closed or a machine switched off on
    // this screen still leaves the game in the list of scores.
    keep_finished_game(score, drawn_code(), lives);
    hold_closing_screen();
}

void hold_closing_screen() {
    for (next_look(); !quit_requested(); next_look()) {
        game_rest(kFramePause);
    }
}

uint64_t time_at_pace_ms(uint64_t looks, uint64_t moves, uint64_t verdicts) {
    return looks * kFramePause + moves * kFlashPause + verdicts * kVerdictPause;
}
