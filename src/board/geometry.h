// SPDX-License-Identifier: MIT
// geometry.h -- how large a board can be and where the play board's cells
// lie in the picture, for everything that draws them, points at them or
// reads a press on them.
#pragma once

#include <cstdint>

// Largest board, in cells a side: grids are always 8 by 8, of which only the
// top-left square of the board's size (the active square) is ever drawn,
// flipped or compared.
constexpr int kGridSize = 8;

// Left edge of the play board and the top of both boards, in the picture's
// pixels.
constexpr int kBoardOrigin = 10;
// Distance from one cell to the next; a cell is one pixel wider, so that
// neighbours share their border line.
constexpr int kCellPitch = 32;

// Where a cell of the play board begins in the picture, x or y alike: the
// left edge of column `index`, or the top edge of row `index` (either
// board's rows). One past the last cell, where the board's closing border
// line lies.
constexpr int32_t cell_edge(int32_t index) { return kBoardOrigin + kCellPitch * index; }

// The middle pixel of a play-board cell, x or y alike: where a press in the
// very middle of column or row `index` is made.
constexpr int32_t cell_middle(int32_t index) { return cell_edge(index) + kCellPitch / 2; }
