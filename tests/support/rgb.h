// SPDX-License-Identifier: MIT
// rgb.h -- a colour as the tests read it off the game's picture, whether from
// a memory bitmap or from the window, and the game's colours by name.
#pragma once

#include <ostream>

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb &other) const { return !(*this == other); }
};

inline std::ostream &operator<<(std::ostream &out, const Rgb &colour) {
    return out << "(" << colour.r << ", " << colour.g << ", " << colour.b << ")";
}

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kNavy{0, 0, 128};
// The highlight: yellow on the pointed cell's border, green around it.
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kGreen{0, 255, 0};
// The middle of a cell: the lightest ring of a blue (0) and of a red (1) cell.
constexpr Rgb kBlueMiddle{192, 192, 255};
constexpr Rgb kRedMiddle{255, 192, 192};
