// SPDX-License-Identifier: MIT
// messages.cpp -- the texts over the picture: the verdict on a level and the
// closing screen, read from the state the rules left.
#include "render/messages.h"

#include "game/ending.h"
#include "game/level.h"
#include "render/frame_buffer.h"

#include <string>

namespace {

// A line of the closing screen: white, centred, on nothing.
void say(int top, const char *text) {
    textprintf_centre_ex(buffer, font, 320, top, makecol(255, 255, 255), -1, "%s", text);
}

// A line of the verdict: white, centred, on a black box.
void announce(int top, const std::string &text) {
    textprintf_centre_ex(buffer, font, 320, top, makecol(255, 255, 255), makecol(0, 0, 0), "%s",
                         text.c_str());
}

}  // namespace

void draw_verdict() {
    if (judged_finished) {
        announce(230, "LEVEL " + std::to_string(shown_level()) + " FINISHED");
        announce(250, "you got " + std::to_string(judged_points) + " points");
    } else {
        // Says 100 even when the floor below takes less.
        announce(230, "FAILED");
        announce(250, "you lost 100");
    }
}

void draw_closing_screen() {
    say(40, "CONGRATULATIONS");
    say(60, "Your score is:");
    say(70, std::to_string(score).c_str());
    say(10, "Press Esc to exit");
    say(80, "The competition code is:");
    say(110, drawn_code());
    say(130, "Be sure to check upper and lower case. Take s screenshot if neccesary.");
}
