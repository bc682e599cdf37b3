// SPDX-License-Identifier: MIT
// puzzle_helper.cpp -- the rules as a player knows them and the board reader
// of the window tests, asked by the browser tests one question a run, so
// both kinds of test play and read the boards with the same code. The
// answer is one line of JSON on standard output; a picture to read comes as
// a PAM file (RGB_ALPHA, the canvas's bytes) on standard input.
//
//   twinflip_web_puzzle boards < PICTURE              {"size":N,"play":"CELLS","target":"CELLS"}
//   twinflip_web_puzzle panel SIZE CELLS < PICTURE    the target panel's pixels unlike the game's drawing
//   twinflip_web_puzzle solve|fail SIZE PLAY TARGET MOVES
//   twinflip_web_puzzle budget LEVEL | patterns LEVELS | pattern NUMBER | middle COLUMN ROW
//
// Cells are the rules' bits (8 * column + row) as a decimal number. A
// picture that shows no readable board is status 1 with the reason on
// standard error; a question asked wrongly is status 2.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "screen.h"
#include "support/puzzle.h"
#include "support/rgb.h"

namespace {

constexpr int kTrouble = 2;

[[noreturn]] void refuse(const std::string &why, int status) {
    std::cerr << "twinflip_web_puzzle: " << why << "\n";
    std::exit(status);
}

long long number_in(const char *text) {
    char *end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0') refuse(std::string("not a number: ") + text, kTrouble);
    return value;
}

puzzle::Cells cells_in(const char *text) {
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0') refuse(std::string("not a set of cells: ") + text, kTrouble);
    return value;
}

// A PAM picture of four bytes a pixel, R, G, B and A, as the page's canvas
// gives its pixels, read as the window tests read a grabbed window.
window::Shot read_picture(std::istream &in) {
    std::string line;
    int width = -1, height = -1, depth = -1;
    if (!std::getline(in, line) || line != "P7") refuse("the picture is not a PAM file", kTrouble);
    while (std::getline(in, line) && line != "ENDHDR") {
        std::istringstream field(line);
        std::string name;
        field >> name;
        if (name == "WIDTH") field >> width;
        if (name == "HEIGHT") field >> height;
        if (name == "DEPTH") field >> depth;
    }
    if (width <= 0 || height <= 0 || depth != 4) {
        refuse("the picture is not W by H pixels of 4 bytes", kTrouble);
    }
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() != 4 * static_cast<size_t>(width) * height) {
        refuse("the picture's pixels are cut short", kTrouble);
    }
    window::Shot shot(0, 0, width, height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const unsigned char *pixel = reinterpret_cast<const unsigned char *>(bytes.data()) +
                                         4 * (static_cast<size_t>(y) * width + x);
            shot.set(x, y) = Rgb{pixel[0], pixel[1], pixel[2]};
        }
    }
    return shot;
}

std::string json(const Rgb &colour) {
    return "[" + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," + std::to_string(colour.b) +
           "]";
}

std::string json(const std::vector<puzzle::Centre> &plan) {
    std::string text = "[";
    for (const puzzle::Centre &centre : plan) {
        text += (text.size() > 1 ? "," : "");
        text +=
            "{\"column\":" + std::to_string(centre.column) + ",\"row\":" + std::to_string(centre.row) + "}";
    }
    return text + "]";
}

std::string quoted(puzzle::Cells cells) { return "\"" + std::to_string(cells) + "\""; }

// Both boards, every cell plainly red or blue.
std::string boards(const window::Shot &shot) {
    const std::optional<window::Boards> read = window::read_boards(shot);
    if (!read) refuse("no board in the picture", 1);
    for (int column = 0; column < read->size; column++) {
        for (int row = 0; row < read->size; row++) {
            for (const auto &[panel, cells] :
                 {std::pair{"play", read->play}, std::pair{"target", read->target}}) {
                const int value = cells[column][row];
                if (value != 0 && value != 1) {
                    refuse(std::string("cell (") + std::to_string(column) + ", " + std::to_string(row) +
                               ") of the " + panel + " panel is neither red nor blue",
                           1);
                }
            }
        }
    }
    return "{\"size\":" + std::to_string(read->size) + ",\"play\":" + quoted(window::play_cells(*read)) +
           ",\"target\":" + quoted(window::target_cells(*read)) + "}";
}

