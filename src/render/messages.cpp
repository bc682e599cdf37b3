// SPDX-License-Identifier: MIT
// messages.cpp -- the texts over the picture: the title's, the verdict on a
// level and the closing screen, as the view gives them.
#include "render/messages.h"

#include "render/frame_buffer.h"

#include <string>

namespace {

// A line of the closing screen: white, centred, on nothing.
void say(int top, const char *text) {
    textprintf_centre_ex(buffer, font, 320, top, makecol(255, 255, 255), -1, "%s", text);
}

// A line of the title or the verdict: white, centred, on a black box.
void announce(int top, const std::string &text) {
    textprintf_centre_ex(buffer, font, 320, top, makecol(255, 255, 255), makecol(0, 0, 0), "%s",
                         text.c_str());
}

}  // namespace

void draw_title() { announce(240, "MOUSE CLICK TO BEGIN"); }

void draw_verdict(const View &view) {
    if (view.finished) {
        announce(230, "LEVEL " + std::to_string(view.shown_level) + " FINISHED");
        announce(250, "you got " + std::to_string(view.points) + " points");
    } else {
        // Says 100 even when the floor below takes less.
        announce(230, "FAILED");
        announce(250, "you lost 100");
    }
}

void draw_closing_screen(const View &view) {
    say(40, "CONGRATULATIONS");
    say(60, "Your score is:");
    say(70, std::to_string(view.score).c_str());
    say(10, "Press Esc to exit");
    say(80, "The competition code is:");
    say(110, view.code.c_str());
    say(130, "Be sure to check upper and lower case. Take s screenshot if neccesary.");
}
