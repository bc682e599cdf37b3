// SPDX-License-Identifier: MIT
// playfield.cpp -- the picture under everything: both boards, the separator,
// the help text, the score meter and the status labels.
#include "render/playfield.h"

#include "board/board.h"
#include "game/level.h"
#include "render/frame_buffer.h"

namespace {

// Red component of the meter bar; it climbs by 10 on every drawing and wraps
// after 200, so the bar shimmers between green and yellow-green.
int32_t numer;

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

// A cell from its left to its right edge (either order) and top edge: four
// rings growing lighter inwards, framed in black.
void draw_cell(int left, int right, int top, int32_t value) {
    const Rgb *rings = value == 0 ? kBlueRings : kRedRings;
    const int inward = left < right ? 1 : -1;
    for (int ring = 0; ring < 4; ring++) {
        const int inset = 2 * ring;
        rectfill(buffer, left + inward * inset, top + inset, right - inward * inset, top + kCellPitch - inset,
                 makecol(rings[ring].r, rings[ring].g, rings[ring].b));
    }
    rect(buffer, left, top, right, top + kCellPitch, makecol(0, 0, 0));
}

void draw_target_board() {
    for (int i = 0; i < NumCas; i++) {
        for (int j = 0; j < NumCas; j++) {
            // Placed from the right edge, so the board grows leftwards.
            const int right = kTargetRightEdge + kCellPitch - kCellPitch * (NumCas - i);
            draw_cell(right, right - kCellPitch, cell_edge(j), level[i][j]);
        }
    }
}

void draw_play_board() {
    for (int i = 0; i < NumCas; i++) {
        for (int j = 0; j < NumCas; j++) {
            draw_cell(cell_edge(i), cell_edge(i) + kCellPitch, cell_edge(j), juego[i][j]);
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

void draw_meter() {
    numer += kColourStep;
    if (numer > kColourStep * (kColourSteps - 1)) {
        numer = 0;
    }
    if (timer > 0) {
        rectfill(buffer, kMeterLeft, kBoardOrigin, kMeterRight, kBoardOrigin + timer, makecol(numer, 255, 0));
    }
}

void draw_labels() {
    textprintf_ex(buffer, font, 10, kCellPitch * NumCas + 20, white(), -1, "Moves left: %d", movleft);
    // Twice, one pixel apart, the first on a navy box: the score stands out bold.
    textprintf_ex(buffer, font, 10, 460, white(), navy(), "Score: %d", score);
    textprintf_ex(buffer, font, 11, 460, white(), -1, "Score: %d", score);
    textprintf_ex(buffer, font, 11, 440, white(), -1, "Failed: %d", lives);
    textprintf_ex(buffer, font, 11, 410, white(), -1, "Level: %d", shown_level());
}

}  // namespace

void reset_playfield() { numer = 0; }

void create_table() {
    draw_target_board();
    draw_play_board();
    // Its top and bottom sides fall outside the buffer: two full-height lines.
    rect(buffer, 316, -1, 324, 481, white());
    draw_help();
    draw_meter();
    draw_labels();
}

void step_meter_colour(uint32_t drawings) {
    numer = static_cast<int32_t>((static_cast<uint32_t>(numer / kColourStep) + drawings % kColourSteps) %
                                 kColourSteps) *
            kColourStep;
}

void draw_flash(int32_t column, int32_t row) {
    for (int32_t x = 0; x < NumCas; x++) {
        for (int32_t y = 0; y < NumCas; y++) {
            if (flipped_by(column, row, x, y)) {
                rectfill(buffer, cell_edge(x), cell_edge(y), cell_edge(x) + kCellPitch,
                         cell_edge(y) + kCellPitch, white());
            }
        }
    }
}
