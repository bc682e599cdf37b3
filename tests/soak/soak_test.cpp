// SPDX-License-Identifier: MIT
// soak_test.cpp -- a whole game in the real window, the game built with
// AddressSanitizer and UBSan: a scripted player takes it through all 150
// levels to the closing screen, and along the way pushes the pointer far off
// the board before clicking, holds the button from one level into the next,
// clicks the other buttons, bursts clicks into a move's flash and into the
// verdict, and taps other keys while the verdict is up. The game records itself, and
// the organisers' tool plays the recording back to the code on its closing screen.
#include <algorithm>
#include <iomanip>
#include <map>
#include <sstream>
#include <stdexcept>

#include "window_harness.h"

namespace window {
namespace {

constexpr int kLevels = 150;
using puzzle::Centre;
using puzzle::move_budget;

const std::string kCodeCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Which hostile inputs a level gets, spread so each kind comes every few levels.
struct Hostility {
    bool other_buttons;     // right and middle clicks before the first move: no move
    bool far_click;         // the pointer pushed off the board, then a click: one move at the corner
    bool burst_in_flash;    // five quick clicks while a move flashes
    bool burst_on_first;    // ... on a move with more to come (extra moves), else on the last (forgotten)
    bool held_across;       // the last move's press held into the next level: no second move
    bool burst_in_verdict;  // five quick clicks while the verdict is up: forgotten
    bool keys_in_verdict;   // Space and Return tapped while the verdict is up: only Esc ends the game
};

Hostility hostility(int level) {
    Hostility h{};
    h.other_buttons = level % 3 == 0;
    h.far_click = level % 4 == 1 && move_budget(level) >= 2;
    h.held_across = level % 5 == 4 && level < kLevels - 1;
    h.burst_in_flash = level % 4 == 2;
    h.burst_on_first = h.burst_in_flash && move_budget(level) >= 2 && (h.held_across || (level / 4) % 2 == 0);
    h.burst_in_verdict = level % 3 == 1 && !h.held_across;
    h.keys_in_verdict = level % 4 == 3;
    return h;
}

std::string describe(const Boards &boards) {
    std::ostringstream text;
    for (int r = 0; r < boards.size; r++) {
        text << "    ";
        for (int c = 0; c < boards.size; c++) {
            text << (boards.play[c][r] ? '#' : '.');
        }
        text << "   ";
        for (int c = 0; c < boards.size; c++) {
            text << (boards.target[c][r] ? '#' : '.');
        }
        text << "\n";
    }
    return text.str();
}

std::string describe(const Centre &cell) {
    return "(" + std::to_string(cell.column) + ", " + std::to_string(cell.row) + ")";
}

class Soak : public GameWindow {
protected:
    void SetUp() override {
        GameWindow::SetUp();
        use_standard_sounds();
        launch({"--record", replay_file()});
    }

    std::string replay_file() const { return scratch_->path("game.replay"); }

    void play_level(int level);
    // Pushes the real pointer again and again towards (sign_x, sign_y) within
    // the window, the library taking each push as motion, until the game's
    // pointer rests at the board's corner that way; that cell.
    Centre push_far(int sign_x, int sign_y, int size);
    // What one action did: it made between `fewest` and `most` moves, all on `cell`.
    void check_step(const View &before, const View &after, const Centre &cell, int fewest, int most,
                    const std::string &what);
    // The verdict on a level: hostile input first, while it is up, then the
    // judgement checked against the boards and the score kept.
    void judge(int level, const View &verdict, bool keys, bool burst);
    [[noreturn]] void fail(const std::string &message, const Shot &shot) {
        keep_picture(shot, "failure.png");
        stop_test(message);
    }
    // Runs the organisers' tool; its exit status, standard output and error.
    Finished run_code_tool(const std::vector<std::string> &arguments);

