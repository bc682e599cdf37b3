// SPDX-License-Identifier: MIT
// view.h -- what a picture shows, as one value: the frame gathers it from
// the game's state and hands it to every drawing step, which reads nothing
// else, so the drawing knows nothing of the rules that made it.
#pragma once

#include "board/geometry.h"

#include <cstdint>
#include <string>

struct View {
    // The boards, cells [column][row]: 0 a blue block, any other value a red
    // one. Only the top-left `size` by `size` square of each is drawn.
    int8_t size = 4;
    int32_t target[kGridSize][kGridSize] = {};  // the right board, to match
    int32_t play[kGridSize][kGridSize] = {};    // the left board, the player's
    // The labels at the lower left, each printed as it stands.
    int32_t moves_left = 0;
    int32_t score = 0;
    int32_t failed = 0;  // levels failed so far
    int32_t shown_level = 0;
    // The score meter's height in pixels; no bar at 0 or below.
    int32_t meter = 0;
    // The latest verdict: whether the level was finished, and the points
    // that earned.
    bool finished = false;
    int32_t points = 0;
    // The game's pointer, held on the play board, and the play board's cell
    // under it, which the highlight frames.
    int32_t pointer_x = 0;
    int32_t pointer_y = 0;
    int32_t pointed_column = 0;
    int32_t pointed_row = 0;
    // The competition code the closing screen shows; empty before the end.
    std::string code;
};
