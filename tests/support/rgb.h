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
// The four rings of a blue (0) and of a red (1) cell, outer to inner, each
// lighter than the one around it; the lightest fills the cell's middle.
constexpr Rgb kBlueRings[4] = {{0, 0, 255}, {64, 64, 255}, {128, 128, 255}, {192, 192, 255}};
constexpr Rgb kRedRings[4] = {{255, 0, 0}, {255, 64, 64}, {255, 128, 128}, {255, 192, 192}};
constexpr Rgb kBlueMiddle = kBlueRings[3];
constexpr Rgb kRedMiddle = kRedRings[3];