    int score_ = 0;
    int failures_ = 0;
    std::map<std::string, int> tally_;
    std::optional<Boards> held_into_;  // the boards of a level started with the button held
    Clock::time_point started_ = Clock::now();
};

Centre Soak::push_far(int sign_x, int sign_y, int size) {
    const int last = kCellPitch * size + 9;  // the game holds its pointer up to here
    const Point corner_glyph{sign_x > 0 ? last : kBoardOrigin, sign_y > 0 ? last : kBoardOrigin};
    // Out of the window that way first, where the game cannot follow, then
    // back in at the window's far corner: the game holds its pointer on the
    // board's nearest corner, and a click there lands on that corner cell.
    push_pointer(sign_x * 250, sign_y * 200, 5);
    move_pointer_to({sign_x > 0 ? 637 : 2, sign_y > 0 ? 477 : 2});
    const bool held = wait_until([&] { return settled_pointer() == std::optional<Point>(corner_glyph); }, 10);
    if (!held) {
        std::ostringstream message;
        message << "the game's pointer did not rest at " << corner_glyph << " with the system pointer at "
                << system_pointer();
        stop_test(message.str());
    }
    return {sign_x > 0 ? size - 1 : 0, sign_y > 0 ? size - 1 : 0};
}

Finished Soak::run_code_tool(const std::vector<std::string> &arguments) {
    std::vector<std::string> argv = {TWINFLIP_CODE_TOOL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_to_end(argv, *scratch_, "tool", 120);
}

void Soak::check_step(const View &before, const View &after, const Centre &cell, int fewest, int most,
                      const std::string &what) {
    const int made = after.kind == View::kVerdict ? before.moves : before.moves - after.moves;
    std::ostringstream where;
    where << "level " << before.level << ", " << what << " on " << describe(cell) << " with " << before.moves
          << " moves left: ";
    if (after.kind == View::kClosing) {
        fail(where.str() + "the closing screen came without a verdict", after.shot);
    }
    if (after.kind == View::kVerdict && after.moves != 0) {
        fail(where.str() + "the verdict shows " + std::to_string(after.moves) + " moves left", after.shot);
    }
    if (made < fewest || made > most) {
        fail(where.str() + "made " + std::to_string(made) + " moves, not " + std::to_string(fewest) + " to " +
                 std::to_string(most),
             after.shot);
    }
    Boards expected = before.boards;
    if (made % 2 == 1) {
        for (int c = 0; c < expected.size; c++) {
            for (int r = 0; r < expected.size; r++) {
                if (puzzle::in_block(expected.size, cell, c, r)) {
                    expected.play[c][r] = 1 - expected.play[c][r];
                }
            }
        }
    }
    if (!same_boards(expected, after.boards)) {
        fail(where.str() + std::to_string(made) + " moves there should leave\n" + describe(expected) +
                 "  but the screen shows\n" + describe(after.boards),
             after.shot);
    }
}

void Soak::judge(int level, const View &verdict, bool keys, bool burst) {
    // The verdict began after the last frame seen without it: on a busy
    // machine the test may come to look well into its rest, and a burst
    // must not run past it into the next level, where its clicks are moves.
    const auto seen = before_verdict_;
    std::string done;
    // Well inside the second and a half of rest. An Esc tap there would end
    // the game, as anywhere; no other key does anything.
    if (keys) {
        xdotool({"windowfocus", std::to_string(window_), "keydown", "space", "sleep", "0.1", "keyup", "space",
                 "keydown", "Return", "sleep", "0.05", "keyup", "Return"});
        done += " keys";
        tally_["keys during a verdict"]++;
    }
    if (burst) {
        if (std::chrono::duration<double>(Clock::now() - seen).count() < 0.8) {
            xdotool({"click", "--repeat", "5", "--delay", "20", "1"});
            done += " burst";
            tally_["burst during a verdict"]++;
        } else {
            done += " (burst skipped: too late)";
        }
    }
    const double taken = std::chrono::duration<double>(Clock::now() - seen).count();

    const bool matches = play_cells(verdict.boards) == target_cells(verdict.boards);
    if (verdict.finished != matches) {
        fail("level " + std::to_string(level) + ": the verdict says " +
                 (verdict.finished ? "FINISHED" : "FAILED") + " on boards\n" + describe(verdict.boards),
             verdict.shot);
    }
    if (!shows_score(verdict.shot, score_)) {
        fail("level " + std::to_string(level) + ": the verdict does not show the score " +
                 std::to_string(score_),
             verdict.shot);
    }
    if (!shows_failures(verdict.shot, failures_)) {
        fail("level " + std::to_string(level) + ": the verdict does not show " + std::to_string(failures_) +
                 " failures",
             verdict.shot);
    }
    std::string outcome;
    if (verdict.finished) {
        // 1000, three times the level counter 2 * level + 1, and the meter: 0 to 460.
        const int least = 1003 + 6 * level;
        const int points = verdict_points(verdict.shot).value_or(-1);
        if (points < least || points > least + 460) {
            fail("level " + std::to_string(level) + ": no \"you got N points\" line with N from " +
                     std::to_string(least) + " to " + std::to_string(least + 460),
                 verdict.shot);
        }
        score_ += points;
        outcome = "finished, " + std::to_string(points) + " points";
    } else {
        if (!shows_centred_text(verdict.shot, 250, "you lost 100", kBlack)) {
            fail("level " + std::to_string(level) + ": no \"you lost 100\" line", verdict.shot);
        }
        score_ = std::max(0, score_ - 100);
        failures_++;
        outcome = "failed";
    }
    std::ostringstream line;
    line << "  verdict: " << outcome << "; score " << score_ << ", failures " << failures_;
    if (!done.empty()) {
        line << "; during it:" << done << " (" << std::fixed << std::setprecision(2) << taken << " s)";
    }
    log(line.str());
}

void Soak::play_level(int level) {
    const Hostility hostile = hostility(level);
    View view = observe_play(level);

    // What the level starts with: nothing carried over from the one before,
    // whatever was clicked or held during its verdict.
    if (view.moves != move_budget(level)) {
        fail("level " + std::to_string(level) + " starts with " + std::to_string(view.moves) +
                 " moves, not " + std::to_string(move_budget(level)),
             view.shot);
    }
    if (held_into_ && !same_boards(*held_into_, view.boards)) {
        fail("level " + std::to_string(level) + " changed when the held button was let go:\n" +
                 describe(*held_into_) + "  became\n" + describe(view.boards),
             view.shot);
    }
    held_into_.reset();
    if (!shows_score(view.shot, score_) || !shows_failures(view.shot, failures_)) {
        fail("level " + std::to_string(level) + " does not show score " + std::to_string(score_) + " and " +
                 std::to_string(failures_) + " failures",
             view.shot);
    }
    const std::string output = game_stdout();
    if (!puzzle::well_formed_pattern_numbers(output, level + 1)) {
        fail("at level " + std::to_string(level) + " standard output holds \"" + output + "\"", view.shot);
    }
    if (std::optional<std::string> report = sanitizer_report(game_stderr())) {
        fail("a sanitizer spoke at level " + std::to_string(level) + ":\n" + *report, view.shot);
    }
    std::ostringstream heading;
    heading << "level " << level << ": " << view.moves << " moves, board " << view.boards.size << ", score "
            << score_ << ", failures " << failures_ << " (" << std::fixed << std::setprecision(1)
            << seconds_since(started_) << " s)";
    log(heading.str(), level % 10 == 0);

    bool others_done = false, far_done = false, burst_done = false;
    while (view.kind == View::kPlay) {
        Centre cell{-1, -1};
        int fewest = 1, most = 1;
        bool holding = false;
        std::string what;
        if (hostile.other_buttons && !others_done) {
            others_done = true;
            fewest = most = 0;
            what = "right and middle clicks";
            xdotool({"click",     "3", "sleep", "0.1",  "click",   "2", "sleep", "0.1",
                     "mousedown", "3", "sleep", "0.15", "mouseup", "3", "sleep", "0.1",
                     "mousedown", "2", "sleep", "0.15", "mouseup", "2"});
            tally_["right and middle clicks"]++;
        } else if (hostile.far_click && !far_done && view.moves >= 2) {
            far_done = true;
            // Each corner in turn: the game clamps each axis on its own.
            static const Point kWays[] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
            const Point way = kWays[tally_["click pushed far off the board"]++ % 4];
            cell = push_far(way.x, way.y, view.boards.size);
            xdotool({"click", "1"});
            what = "click pushed far off the board";
        } else {
            const std::vector<Centre> plan = puzzle::solving_moves(view.boards.size, play_cells(view.boards),
                                                                   target_cells(view.boards), view.moves);
            if (plan.empty()) {
                log("  no " + std::to_string(view.moves) + " moves solve\n" + describe(view.boards) +
                    "  so they are spent");
            }
            cell = plan.empty() ? Centre{0, 0} : plan.front();
            point_at_cell(cell.column, cell.row);
            const bool burst_now = hostile.burst_in_flash && !burst_done &&
                                   (hostile.burst_on_first ? view.moves >= 2 : view.moves == 1);
            if (hostile.held_across && view.moves == 1) {
                xdotool({"mousedown", "1"});
                holding = true;
                what = "press held across the verdict";
                tally_[what]++;
            } else if (burst_now) {
                burst_done = true;
                xdotool({"mousedown", "1"});
                const bool flashed = wait_for_flash(cell, 2.0);
                xdotool({"mouseup", "1", "click", "--repeat", "5", "--delay", "20", "1"});
                // With moves to spare the taps make moves; on the last move the
                // verdict forgets them.
                fewest = view.moves >= 2 ? 2 : 1;
                most = view.moves;
                what =
                    std::string("click with a burst in its flash") + (flashed ? "" : " (flash not caught)");
                tally_[view.moves >= 2 ? "burst during a flash, moves to spare"
                                       : "burst during the last move's flash"]++;
            } else {
                // What it made shows in the next settled view: no wait after the release.
                click(0.1, 0);
                what = "click";
            }
        }
        const View next = observe(level);
        check_step(view, next, cell, fewest, most, what);
        std::ostringstream line;
        line << "  " << what << " on " << describe(cell) << ": moves " << view.moves << " -> "
             << (next.kind == View::kVerdict ? 0 : next.moves);
        log(line.str());
        if (next.kind == View::kVerdict) {
            judge(level, next, hostile.keys_in_verdict, hostile.burst_in_verdict && !holding);
            if (holding) {
                // Into the next level with the button still down, then let go:
                // the one press made its one move, and nothing more.
                const View during = observe_play(level + 1);
                if (during.moves != move_budget(level + 1)) {
                    fail("the held press made a move in level " + std::to_string(level + 1), during.shot);
                }
                // Held on for ten frames and more, a click test in each.
                sleep_ms(600);
                const View still = observe_play(level + 1);
                if (still.moves != during.moves || !same_boards(still.boards, during.boards)) {
                    fail("level " + std::to_string(level + 1) + " changed while the button was held",
                         still.shot);
                }
                xdotool({"mouseup", "1"});
                held_into_ = still.boards;
                log("  held into level " + std::to_string(level + 1) + ", then let go");
            }
        }
        view = next;
    }
}

// A code with its first character changed to another the game uses.
std::string edited(const std::string &code) {
    std::string other = code;
    other[0] = kCodeCharacters[(kCodeCharacters.find(code[0]) + 1) % kCodeCharacters.size()];
    return other;
}

TEST_F(Soak, WholeGameToTheClosingScreenUnderHostileInput) {
    started_ = Clock::now();
    std::cout << "progress log: " << scratch_->path("progress.log") << std::endl;
    start_first_level();

    for (int level = 0; level < kLevels; level++) {
        play_level(level);
    }

    std::optional<Shot> closing = grab_until(
        [](const Shot &shot) { return shows_centred_text(shot, 40, "CONGRATULATIONS", kBlack); }, 30);
    ASSERT_TRUE(closing) << "no closing screen after level 149";
    const std::optional<int> shown = centred_number(*closing, 70);
    const std::optional<std::string> code = centred_word(*closing, 110, 12, kCodeCharacters);
    if (!shown || !code) {
        keep_picture(*closing, "closing.png");
    }
    ASSERT_TRUE(shown) << "no score on the closing screen";
    ASSERT_TRUE(code) << "no twelve-character code on the closing screen";
    EXPECT_EQ(*shown, score_) << "the verdicts added up to " << score_;

    // The organisers' verifier reads the score back from the code.
    const Finished read_back = run_code_tool({*code});
    EXPECT_EQ(read_back.status, std::optional<int>(0)) << read_back.err;
    EXPECT_EQ(read_back.out, std::to_string(*shown) + "\n") << "code " << *code;

    press_escape();
    const std::optional<int> status = wait_for_exit(60);
    ASSERT_TRUE(status.has_value()) << "Esc did not end the closing screen";
    EXPECT_EQ(*status, 0);

    const std::string output = game_stdout();
    EXPECT_TRUE(puzzle::well_formed_pattern_numbers(output, kLevels + 1))
        << "standard output: \"" << output << "\"";
    const std::optional<std::string> report = sanitizer_report(game_stderr());
    EXPECT_FALSE(report) << *report;

    // The game's recording, played back by the verifier, reaches the very
    // code the closing screen showed; a code one character off is refused.
    const Finished replayed = run_code_tool({"--replay", replay_file(), *code});
    EXPECT_EQ(replayed.status, std::optional<int>(0)) << replayed.err;
    EXPECT_EQ(
        replayed.out.rfind("game version: " TWINFLIP_VERSION "\nlevels played: " + std::to_string(kLevels) +
                               "\nscore: " + std::to_string(*shown) + "\ncode: " + *code + "\nfingerprint: ",
                           0),
        0u)
        << replayed.out << replayed.err;
    const std::string other = edited(*code);
    const Finished refused = run_code_tool({"--replay", replay_file(), other});
    EXPECT_EQ(refused.status, std::optional<int>(1)) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("'" + other + "'"), std::string::npos) << refused.err;

    // The game kept itself in the player's history: the same replay, and
    // its line in the scores with the score and the code the screen showed.
    const std::string history = scratch_->home() + "/.local/share/twinflip";
    const std::string scores = read_file(history + "/scores.tsv");
    EXPECT_NE(
        scores.find("\t" + std::to_string(*shown) + "\t" + *code + "\t" + std::to_string(failures_) + "\t"),
        std::string::npos)
        << scores;
    const std::string kept_name =
        scores.substr(scores.rfind('\t') + 1, scores.size() - scores.rfind('\t') - 2);
    EXPECT_EQ(read_file(history + "/games/" + kept_name), read_file(replay_file()));

    std::ostringstream summary;
    summary << "closing screen: score " << *shown << ", code " << *code << ", " << failures_
            << " levels failed, " << std::fixed << std::setprecision(0) << seconds_since(started_)
            << " s\nhostile input:";
    for (const auto &[kind, times] : tally_) {
        summary << "\n  " << kind << ": " << times;
    }
    log(summary.str(), true);
}

}  // namespace
}  // namespace window
