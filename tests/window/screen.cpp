// SPDX-License-Identifier: MIT
// screen.cpp -- reading the game's picture: cells, boards, pointer, labels,
// meter, glyphs, and what a frame means to a player.
#include "screen.h"

#include <algorithm>
#include <iostream>

#include "support/png_file.h"
#include "text_mask.h"

namespace window {

std::ostream &operator<<(std::ostream &out, const Point &point) {
    return out << "(" << point.x << ", " << point.y << ")";
}

// The file holds the pixels with their width and height only; where the rectangle lay in the
// window (left and top) is not written.
bool Shot::save(const std::string &path) const {
    std::string why;
    if (!write_png(path, Picture{width_, height_, pixels_}, &why)) {
        std::cerr << "could not keep a picture: " << why << "\n";
        return false;
    }
    return true;
}

namespace {

// The match is exact, with no tolerance for a near colour. The results 0, 1 and 2 double as
// indexes into the votes of cell_at and as the cell values in Boards, so the numbering must stay
// as it is.
int classify_middle(const Rgb &colour) {
    if (colour == kBlueMiddle) return 0;
    if (colour == kRedMiddle) return 1;
    if (colour == kWhite) return 2;
    return -1;
}

// A cell's value from points of its lightest ring, most of which the
// pointer glyph leaves uncovered.
int cell_at(const Shot &shot, int left, int top) {
    static const Point kProbes[] = {{16, 16}, {8, 8}, {24, 24}, {8, 24}, {24, 8}};
    int votes[3] = {};
    for (const Point &probe : kProbes) {
        // A probe that lands on any other colour casts no vote, so it cannot outweigh the probes
        // that do show the cell.
        const int value = classify_middle(shot.at(left + probe.x, top + probe.y));
        if (value >= 0) {
            votes[value]++;
        }
    }
    // max_element gives the first of equal counts, so a tie goes to the lower value: one vote for
    // blue and one for red read as 0. One vote is enough for a value; with none at all the cell
    // reads -1.
    const int *best = std::max_element(votes, votes + 3);
    return *best == 0 ? -1 : static_cast<int>(best - votes);
}

bool blank_cell(const Shot &shot, int x, int y) {
    for (int dy = 0; dy < 8; dy++) {
        for (int dx = 0; dx < 8; dx++) {
            if (shot.at(x + dx, y + dy) != kBlack) {
                return false;
            }
        }
    }
    return true;
}

const std::string kDigits = "0123456789";

// Cells are indexed column first. Only the value 1 sets a bit, so white (2) and unreadable (-1)
// cells come out the same as blue; check cells_readable first where that matters.
puzzle::Cells red_cells(const int (&cells)[8][8], int size) {
    puzzle::Cells red = 0;
    for (int c = 0; c < size; c++) {
        for (int r = 0; r < size; r++) {
            if (cells[c][r] == 1) {
                red |= puzzle::cell_bit(c, r);
            }
        }
    }
    return red;
}

}  // namespace

std::optional<Boards> read_boards(const Shot &shot) {
    Boards boards;
    // The target board ends at a fixed x, so its left edge tells its size: 632 - 256 = 376 for 8
    // cells, 504 for 4. Larger sizes must be tried first, because x = 504 is also where the fifth
    // column of an 8 cell board starts.
    for (int size = 8; size >= 4 && boards.size == 0; size--) {
        const int left = kTargetRightEdge - kCellPitch * size;
        // Row 26 is half way down the top row of cells (10 + 16). There the cell's first pixel
        // must be black and the next one the outermost ring of a blue or a red cell.
        const Rgb outer = shot.at(left + 1, 26);
        if (shot.at(left, 26) == kBlack && (outer == kBlueRings[0] || outer == kRedRings[0])) {
            boards.size = size;
        }
    }
    if (boards.size == 0) {
        return std::nullopt;
    }
    // A result means only that a target board was found. Single cells may still hold 2 or -1,
    // which cells_readable rules out.
    for (int c = 0; c < boards.size; c++) {
        for (int r = 0; r < boards.size; r++) {
            boards.play[c][r] = play_cell(shot, c, r);
            boards.target[c][r] = target_cell(shot, boards.size, c, r);
        }
    }
    return boards;
}

int play_cell(const Shot &shot, int column, int row) {
    return cell_at(shot, kBoardOrigin + kCellPitch * column, kBoardOrigin + kCellPitch * row);
}

// Columns are counted back from the fixed right edge, which is why the size is needed: column 0 of
// a 5 cell board starts at 632 - 160 = 472.
int target_cell(const Shot &shot, int size, int column, int row) {
    return cell_at(shot, kTargetRightEdge - kCellPitch * (size - column), kBoardOrigin + kCellPitch * row);
}

std::optional<Point> find_pointer(const Shot &shot) {
    // The game holds its pointer on the play board, at most 8 cells of 32 from x and y = 10.
    const int right = std::min(shot.left() + shot.width() - 5, 280);
    // The margin of 5 is the reach of the farthest probe, which keeps every probe inside the shot.
    // Outside it at() answers black, and that would pass for the black parts of the glyph.
    const int bottom = std::min(shot.top() + shot.height() - 5, 280);
    for (int y = shot.top() + 5; y < bottom; y++) {
        for (int x = shot.left() + 5; x < right; x++) {
            // Two pixels turn away most positions before the full test of the glyph is made.
            if (shot.at(x, y) != kBlack || shot.at(x + 2, y) != kWhite) {
                continue;
            }
            bool glyph = true;
            for (int d : {2, 3}) {
                glyph = glyph && shot.at(x - d, y) == kWhite && shot.at(x + d, y) == kWhite &&
                        shot.at(x, y - d) == kWhite && shot.at(x, y + d) == kWhite;
            }
            // With the white pixels at 2 and 3, black at 1, 4 and 5 on all four arms bounds the
            // cross at both ends, so a longer white line does not pass.
            for (int d : {-5, -4, -1, 1, 4, 5}) {
                glyph = glyph && shot.at(x + d, y) == kBlack && shot.at(x, y + d) == kBlack;
            }
            // Black on the diagonal sets a thin cross apart from a solid white patch around a
            // black centre.
            glyph = glyph && shot.at(x + 2, y + 2) == kBlack && shot.at(x - 2, y - 2) == kBlack;
            if (glyph) {
                return Point{x, y};
            }
        }
    }
    return std::nullopt;
}

std::optional<Point> highlighted_cell(const Shot &shot, int size) {
    std::optional<Point> best;
    int best_score = 0;
    for (int c = 0; c < size; c++) {
        for (int r = 0; r < size; r++) {
            const int left = kBoardOrigin + kCellPitch * c;
            const int top = kBoardOrigin + kCellPitch * r;
            // Three points on each of four sides give at most 12. The order of the colours tells
            // whose frame it is: neighbours share a border line, but one pixel inside the
            // neighbour is green rather than white, so the shared side scores nothing for it.
            int score = 0;
            for (int t : {8, 16, 24}) {
                // Each side: yellow on it, white one pixel in, green one pixel out.
                score += shot.at(left + t, top) == kYellow && shot.at(left + t, top + 1) == kWhite &&
                         shot.at(left + t, top - 1) == kGreen;
                score += shot.at(left + t, top + 32) == kYellow && shot.at(left + t, top + 31) == kWhite &&
                         shot.at(left + t, top + 33) == kGreen;
                score += shot.at(left, top + t) == kYellow && shot.at(left + 1, top + t) == kWhite &&
                         shot.at(left - 1, top + t) == kGreen;
                score += shot.at(left + 32, top + t) == kYellow && shot.at(left + 31, top + t) == kWhite &&
                         shot.at(left + 33, top + t) == kGreen;
            }
            // Only a higher score replaces the best, so the first cell in column order keeps a
            // tie.
            if (score > best_score) {
                best_score = score;
                best = Point{c, r};
            }
        }
    }
    // The glyph may hide a few of the twelve probes, never most of them.
    return best_score >= 9 ? best : std::nullopt;
}

// Without a background only the lit pixels are tested, so a solid white area passes for any text;
// give one to tell similar texts apart. Nothing outside the text's own box is looked at.
bool shows_text(const Shot &shot, int x, int y, const std::string &text, std::optional<Rgb> background) {
    const std::vector<std::string> &mask = text_mask(text);
    for (int dy = 0; dy < 8; dy++) {
        for (int dx = 0; dx < static_cast<int>(mask[0].size()); dx++) {
            const Rgb seen = shot.at(x + dx, y + dy);
            if (mask[static_cast<size_t>(dy)][static_cast<size_t>(dx)] == '#') {
                if (seen != kWhite) return false;
            } else if (background && seen != *background) {
                return false;
            }
        }
    }
    return true;
}

bool shows_centred_text(const Shot &shot, int y, const std::string &text, std::optional<Rgb> background) {
    // A character is 8 pixels wide, so half a text is 4 pixels for each character: "FAILED" starts
    // at 320 - 24 = 296.
    return shows_text(shot, 320 - 4 * static_cast<int>(text.size()), y, text, background);
}

bool shows_score(const Shot &shot, int score) {
    const std::string text = "Score: " + std::to_string(score);
    const std::vector<std::string> &mask = text_mask(text);
    const int width = static_cast<int>(mask[0].size());
    for (int dy = 0; dy < 8; dy++) {
        const std::string &row = mask[static_cast<size_t>(dy)];
        // The box covers the first print; the second, one pixel right, may reach one pixel past it.
        for (int dx = 0; dx <= width; dx++) {
            // A pixel is lit if either print lights it: the first at dx, or the second, whose
            // column dx - 1 lands here. In the extra column dx = width only the second can.
            const bool lit = (dx < width && row[static_cast<size_t>(dx)] == '#') ||
                             (dx > 0 && row[static_cast<size_t>(dx - 1)] == '#');
            const Rgb expected = lit ? kWhite : dx < width ? kNavy : kBlack;
            if (shot.at(kScoreLabel.x + dx, kScoreLabel.y + dy) != expected) {
                return false;
            }
        }
    }
    return true;
}

std::optional<Meter> read_meter(const Shot &shot) {
    const Rgb top = shot.at(306, 10);
    // The bar's colour has full green, no blue, and red from 0 to 200 in steps of ten. Any other
    // colour at its top pixel means that no meter is drawn.
    if (top.g != 255 || top.b != 0 || top.r % 10 != 0 || top.r > 200) {
        return std::nullopt;
    }
    Meter meter{top, 10};
    // The scan goes on past rows of another colour, so something covering part of the bar does not
    // shorten the reading. A bar one row high gives bottom = 10.
    for (int y = 10; y < 480; y++) {
        if (shot.at(306, y) == top) {
            meter.bottom = y;
        }
    }
    return meter;
}

bool cells_readable(const Boards &boards) {
    for (int c = 0; c < boards.size; c++) {
        for (int r = 0; r < boards.size; r++) {
            if (boards.play[c][r] < 0 || boards.play[c][r] > 1 || boards.target[c][r] < 0 ||
                boards.target[c][r] > 1) {
                return false;
            }
        }
    }
    return true;
}

// Raw values are compared, so two cells that are both white or both unreadable count as equal.
// Array entries beyond the size are ignored.
bool same_boards(const Boards &a, const Boards &b) {
    if (a.size != b.size) {
        return false;
    }
    for (int c = 0; c < a.size; c++) {
        for (int r = 0; r < a.size; r++) {
            if (a.play[c][r] != b.play[c][r] || a.target[c][r] != b.target[c][r]) {
                return false;
            }
        }
    }
    return true;
}

puzzle::Cells play_cells(const Boards &boards) { return red_cells(boards.play, boards.size); }
puzzle::Cells target_cells(const Boards &boards) { return red_cells(boards.target, boards.size); }

bool shows_level(const Shot &shot, int level) {
    return shows_text(shot, kLevelLabel.x, kLevelLabel.y, "Level: " + std::to_string(level), kBlack);
}

bool shows_failures(const Shot &shot, int failures) {
    return shows_text(shot, kFailedLabel.x, kFailedLabel.y, "Failed: " + std::to_string(failures), kBlack);
}

bool shows_level_in_play(const Shot &shot, int level) {
    return shows_level(shot, level) && !shows_centred_text(shot, 240, "MOUSE CLICK TO BEGIN", kBlack);
}

bool shows_verdict(const Shot &shot, int level) {
    return shows_centred_text(shot, 230, "LEVEL " + std::to_string(level) + " FINISHED", kBlack) ||
           shows_centred_text(shot, 230, "FAILED", kBlack);
}

std::optional<int> read_moves_left(const Shot &shot, int size) {
    // No level grants more than four moves.
    for (int moves = 0; moves <= 4; moves++) {
        // The label moves with the board, so a wrong size looks in the wrong row: 5 cells put it
        // at y = 180, 8 cells at y = 276.
        if (shows_text(shot, 10, moves_label_top(size), "Moves left: " + std::to_string(moves), kBlack)) {
            return moves;
        }
    }
    return std::nullopt;
}

std::optional<char> glyph_at(const Shot &shot, int x, int y, const std::string &candidates) {
    std::optional<char> found;
    for (char c : candidates) {
        const std::vector<std::string> &mask = text_mask(std::string(1, c));
        bool fits = true;
        for (int dy = 0; dy < 8 && fits; dy++) {
            for (int dx = 0; dx < 8 && fits; dx++) {
                const bool lit = mask[static_cast<size_t>(dy)][static_cast<size_t>(dx)] == '#';
                // All 64 pixels must match, the unlit ones in black, so a glyph on a coloured
                // label is never read. The first mismatch ends both loops.
                fits = shot.at(x + dx, y + dy) == (lit ? kWhite : kBlack);
            }
        }
        if (fits) {
            if (found) {
                return std::nullopt;  // two characters look alike: no reading
            }
            found = c;
        }
    }
    return found;
}

std::optional<std::string> centred_word(const Shot &shot, int y, int length, const std::string &candidates) {
    const int left = 320 - 4 * length;
    // Blank cells on both sides keep the middle of a longer word from passing for a short one.
    // With "1234" on screen, length 2 starts at x = 312 and would read "23", but the cell at 304
    // holds the "1".
    if (!blank_cell(shot, left - 8, y) || !blank_cell(shot, left + 8 * length, y)) {
        return std::nullopt;
    }
    std::string word;
    for (int i = 0; i < length; i++) {
        std::optional<char> c = glyph_at(shot, left + 8 * i, y, candidates);
        if (!c) {
            return std::nullopt;
        }
        word += *c;
    }
    return word;
}

std::optional<int> centred_number(const Shot &shot, int y) {
    // At most one length can be right, as the blank cells at the ends settle it. Seven digits
    // always fit an int, so stoi cannot overflow.
    for (int length = 1; length <= 7; length++) {
        if (std::optional<std::string> digits = centred_word(shot, y, length, kDigits)) {
            return std::stoi(*digits);
        }
    }
    return std::nullopt;
}

std::optional<int> verdict_points(const Shot &shot) {
    // "you got " and " points" around the number: 15 characters and its digits.
    for (int digits = 1; digits <= 7; digits++) {
        const int left = 320 - 4 * (15 + digits);
        std::string number;
        for (int i = 0; i < digits; i++) {
            const std::optional<char> digit = glyph_at(shot, left + 8 * (8 + i), 250, kDigits);
            if (!digit) {
                break;
            }
            number += *digit;
        }
        // A count that stopped early is dropped, and the whole line is then matched, so digits
        // read at the wrong offset cannot pass as the points.
        if (static_cast<int>(number.size()) == digits &&
            shows_centred_text(shot, 250, "you got " + number + " points", kBlack)) {
            return std::stoi(number);
        }
    }
    return std::nullopt;
}

std::optional<View> read_view(const Shot &shot, int level) {
    // The shot is copied into the view only when it is one: a whole window is
    // a lot to copy for every frame looked at.
    View view;
    // The closing screen is tested first and needs no boards: its view carries only the kind and
    // the shot, while boards, moves and level keep their defaults.
    if (shows_centred_text(shot, 40, "CONGRATULATIONS", kBlack)) {
        view.kind = View::kClosing;
        view.shot = shot;
        return view;
    }
    const bool finished =
        shows_centred_text(shot, 230, "LEVEL " + std::to_string(level) + " FINISHED", kBlack);
    const bool failed = !finished && shows_centred_text(shot, 230, "FAILED", kBlack);
    // "FAILED" names no level; the label under the boards still shows the one judged.
    if ((finished || failed) && shows_level(shot, level)) {
        std::optional<Boards> boards = read_boards(shot);
        std::optional<int> moves = boards ? read_moves_left(shot, boards->size) : std::nullopt;
        // A verdict whose boards or moves cannot be read gives nothing instead of a half filled
        // view, so a caller polling frames should simply try the next one.
        if (!boards || !cells_readable(*boards) || !moves) {
            return std::nullopt;
        }
        view.kind = View::kVerdict;
        view.finished = finished;
        view.boards = *boards;
        view.moves = *moves;
        view.level = level;
        view.shot = shot;
        return view;
    }
    // A flash or a verdict box has no pointer; a play frame always has one.
    if (!find_pointer(shot)) {
        return std::nullopt;
    }
    std::optional<Boards> boards = read_boards(shot);
    if (!boards || !cells_readable(*boards)) {
        return std::nullopt;
    }
    // The boards come first because their size says where the moves label stands.
    std::optional<int> moves = read_moves_left(shot, boards->size);
    if (!moves) {
        return std::nullopt;
    }
    // The next level is accepted too, since the game may have moved on by the time the frame is
    // grabbed. The view records the level actually shown; any other label gives nothing.
    for (int shown : {level, level + 1}) {
        if (shows_level(shot, shown)) {
            view.kind = View::kPlay;
            view.boards = *boards;
            view.moves = *moves;
            view.level = shown;
            view.shot = shot;
            return view;
        }
    }
    return std::nullopt;
}

}  // namespace window
