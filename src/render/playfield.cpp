// SPDX-License-Identifier: MIT
// playfield.cpp -- the picture under everything: both boards, the separator,
// the help text, the score meter and the status labels.
#include "render/playfield.h"

#include "board/geometry.h"
#include "render/frame_buffer.h"

namespace {

// Red component of the meter bar; it climbs by 10 on every drawing and wraps
// after 200, so the bar shimmers between green and yellow-green.
int32_t numer;

// A setting, not game state: whether red blocks carry their mark. Off unless
// the player asks, so the picture stays the game's own.
bool marks_shown;

constexpr int kTargetRightEdge = 632;
constexpr int kMeterLeft = 300;
constexpr int kMeterRight = 312;
constexpr int kHelpRightEdge = 630;

// The four rings of a cell, outer to inner, for a blue (0) and a red (1) cell.
struct Rgb {
    int r, g, b;
};
const Rgb kBlueRings[4] = {{0, 0, 255}, {64, 64, 255}, {128, 128, 255}, {192, 192, 255}};
const Rgb kRedRings[4] = {{255, 0, 0}, {255, 64, 64}, {255, 128, 128}, {255, 192, 192}};

const char *const kHelpLines[] = {
    "How to play:",
    "By clicking on any block on the",
    "left panel you will change the",
    "colur of the block and the blocks",
    "arround.",
    "You have to match the right panel",
    "In the number of moves shown at",
    "the bottom of the left map.",
    "The vertical green bar is a score",
    "meter. The sooner you complete",
    "the level, the more points you",
    "will earn.",
};

int white() { return makecol(255, 255, 255); }
int navy() { return makecol(0, 0, 128); }

// The mark of a red block: a black cross, three pixels thick, over the
// middle of its lightest ring, which it never leaves. In grey the pink of
// that ring and the blue one's are all but alike (1.1 to 1); black stands
// 13 to 1 from the pink. A cross is like nothing else the picture draws
// (the pointer is a disc, the highlight a frame). Its six strokes, from
// (x, y) to (x, y) counted from the cell's left and top edges: each diagonal
// of the square from 11 to 21, with the diagonals beside it.
const int kMarkStrokes[6][4] = {
    {11, 11, 21, 21}, {12, 11, 21, 20}, {11, 12, 20, 21},  // top left to bottom right
    {21, 11, 11, 21}, {20, 11, 11, 20}, {21, 12, 12, 21},  // top right to bottom left
};

void draw_mark(int left, int top) {
    for (const auto &stroke : kMarkStrokes) {
        line(buffer, left + stroke[0], top + stroke[1], left + stroke[2], top + stroke[3], makecol(0, 0, 0));
    }
}

// A cell from its left to its right edge (either order) and top edge: four
// rings growing lighter inwards, framed in black; a red one marked when
// marks are shown.
void draw_cell(int left, int right, int top, int32_t value) {
    const Rgb *rings = value == 0 ? kBlueRings : kRedRings;
    const int inward = left < right ? 1 : -1;
    for (int ring = 0; ring < 4; ring++) {
        const int inset = 2 * ring;
        rectfill(buffer, left + inward * inset, top + inset, right - inward * inset, top + kCellPitch - inset,
                 makecol(rings[ring].r, rings[ring].g, rings[ring].b));
    }
    rect(buffer, left, top, right, top + kCellPitch, makecol(0, 0, 0));
    if (marks_shown && value != 0) {
        draw_mark(left < right ? left : right, top);
    }
}

void draw_target_board(const View &view) {
    for (int i = 0; i < view.size; i++) {
        for (int j = 0; j < view.size; j++) {
            // Placed from the right edge, so the board grows leftwards.
            const int right = kTargetRightEdge + kCellPitch - kCellPitch * (view.size - i);
            draw_cell(right, right - kCellPitch, cell_edge(j), view.target[i][j]);
        }
    }
}

void draw_play_board(const View &view) {
    for (int i = 0; i < view.size; i++) {
        for (int j = 0; j < view.size; j++) {
            draw_cell(cell_edge(i), cell_edge(i) + kCellPitch, cell_edge(j), view.play[i][j]);
        }
    }
}

void draw_help() {
    int top = 320;
    for (const char *line : kHelpLines) {
        const int background = top == 320 ? navy() : -1;
        textprintf_right_ex(buffer, font, kHelpRightEdge, top, white(), background, "%s", line);
        top += 10;
    }
}

// The red of the meter climbs by 10 on every drawing, back to 0 after 200:
// 21 colours round.
constexpr int32_t kColourStep = 10;
constexpr int32_t kColourSteps = 21;

void draw_meter(int32_t meter) {
    numer += kColourStep;
    if (numer > kColourStep * (kColourSteps - 1)) {
        numer = 0;
    }
    if (meter > 0) {
        rectfill(buffer, kMeterLeft, kBoardOrigin, kMeterRight, kBoardOrigin + meter, makecol(numer, 255, 0));
    }
}

void draw_labels(const View &view) {
    textprintf_ex(buffer, font, 10, kCellPitch * view.size + 20, white(), -1, "Moves left: %d",
                  view.moves_left);
    // Twice, one pixel apart, the first on a navy box: the score stands out bold.
    textprintf_ex(buffer, font, 10, 460, white(), navy(), "Score: %d", view.score);
    textprintf_ex(buffer, font, 11, 460, white(), -1, "Score: %d", view.score);
    textprintf_ex(buffer, font, 11, 440, white(), -1, "Failed: %d", view.failed);
    textprintf_ex(buffer, font, 11, 410, white(), -1, "Level: %d", view.shown_level);
}

}  // namespace

void reset_playfield() { numer = 0; }

void show_marks(bool shown) { marks_shown = shown; }

void create_table(const View &view) {
    draw_target_board(view);
    draw_play_board(view);
    // Its top and bottom sides fall outside the buffer: two full-height lines.
    rect(buffer, 316, -1, 324, 481, white());
    draw_help();
    draw_meter(view.meter);
    draw_labels(view);
}

void step_meter_colour(uint32_t drawings) {
    numer = static_cast<int32_t>((static_cast<uint32_t>(numer / kColourStep) + drawings % kColourSteps) %
                                 kColourSteps) *
            kColourStep;
}

void draw_flash(const View &before, const View &after) {
    for (int32_t x = 0; x < after.size; x++) {
        for (int32_t y = 0; y < after.size; y++) {
            if (before.play[x][y] != after.play[x][y]) {
                rectfill(buffer, cell_edge(x), cell_edge(y), cell_edge(x) + kCellPitch,
                         cell_edge(y) + kCellPitch, white());
            }
        }
    }
}
