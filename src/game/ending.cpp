// SPDX-License-Identifier: MIT
// ending.cpp -- the closing screen: congratulations, the final score and a
// twelve-character competition code that carries it.
#include "game/ending.h"

#include "game/competition_code.h"
#include "game/history.h"
#include "game/input.h"
#include "game/level.h"
#include "platform.h"
#include "render/frame_buffer.h"

#include <cstdlib>

namespace {

// The last code drawn, for a replay to report what the game showed.
char last_code[kCodeLength + 1];

void say(int top, const char *text) {
    textprintf_centre_ex(buffer, font, 320, top, makecol(255, 255, 255), -1, "%s", text);
}

}  // namespace

void reset_ending() { last_code[0] = '\0'; }

void code() {
    // Every filler position takes a draw of its own, also the two sharing a table.
    FillerDraws draws;
    for (int &draw : draws) {
        draw = std::rand() % 10;
    }
    const std::string text = encode_competition_code(score, draws);
    text.copy(last_code, kCodeLength);
    say(110, last_code);
}

const char *drawn_code() { return last_code; }

void closing_screen() {
    clear_bitmap(buffer);
    say(40, "CONGRATULATIONS");
    say(60, "Your score is:");
    textprintf_centre_ex(buffer, font, 320, 70, makecol(255, 255, 255), -1, "%d", score);
    say(10, "Press Esc to exit");
    say(80, "The competition code is:");
    code();
    say(130, "Be sure to check upper and lower case. Take s screenshot if neccesary.");
    present();
    // Kept as soon as it shows: a window closed or a machine switched off on
    // this screen still leaves the game in the list of scores.
    keep_finished_game(score, last_code, lives);

    // Wait for Esc without keeping a core busy, looking as often as a frame
    // of play does, so Esc answers here as quickly as anywhere in the game.
    for (next_look(); !quit_requested(); next_look()) {
        game_rest(kFramePause);
    }
}
