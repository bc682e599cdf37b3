// soak_window.cpp -- the scripted player: reading the game's screens, planning
// moves, pointing and clicking, and the progress log.
#include "soak_window.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "text_mask.h"

namespace window {

namespace {

// Both boards' geometry follows from these two: cell c starts at kOrigin + kPitch * c and its
// centre is 16 further on, so cell 3 starts at 106 and is aimed at through 122.
constexpr int kPitch = 32;
constexpr int kOrigin = 10;

// The label sits below the boards and so moves with their size: for size 8 its top is at 276.
int moves_label_top(int size) { return kPitch * size + 20; }

// Only 0 and 1 are settled cell values. A play cell reads 2 while it flashes, so a frame caught in
// mid-flash is turned down here.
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

// The label is found by trying each text in turn. Trying 0 to 4 covers what level_budget gives for
// levels 0 to 149; a larger count reads as no label.
std::optional<int> read_moves_label(const Shot &shot, int size) {
    for (int moves = 0; moves <= 4; moves++) {
        if (shows_text(shot, 10, moves_label_top(size), "Moves left: " + std::to_string(moves), kBlack)) {
            return moves;
        }
    }
    return std::nullopt;
}

// What the shot shows, with `level` the level being played: its verdict, the
// closing screen, or a settled-looking play frame of this level or the next.
std::optional<View> classify(const Shot &shot, int level) {
    View view;
    view.shot = shot;
    if (shows_centred_text(shot, 40, "CONGRATULATIONS", kBlack)) {
        view.kind = View::kClosing;
        return view;
    }
    const bool finished =
        shows_centred_text(shot, 230, "LEVEL " + std::to_string(level) + " FINISHED", kBlack);
    const bool failed = !finished && shows_centred_text(shot, 230, "FAILED", kBlack);
    // "FAILED" names no level; the label under the boards still shows the one judged.
    if ((finished || failed) && shows_text(shot, 11, 410, "Level: " + std::to_string(level), kBlack)) {
        std::optional<Boards> boards = read_boards(shot);
        std::optional<int> moves = boards ? read_moves_label(shot, boards->size) : std::nullopt;
        if (!boards || !cells_readable(*boards) || !moves) {
            return std::nullopt;
        }
        view.kind = View::kVerdict;
        view.finished = finished;
        view.boards = *boards;
        view.moves = *moves;
        view.level = level;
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
    std::optional<int> moves = read_moves_label(shot, boards->size);
    if (!moves) {
        return std::nullopt;
    }
    // The next level is accepted too, so that a caller can tell that the game has moved on instead
    // of waiting for a level that is gone.
    for (int shown : {level, level + 1}) {
        if (shows_text(shot, 11, 410, "Level: " + std::to_string(shown), kBlack)) {
            view.kind = View::kPlay;
            view.boards = *boards;
            view.moves = *moves;
            view.level = shown;
            return view;
        }
    }
    return std::nullopt;
}

// Each character's mask is made once and kept. References into a std::map stay valid when other
// entries are added, so a caller may hold the result across later calls.
const std::vector<std::string> &glyph_mask(char c) {
    static std::map<char, std::vector<std::string>> masks;
    auto found = masks.find(c);
    if (found == masks.end()) {
        found = masks.emplace(c, text_mask(std::string(1, c))).first;
    }
    return found->second;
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

}  // namespace

// The sizes are compared first because the loops run to a.size for both boards.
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

// For example, level 53 gives 1 + 1 + 1 = 3, as 53 % 5 is 3 and 53 / 50 is 1; level 50 gives 1 + 0
// + 1 = 2.
int level_budget(int level) { return 1 + (level % 5 >= 3 ? 1 : 0) + level / 50; }

// Cell (c, r) is bit 8 * c + r, so (1, 2) is bit 10 and boards of up to 8 by 8 fit in 64 bits.
// block() must use the same layout, because plan_moves combines the two.
uint64_t difference(const Boards &boards) {
    uint64_t bits = 0;
    for (int c = 0; c < boards.size; c++) {
        for (int r = 0; r < boards.size; r++) {
            if (boards.play[c][r] != boards.target[c][r]) {
                bits |= uint64_t{1} << (8 * c + r);
            }
        }
    }
    return bits;
}

// The bits are the cells a click on `centre` flips, with in_block deciding which those are. Cells
// beyond the board's edge are never visited, so a block at a corner comes out smaller.
uint64_t block(int size, Point centre) {
    uint64_t bits = 0;
    for (int c = 0; c < size; c++) {
        for (int r = 0; r < size; r++) {
            if (in_block(size, centre.x, centre.y, c, r)) {
                bits |= uint64_t{1} << (8 * c + r);
            }
        }
    }
    return bits;
}

// Flipping is its own inverse, so clicks act as XOR on the bit sets: their order doesn't matter
// and two on the same centre cancel. The result has exactly `moves` entries, or is empty when no
// such plan exists or when `moves` is 0.
std::vector<Point> plan_moves(const Boards &boards, int moves) {
    const uint64_t wanted = difference(boards);
    std::vector<Point> centres;
    std::vector<uint64_t> blocks;
    for (int c = 0; c < boards.size; c++) {
        for (int r = 0; r < boards.size; r++) {
            centres.push_back({c, r});
            blocks.push_back(block(boards.size, {c, r}));
        }
    }
    const int count = static_cast<int>(centres.size());
    std::vector<int> chosen;
    // Distinct centres whose blocks together flip exactly the differing cells.
    std::function<bool(int, int, uint64_t)> search = [&](int first, int left, uint64_t flipped) {
        if (left == 0) {
            return flipped == wanted;
        }
        // The bound leaves enough later centres for the picks still to come: with 64 centres and 2
        // left, i stops at 62 so that 63 remains for the last. Starting each level at i + 1 tries
        // every set once, not once per order. On success `chosen` is left filled for the caller.
        for (int i = first; i <= count - left; i++) {
            chosen.push_back(i);
            if (search(i + 1, left - 1, flipped ^ blocks[static_cast<size_t>(i)])) {
                return true;
            }
            chosen.pop_back();
        }
        return false;
    };
    // Leftover moves can only be wasted in pairs, so the number of distinct centres must have the
    // parity of `moves`: 3 moves try 1 centre, then 3. Small sets come first, which keeps the
    // usual search short; 4 out of 64 centres already means up to 635376 sets.
    for (int distinct = moves % 2; distinct <= moves; distinct += 2) {
        chosen.clear();
        if (search(0, distinct, 0)) {
            std::vector<Point> plan;
            for (int i : chosen) {
                plan.push_back(centres[static_cast<size_t>(i)]);
            }
            // The padding clicks the same centre twice, which changes nothing: a one-centre plan
            // for 3 moves becomes that centre three times. If the boards already match, the plan
            // is empty and cell (0, 0) serves for the pairs.
            const Point spare = plan.empty() ? Point{0, 0} : plan.front();
            while (static_cast<int>(plan.size()) < moves) {
                plan.push_back(spare);
                plan.push_back(spare);
            }
            return plan;
        }
    }
    return {};
}

// Five levels in a row share a number and nothing separates the numbers, so 12 levels give
// "000001111122". From level 50 on each number takes two digits, which makes 150 characters for
// 100 levels.
std::string fixed_pattern_numbers(int levels) {
    std::string numbers;
    for (int level = 0; level < std::min(levels, 100); level++) {
        numbers += std::to_string(level / 5);
    }
    return numbers;
}

// Past the first 100 levels only the form can be checked, one digit per level: 103 levels need 150
// + 3 characters. The length is tested first, so the iterator offset below can't run past the end
// of a short output.
bool well_formed_pattern_numbers(const std::string &output, int levels) {
    const std::string fixed = fixed_pattern_numbers(levels);
    const size_t random_ones = static_cast<size_t>(std::max(0, levels - 100));
    return output.size() == fixed.size() + random_ones && output.compare(0, fixed.size(), fixed) == 0 &&
           std::all_of(output.begin() + static_cast<long>(fixed.size()), output.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Every pixel of the 8 by 8 cell must match, white where the mask is lit and black elsewhere, so a
// half-drawn or overlapped character gives no reading. The search goes on after a match to find
// out whether a second candidate fits as well.
std::optional<char> glyph_at(const Shot &shot, int x, int y, const std::string &candidates) {
    std::optional<char> found;
    for (char c : candidates) {
        const std::vector<std::string> &mask = glyph_mask(c);
        bool fits = true;
        for (int dy = 0; dy < 8 && fits; dy++) {
            for (int dx = 0; dx < 8 && fits; dx++) {
                const bool lit = mask[static_cast<size_t>(dy)][static_cast<size_t>(dx)] == '#';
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

// Characters are 8 wide and centred on x = 320, so a word of 5 starts at 300 and ends at 339. The
// blank cells on both sides prove the length: reading 3 characters out of those 5 fails, as the
// cell at 300 isn't blank.
std::optional<std::string> centred_word(const Shot &shot, int y, int length, const std::string &candidates) {
    const int left = 320 - 4 * length;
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

// The length isn't known beforehand, so each is tried until one reads cleanly. Stopping at 7
// digits keeps the value within the range of std::stoi, which would otherwise throw.
std::optional<int> centred_number(const Shot &shot, int y) {
    for (int length = 1; length <= 7; length++) {
        if (std::optional<std::string> digits = centred_word(shot, y, length, kDigits)) {
            return std::stoi(*digits);
        }
    }
    return std::nullopt;
}

// The markers are tried in list order, so the first one listed wins even if another stands earlier
// in the text. The excerpt starts at the beginning of the marker's line and is cut at 2000
// characters.
std::optional<std::string> sanitizer_report(const std::string &error_output) {
    for (const char *marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                               "UndefinedBehaviorSanitizer", "AddressSanitizer:DEADLYSIGNAL"}) {
        const size_t at = error_output.find(marker);
        if (at != std::string::npos) {
            const size_t from = error_output.rfind('\n', at);
            return error_output.substr(from == std::string::npos ? 0 : from + 1, 2000);
        }
    }
    return std::nullopt;
}

// The picture and the log's end are saved only after a failure, and before the base class tears
// down, because both need the scratch folder.
void SoakWindow::TearDown() {
    if (HasFailure()) {
        if (last_shot_) {
            keep_picture(*last_shot_, "last_seen.ppm");
        }
        log_.close();
        if (scratch_) {
            // Its end, for when the scratch folder cannot be looked at.
            const std::string text = read_file(scratch_->path("progress.log"));
            // The tail starts just after a newline, so no line is printed cut in half. If the last
            // 3000 characters hold no newline, find returns npos, and adding 1 wraps it to 0,
            // which prints the whole text.
            const size_t tail = text.size() > 3000 ? text.find('\n', text.size() - 3000) + 1 : 0;
            std::cerr << "progress log " << scratch_->path("progress.log") << ", its end:\n"
                      << text.substr(tail) << "\n";
        }
    }
    log_.close();
    GameWindow::TearDown();
}

// The variable is inherited through the environment, so it must be set before launch() and is
// removed afterwards to keep it from processes started later. An empty mode also clears a value
// that was there already.
void SoakWindow::launch_with_stdout(const std::string &mode) {
    log_.open(scratch_->path("progress.log"));
    // The harness starts our launcher, which hands the variable on as an order
    // about standard output and then becomes the game.
    if (mode.empty()) {
        unsetenv("TWINFLIP_STDOUT");
    } else {
        setenv("TWINFLIP_STDOUT", mode.c_str(), 1);
    }
    launch();
    unsetenv("TWINFLIP_STDOUT");
}

// Waits for the tool to end, so calls take effect in the order they are made. A missing status is
// reported as hung and a nonzero one as failed; both throw and so end the run.
void SoakWindow::xdo(const std::vector<std::string> &arguments) {
    std::unique_ptr<Child> tool = xdotool_async(arguments);
    const std::optional<int> status = tool->wait(30);
    if (status != std::optional<int>(0)) {
        std::string command = "xdotool";
        for (const std::string &argument : arguments) {
            command += " " + argument;
        }
        throw std::runtime_error(command + (status ? " failed" : " hung"));
    }
}

void SoakWindow::log(const std::string &line, bool to_output) {
    // std::endl flushes each line, so the log is complete up to the last event even if the run is
    // cut off.
    log_ << line << std::endl;
    if (to_output) {
        std::cout << line << std::endl;
    }
}

void SoakWindow::keep_picture(const Shot &shot, const std::string &name) {
    if (scratch_) {
        scratch_->keep();
        shot.save(scratch_->path(name));
        std::cerr << "picture kept: " << scratch_->path(name) << "\n";
    }
}

// This describes last_shot_, the last frame that was seen twice alike, not the last one grabbed.
// It is meant for error messages, so the slow trial of 150 labels doesn't matter.
std::string SoakWindow::shown_level() const {
    if (!last_shot_) {
        return "showed nothing";
    }
    for (int level = 0; level < 150; level++) {
        if (shows_text(*last_shot_, 11, 410, "Level: " + std::to_string(level), kBlack)) {
            return "showed level " + std::to_string(level);
        }
    }
    return "showed no level";
}

std::optional<Shot> SoakWindow::steady_shot(const std::function<bool(const Shot &)> &condition,
                                            double timeout_seconds) {
    // Like the harness's grab_until, two grabs alike make a whole frame, but
    // looked for at a gentler pace: the game, built with sanitizers, needs
    // the processor more than a frame of 50 ms needs this many looks.
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
    std::optional<Shot> previous;
    while (Clock::now() < deadline) {
        std::optional<Shot> shot = grab();
        if (shot && previous && *shot == *previous) {
            // Stored before the condition is asked, so that after a timeout the messages and the
            // kept picture show what was really on the screen.
            last_shot_ = shot;
            if (condition(*shot)) {
                return shot;
            }
        }
        // A failed grab is stored too and clears `previous`, so the two frames compared always
        // come from consecutive grabs.
        previous = std::move(shot);
        sleep_ms(6);
    }
    return std::nullopt;
}

// Returns a verdict or the closing screen at once, but a play frame only after two matching looks.
// The next level's play frame throws, because it means that the verdict on this one was missed.
View SoakWindow::observe(int level, double timeout_seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
    std::optional<View> settled;
    while (Clock::now() < deadline) {
        std::optional<View> view;
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        steady_shot(
            [&](const Shot &shot) {
                view = classify(shot, level);
                return view.has_value();
            },
            std::max(left, 0.01));
        // The condition stops steady_shot at the first readable view, so an empty one means that
        // time ran out.
        if (!view) {
            break;
        }
        if (view->kind != View::kPlay) {
            return *view;
        }
        if (view->level != level) {
            throw std::runtime_error("level " + std::to_string(level + 1) +
                                     " showed, but no verdict on level " + std::to_string(level) +
                                     " was seen");
        }
        // A click may still be on its way: a play frame counts once a later one,
        // well past the next frame's click test and any flash, agrees with it.
        if (settled && settled->moves == view->moves && same_boards(settled->boards, view->boards)) {
            return *view;
        }
        // A frame that disagrees with the one before becomes the new reference, so a board that
        // keeps changing is never reported.
        settled = view;
        sleep_ms(150);
    }
    if (!game_.running()) {
        throw std::runtime_error("the game ended while level " + std::to_string(level) +
                                 " was being played; stderr: " + game_stderr());
    }
    throw std::runtime_error("no settled screen of level " + std::to_string(level) + " within " +
                             std::to_string(timeout_seconds) + " s; the last frame seen " + shown_level());
}

// The counterpart of observe() for the start of a level, when the previous verdict may still be
// showing. It returns only a settled play frame of `level` and throws on anything else that can be
// read.
View SoakWindow::observe_play(int level, double timeout_seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
    std::optional<View> settled;
    while (Clock::now() < deadline) {
        std::optional<View> view;
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        // The verdict on the level before is still up: wait it out. A
        // verdict on this level already means it ended without the player.
        steady_shot(
            [&](const Shot &shot) {
                // Asking with level - 1 makes classify accept that level's verdict as well as play
                // frames of `level`. For level 0 it looks for levels -1 and 0, and the second one
                // matches.
                view = classify(shot, level - 1);
                if (!view || view->kind == View::kVerdict) {
                    view = classify(shot, level);
                    return view && view->kind == View::kVerdict;
                }
                return true;
            },
            std::max(left, 0.01));
        if (!view) {
            break;
        }
        if (view->kind == View::kVerdict) {
            throw std::runtime_error(
                "level " + std::to_string(level) +
                " was judged before the player made a move: a click from before it counted");
        }
        if (view->kind == View::kClosing || view->level != level) {
            throw std::runtime_error("waiting for level " + std::to_string(level) + ", the game showed " +
                                     (view->kind == View::kClosing ? std::string("the closing screen")
                                                                   : "level " + std::to_string(view->level)));
        }
        if (settled && settled->moves == view->moves && same_boards(settled->boards, view->boards)) {
            return *view;
        }
        settled = view;
        sleep_ms(150);
    }
    if (!game_.running()) {
        throw std::runtime_error("the game ended before level " + std::to_string(level) +
                                 " showed; stderr: " + game_stderr());
    }
    throw std::runtime_error("level " + std::to_string(level) +
                             " never showed settled; the last frame seen " + shown_level());
}

// This is the X server's pointer, relative to the window. The game draws a pointer of its own,
// found by pointer_glyph(), and the two positions need not agree; only this one tells how far a
// motion can still go.
Point SoakWindow::real_pointer() {
    ::Window root, child;
    int root_x, root_y, x = 320, y = 240;
    unsigned int buttons;
    XQueryPointer(display_, window_, &root, &child, &root_x, &root_y, &x, &y, &buttons);
    return {x, y};
}

// The corner grabbed is enough: with size 8 the game holds its pointer at 265 or less in both
// directions. Nothing is returned while a flash hides it.
std::optional<Point> SoakWindow::pointer_glyph() {
    std::optional<Shot> shot = grab(0, 0, 300, 300);
    return shot ? find_pointer(*shot) : std::nullopt;
}

std::optional<Point> SoakWindow::settled_pointer() {
    // A motion sent a moment ago may not have reached the picture yet: the
    // pointer counts once two looks a few frames apart agree.
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < deadline) {
        const std::optional<Point> first = pointer_glyph();
        sleep_ms(120);
        const std::optional<Point> second = pointer_glyph();
        if (first && second && *first == *second) {
            return second;
        }
    }
    return std::nullopt;
}

// Near the middle the answer is yes even if the step doesn't quite fit; otherwise a caller could
// recentre for ever. At y = 280 a step of 200 has only 197 of room, yet it goes ahead and
// move_real_pointer shortens it.
bool SoakWindow::room_for(int dx, int dy) {
    const Point at = real_pointer();
    const int room_x = dx > 0 ? 637 - at.x : at.x - 2;
    const int room_y = dy > 0 ? 477 - at.y : at.y - 2;
    const bool near_middle = std::abs(at.x - 320) <= 40 && std::abs(at.y - 240) <= 40;
    return near_middle || (std::abs(dx) <= room_x && std::abs(dy) <= room_y);
}

void SoakWindow::recentre_real_pointer() {
    xdo({"mousemove", "--window", std::to_string(window_), "320", "240"});
}

// The step is shortened to keep the pointer within 2 to 637 across and 2 to 477 down, since motion
// past the window's edge would be lost to the game.
void SoakWindow::move_real_pointer(int dx, int dy) {
    const Point at = real_pointer();
    dx = std::clamp(dx, 2 - at.x, 637 - at.x);
    dy = std::clamp(dy, 2 - at.y, 477 - at.y);
    // A motion that lands on the window's middle the library takes for the
    // echo of its own warp there, and drops.
    if (at.x + dx == 320 && at.y + dy == 240) {
        // From (300, 220) a step of (20, 20) becomes (20, 19) and ends at (320, 239). A dy of 0
        // becomes 1, so the landing point misses the middle in that case too.
        dy += dy > 0 ? -1 : 1;
    }
    // The "--" ends the options, so a negative distance isn't taken for one.
    xdo({"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
}

// Steers by feedback: look where the game draws its pointer, move the real one by the difference,
// and look again. The errors of single steps therefore don't add up.
void SoakWindow::aim_at(const Point &cell, int size) {
    const Point target{26 + kPitch * cell.x, 26 + kPitch * cell.y};
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::optional<Point> at;
    std::vector<std::string> trace;
    while (Clock::now() < deadline) {
        std::optional<Shot> shot = grab(0, 0, 300, 300);
        at = shot ? find_pointer(*shot) : std::nullopt;
        if (!at) {
            sleep_ms(10);  // a flash hides the pointer for a moment
            continue;
        }
        const int dx = target.x - at->x;
        const int dy = target.y - at->y;
        // Being within 6 pixels of the centre keeps clear of the cell's edges, 16 away, and the
        // highlight shows that the game itself has picked this cell. The pointer must then also be
        // at rest, or a late motion could carry it off before the click.
        if (std::abs(dx) <= 6 && std::abs(dy) <= 6 &&
            highlighted_cell(*shot, size) == std::optional<Point>(cell)) {
            if (settled_pointer() == at) {
                return;
            }
            continue;
        }
        std::ostringstream step;
        step << "glyph " << *at << " real " << real_pointer() << " wants " << Point{dx, dy};
        trace.push_back(step.str());
        if (room_for(dx, dy)) {
            move_real_pointer(dx, dy);
        } else {
            // The game takes this as motion too; the next look corrects it.
            recentre_real_pointer();
        }
        const Point before = *at;
        // The next look has to show the effect of this step; measured on an old picture, the same
        // difference would be sent twice and overshoot. The short limit covers a pointer that
        // doesn't move at all.
        wait_until(
            [&] {
                const std::optional<Point> now = pointer_glyph();
                return now && !(*now == before);
            },
            0.3, 5);
    }
    std::ostringstream message;
    message << "the game's pointer did not reach cell " << cell << "; last seen at "
            << (at ? *at : Point{-1, -1}) << "; the last steps:";
    for (size_t i = trace.size() > 10 ? trace.size() - 10 : 0; i < trace.size(); i++) {
        message << "\n  " << trace[i];
    }
    throw std::runtime_error(message.str());
}

// Pushes well beyond the board and relies on the game to stop its pointer at the edge. With size 8
// the far corner is (265, 265), inside cell (7, 7), and that cell is returned.
Point SoakWindow::push_far(int sign_x, int sign_y, int size) {
    const int last = kPitch * size + 9;  // the game holds its pointer up to here
    const Point corner_glyph{sign_x > 0 ? last : kOrigin, sign_y > 0 ? last : kOrigin};
    const int dx = sign_x * 250;
    const int dy = sign_y * 200;
    for (int round = 0; round < 8; round++) {
        for (int push = 0; push < 5; push++) {
            // Every push goes the one way; where the window's edge leaves no
            // room, the real pointer goes back to the middle first.
            if (!room_for(dx, dy)) {
                recentre_real_pointer();
                sleep_ms(40);
            }
            move_real_pointer(dx, dy);
            sleep_ms(40);
        }
        if (settled_pointer() == std::optional<Point>(corner_glyph)) {
            return {sign_x > 0 ? size - 1 : 0, sign_y > 0 ? size - 1 : 0};
        }
    }
    std::ostringstream message;
    message << "the game's pointer never rested at " << corner_glyph << " however far it was pushed";
    throw std::runtime_error(message.str());
}

// A flashing cell reads as 2. Only this cell is grabbed, which keeps each look cheap enough to
// catch a short flash.
bool SoakWindow::wait_for_flash(const Point &cell, double timeout_seconds) {
    const int left = kOrigin + kPitch * cell.x;
    const int top = kOrigin + kPitch * cell.y;
    return wait_until(
        [&] {
            std::optional<Shot> shot = grab(left, top, 33, 33);
            return shot && play_cell(*shot, cell.x, cell.y) == 2;
        },
        timeout_seconds, 1);
}

// Only the first move of each plan is made; the next one is planned from the boards then on the
// screen, so a click that went astray is taken into account. The loop ends with the verdict or the
// closing screen.
View SoakWindow::play_plainly(int level) {
    View view = observe_play(level);
    while (view.kind == View::kPlay) {
        std::vector<Point> plan = plan_moves(view.boards, view.moves);
        // With no plan the level can't be won from here, but a click still uses up a move and
        // brings the verdict nearer.
        const Point cell = plan.empty() ? Point{0, 0} : plan.front();
        aim_at(cell, view.boards.size);
        // Holding the button for 0.2 s spans several frames of 50 ms, so a game that tests the
        // button once a frame sees it down, and the pause afterwards lets it see the release.
        xdo({"mousedown", "1", "sleep", "0.2", "mouseup", "1", "sleep", "0.15"});
        view = observe(level);
    }
    return view;
}

}  // namespace window