// The target panel as the game draws one for these cells: each cell four
// rings, lighter inwards, in a black frame shared with its neighbours.
// The first few pixels of the panel's square that differ.
std::string panel_differences(const window::Shot &shot, int size, puzzle::Cells cells) {
    using window::kBoardOrigin, window::kCellPitch, window::kTargetRightEdge;
    const int left = kTargetRightEdge - kCellPitch * size;
    std::string found = "[";
    int count = 0;
    for (int x = left; x <= kTargetRightEdge; x++) {
        for (int y = kBoardOrigin; y <= kBoardOrigin + kCellPitch * size; y++) {
            // A border line two cells share is black in both: the cell
            // below and to the right of it says so as well as the other.
            const int column = std::min((x - left) / kCellPitch, size - 1);
            const int row = std::min((y - kBoardOrigin) / kCellPitch, size - 1);
            const int dx = x - left - kCellPitch * column;
            const int dy = y - kBoardOrigin - kCellPitch * row;
            const int depth = std::min({dx, dy, kCellPitch - dx, kCellPitch - dy});
            const Rgb *rings = (cells & puzzle::cell_bit(column, row)) != 0 ? kRedRings : kBlueRings;
            const Rgb want = depth == 0 ? kBlack : rings[std::min(3, depth / 2)];
            const Rgb got = shot.at(x, y);
            if (got != want && count++ < 5) {
                found += (found.size() > 1 ? "," : "");
                found += "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
                         ",\"got\":" + json(got) + ",\"want\":" + json(want) + "}";
            }
        }
    }
    return found + "]";
}

std::string answer(const std::vector<std::string> &question) {
    const std::string &asked = question.empty() ? "" : question[0];
    const size_t arguments = question.size() - (question.empty() ? 0 : 1);
    auto argument = [&](size_t i) { return question[i + 1].c_str(); };
    if (asked == "boards" && arguments == 0) {
        return boards(read_picture(std::cin));
    }
    if (asked == "panel" && arguments == 2) {
        const int size = static_cast<int>(number_in(argument(0)));
        if (size < 4 || size > puzzle::kLargestBoard) refuse("a board is 4 to 8 cells a side", kTrouble);
        return panel_differences(read_picture(std::cin), size, cells_in(argument(1)));
    }
    if ((asked == "solve" || asked == "fail") && arguments == 4) {
        const int size = static_cast<int>(number_in(argument(0)));
        const puzzle::Cells play = cells_in(argument(1)), target = cells_in(argument(2));
        const int moves = static_cast<int>(number_in(argument(3)));
        if (size < 1 || size > puzzle::kLargestBoard || moves < 0) refuse("no such board or moves", kTrouble);
        if (asked == "fail") {
            return json(puzzle::failing_moves(size, play, target, moves));
        }
        const std::vector<puzzle::Centre> plan = puzzle::solving_moves(size, play, target, moves);
        // No moves at all answer only boards already alike.
        const bool answered = !plan.empty() || (moves == 0 && play == target);
        return answered ? json(plan) : "null";
    }
    if (asked == "budget" && arguments == 1) {
        return std::to_string(puzzle::move_budget(static_cast<int>(number_in(argument(0)))));
    }
    if (asked == "patterns" && arguments == 1) {
        const long long levels = number_in(argument(0));
        if (levels < 0 || levels > 100) {
            refuse("the fixed pattern numbers are those of levels 0 to 99", kTrouble);
        }
        std::string numbers = "[";
        for (int level = 0; level < levels; level++) {
            numbers += (level > 0 ? "," : "") + std::to_string(puzzle::fixed_pattern_number(level));
        }
        return numbers + "]";
    }
    if (asked == "pattern" && arguments == 1) {
        const long long number = number_in(argument(0));
        if (number < 0) refuse("a pattern's number is 0 or more", kTrouble);
        const int entry = static_cast<int>(number % 10);
        return "{\"size\":" + std::to_string(puzzle::catalogue_pattern(entry).size) +
               ",\"cells\":" + quoted(puzzle::pattern_cells(entry)) + "}";
    }
    if (asked == "middle" && arguments == 2) {
        const window::Point middle = window::cell_middle(static_cast<int>(number_in(argument(0))),
                                                         static_cast<int>(number_in(argument(1))));
        return "[" + std::to_string(middle.x) + "," + std::to_string(middle.y) + "]";
    }
    refuse("no such question: " + asked + " with " + std::to_string(arguments) + " arguments", kTrouble);
}

}  // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> question(argv + 1, argv + argc);
    std::cout << answer(question) << "\n";
    return std::cout.flush() ? 0 : kTrouble;
}
