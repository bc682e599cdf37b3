// SPDX-License-Identifier: MIT
// Replays: whole games recorded through the real input path and played back
// from the file to the same score, pattern numbers and closing screen; the
// file written again, byte for byte, while it plays; and files this game
// cannot have written, each refused with its own reason.
#include "board/board.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/level.h"
#include "game/replay.h"
#include "render/frame_buffer.h"
#include "render/pointer.h"
#include "sound/sound.h"
#include "support/headless.h"
#include "support/player.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// How the scripted player plays a whole game.
enum class Style {
    kSolveAll,       // one press and one release a move, the pointer wandering between
    kFailAll,        // every level missed
    kMixed,          // every third level missed
    kHoldAcross,     // the last move's press held through the verdict into the next level
    kTaps,           // every move a tap between two frames
    kQuitMidGame,    // Esc during level 60: the game ends before the closing screen
};

struct RecordedGame {
    const char *name;
    Style style;
    unsigned int seed;
};

// A file in memory that the recorder writes and the test reads back.
class MemoryFile {
public:
    MemoryFile() : file_(open_memstream(&data_, &size_)) {}
    ~MemoryFile() {
        std::fclose(file_);
        std::free(data_);
    }
    FILE *file() { return file_; }
    std::string text() {
        std::fflush(file_);
        return std::string(data_, size_);
    }

private:
    char *data_ = nullptr;
    size_t size_ = 0;
    FILE *file_;
};

// What a game left behind: enough to tell two games apart.
struct Outcome {
    std::string pattern_numbers;
    int32_t score = 0;
    int32_t lives = 0;
    int32_t nivel = 0;
    std::vector<int> closing_screen;  // its pixels, code included; empty if never shown

    bool operator==(const Outcome &other) const {
        return pattern_numbers == other.pattern_numbers && score == other.score && lives == other.lives &&
               nivel == other.nivel && closing_screen == other.closing_screen;
    }
};

std::vector<int> pixels_of(BITMAP *bitmap) {
    std::vector<int> pixels;
    for (int y = 0; y < bitmap->h; y++) {
        for (int x = 0; x < bitmap->w; x++) {
            const int value = getpixel(bitmap, x, y);
            pixels.push_back(getr(value) << 16 | getg(value) << 8 | getb(value));
        }
    }
    return pixels;
}

class Replays : public HeadlessGame, public ::testing::WithParamInterface<RecordedGame> {
protected:
    // What the closing screen showed, and Esc on it unless a replay has its own.
    void watch_for_the_closing_screen(Outcome &outcome, bool press_esc) {
        on_pause = [&outcome, press_esc](unsigned int) {
            if (all_levels_played() && outcome.closing_screen.empty()) {
                outcome.closing_screen = pixels_of(screen);
                hold_esc(press_esc);
            }
        };
    }

    // Plays the game in the row's style with the mouse, recording it.
    Outcome play_and_record(FILE *recording) {
        const RecordedGame &game = GetParam();
        std::srand(game.seed);
        load_samples();
        EXPECT_TRUE(record_input(recording, game.seed));
        Outcome outcome;
        watch_for_the_closing_screen(outcome, true);
        ::testing::internal::CaptureStdout();
        play(game.style);
        outcome.pattern_numbers = ::testing::internal::GetCapturedStdout();
        outcome.score = score;
        outcome.lives = lives;
        outcome.nivel = nivel;
        return outcome;
    }

    // Plays the replay back, recording it again when asked.
    Outcome replay(const Replay &recorded, FILE *recording = nullptr) {
        SetUp();
        std::srand(recorded.seed);
        load_samples();
        replay_input(recorded);
        if (recording != nullptr) {
            EXPECT_TRUE(record_input(recording, recorded.seed));
        }
        Outcome outcome;
        watch_for_the_closing_screen(outcome, false);
        ::testing::internal::CaptureStdout();
        while (run_frame()) {
        }
        outcome.pattern_numbers = ::testing::internal::GetCapturedStdout();
        outcome.score = score;
        outcome.lives = lives;
        outcome.nivel = nivel;
        return outcome;
    }

    void play(Style style) {
        move_mouse(300, 200);  // off the board: the pointer step pulls it in
        if (!run_frames(7) || !click_cell({1, 1})) {
            return;
        }
        for (int wander = 0;; wander++) {
            const int shown = nivel / 2;
            if (style == Style::kQuitMidGame && shown == 60) {
                hold_esc(true);
                run_frames(1);
                return;
            }
            const bool miss = style == Style::kFailAll || (style == Style::kMixed && shown % 3 == 0);
            const std::vector<Centre> moves = miss ? failing_moves(movleft) : solving_moves(movleft);
            ASSERT_EQ(static_cast<int>(moves.size()), movleft);
            for (size_t i = 0; i < moves.size(); i++) {
                // The pointer wanders a little, so the file holds more than clicks.
                move_mouse(20 + 37 * (wander % 7), 30 + 23 * (wander % 5));
                if (!run_frames(1 + wander % 3)) {
                    return;
                }
                const bool last = i + 1 == moves.size();
                if (!make_move(style, moves[i], last)) {
                    return;
                }
            }
        }
    }

    static bool make_move(Style style, Centre cell, bool last) {
        move_mouse(10 + 32 * cell.column + 16, 10 + 32 * cell.row + 16);
        if (style == Style::kTaps) {
            hold_buttons(1);
            hold_buttons(0);
            return run_frames(1);
        }
        if (style == Style::kHoldAcross && last) {
            hold_buttons(1);
            const bool going_on = run_frames(4);  // the move, the verdict, three frames of the next level
            hold_buttons(0);
            return going_on && run_frames(1);
        }
        return click_cell(cell);
    }
};

TEST_P(Replays, PlayBackTheGameExactlyAndRecordTheSameFile) {
    MemoryFile first;
    const Outcome played = play_and_record(first.file());
    const std::string recorded_text = first.text();
    if (GetParam().style == Style::kQuitMidGame) {
        ASSERT_FALSE(all_levels_played());
    } else {
        ASSERT_EQ(played.nivel, 301);
        ASSERT_EQ(played.pattern_numbers.size(), 50 * 1 + 50 * 2 + 51u);
        ASSERT_FALSE(played.closing_screen.empty());
    }

    Replay recorded;
    std::string problem;
    ASSERT_TRUE(parse_replay(recorded_text, recorded, problem)) << problem << "\n" << recorded_text.substr(0, 400);
    EXPECT_EQ(recorded.seed, GetParam().seed);
    // Well under a megabyte for a whole game.
    EXPECT_LT(recorded_text.size(), 100000u);

    MemoryFile second;
    const Outcome replayed = replay(recorded, second.file());
    EXPECT_TRUE(replayed == played) << "scores " << played.score << " and " << replayed.score << ", levels "
                                    << played.nivel << " and " << replayed.nivel;
    uint32_t parting_look = 0;
    EXPECT_TRUE(replay_kept_pace(parting_look)) << "parted at look " << parting_look;
    EXPECT_EQ(second.text(), recorded_text);
}

INSTANTIATE_TEST_SUITE_P(Games, Replays,
                         ::testing::Values(RecordedGame{"solving_every_level", Style::kSolveAll, 21},
                                           RecordedGame{"failing_every_level", Style::kFailAll, 22},
                                           RecordedGame{"failing_every_third_level", Style::kMixed, 23},
                                           RecordedGame{"holding_the_button_across_levels", Style::kHoldAcross, 24},
                                           RecordedGame{"tapping_between_frames", Style::kTaps, 25},
                                           RecordedGame{"leaving_with_esc_at_level_60", Style::kQuitMidGame, 26}),
                         [](const auto &info) { return std::string(info.param.name); });

class ReplayPace : public HeadlessGame {
protected:
    // Plays a replay given as its events after a header, until the game ends.
    bool kept_pace(const std::string &events, uint32_t &parting_look) {
        reset_game();
        Replay replay;
        std::string problem;
        EXPECT_TRUE(parse_replay("twinflip-replay 1 1.0\nseed 3\n" + events, replay, problem)) << problem;
        std::srand(replay.seed);
        replay_input(replay);
        ::testing::internal::CaptureStdout();
        while (run_frame()) {
        }
        ::testing::internal::GetCapturedStdout();
        return replay_kept_pace(parting_look);
    }
};

TEST_F(ReplayPace, AClickWhereTheGameTakesNoneIsWhereTheReplayParts) {
    uint32_t parting_look = 0;
    // The title takes no click before its sixth frame (look 5).
    EXPECT_FALSE(kept_pace("0 at 50 50\n2 click\n9 quit\n", parting_look));
    EXPECT_EQ(parting_look, 2u);
    EXPECT_TRUE(kept_pace("0 at 50 50\n5 click\n9 quit\n", parting_look));
    EXPECT_EQ(playing, 1);
}

TEST_F(ReplayPace, EventsLeftWhenEscEndsItPartItToo) {
    uint32_t parting_look = 0;
    hold_esc(true);  // Esc in the window ends a replay at once
    EXPECT_FALSE(kept_pace("0 at 50 50\n5 click\n", parting_look));
    EXPECT_EQ(parting_look, 0u);
}

TEST_F(ReplayPace, AReplayWithoutAQuitEndsAfterItsLastEvent) {
    uint32_t parting_look = 0;
    EXPECT_TRUE(kept_pace("0 at 50 50\n5 click\n40 at 60 60\n", parting_look));
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(mx, 60);
}

// Files this game cannot have written, each refused with its reason.
struct HostileCase {
    const char *name;
    std::string text;
    const char *reason;  // a part of the refusal
};

std::ostream &operator<<(std::ostream &out, const HostileCase &row) { return out << row.name; }

class HostileReplay : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileReplay, IsRefusedWithItsReason) {
    Replay replay;
    std::string problem;
    EXPECT_FALSE(parse_replay(GetParam().text, replay, problem));
    EXPECT_NE(problem.find(GetParam().reason), std::string::npos) << "refused with: " << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << "one line: " << problem;
}

const std::string kHeader = "twinflip-replay 1 1.0\nseed 7\n";

std::string random_bytes(unsigned int seed, size_t count) {
    std::string bytes;
    std::srand(seed);
    for (size_t i = 0; i < count; i++) {
        bytes += static_cast<char>(std::rand() % 256);
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileReplay,
    ::testing::Values(
        HostileCase{"empty", "", "is empty"},
        HostileCase{"random_bytes", random_bytes(1, 3000), "is not a twinflip replay"},
        HostileCase{"random_bytes_after_the_header", kHeader + random_bytes(2, 300) + "\n", "line 3 "},
        HostileCase{"another_program", "P6\n640 480\n255\n", "is not a twinflip replay"},
        HostileCase{"a_future_format", "twinflip-replay 2 9.9\nseed 7\n0 at 1 1\n", "newer than this twinflip reads"},
        HostileCase{"format_zero", "twinflip-replay 0 1.0\nseed 7\n", "format version"},
        HostileCase{"no_seed", "twinflip-replay 1 1.0\n", "has no seed"},
        HostileCase{"a_negative_seed", "twinflip-replay 1 1.0\nseed -7\n", "line 2 "},
        HostileCase{"a_seed_beyond_32_bits", "twinflip-replay 1 1.0\nseed 4294967296\n", "line 2 "},
        HostileCase{"cut_short_in_a_line", kHeader + "0 at 5", "ends in the middle of line 3"},
        HostileCase{"windows_line_ends", "twinflip-replay 1 1.0\r\nseed 7\r\n", "is not a twinflip replay"},
        HostileCase{"a_negative_look", kHeader + "-1 at 5 5\n", "look number"},
        HostileCase{"an_enormous_look", kHeader + "99999999999999999999 click\n", "look number"},
        HostileCase{"a_look_past_a_day", kHeader + "1728001 click\n", "look number"},
        HostileCase{"looks_going_back", kHeader + "9 at 5 5\n4 click\n", "goes back from look 9 to look 4"},
        HostileCase{"a_click_before_its_pointer", kHeader + "9 click\n9 at 5 5\n", "reorders what look 9 holds"},
        HostileCase{"two_clicks_in_one_look", kHeader + "9 click\n9 click\n", "repeats"},
        HostileCase{"events_after_the_quit", kHeader + "9 quit\n12 click\n", "after the quit"},
        HostileCase{"a_pointer_beyond_the_window", kHeader + "3 at 640 10\n", "outside the 640 by 480 window"},
        HostileCase{"a_pointer_far_outside", kHeader + "3 at 5 99999999\n", "outside the 640 by 480 window"},
        HostileCase{"a_negative_pointer", kHeader + "3 at -5 10\n", "outside the 640 by 480 window"},
        HostileCase{"an_unknown_button", kHeader + "3 right-click\n", "is not 'at X Y', 'click' or 'quit'"},
        HostileCase{"a_click_with_words_after", kHeader + "3 click 2\n", "is not 'at X Y', 'click' or 'quit'"},
        HostileCase{"a_line_longer_than_ours", kHeader + "3 at " + std::string(100, '1') + "\n", "line 3 "},
        HostileCase{"an_empty_line", kHeader + "\n", "line 3 "}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReplayFile, OneLargerThanAnyReplayIsRefusedUnread) {
    char path[] = "/tmp/twinflip-replay-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(ftruncate(descriptor, kLargestReplay + 1), 0);  // a hole: nothing to read in it
    close(descriptor);
    Replay replay;
    std::string problem;
    EXPECT_FALSE(read_replay_file(path, replay, problem));
    EXPECT_NE(problem.find("larger than any replay"), std::string::npos) << problem;
    unlink(path);
    EXPECT_FALSE(read_replay_file(path, replay, problem));
    EXPECT_EQ(problem, "cannot be read");
}

}  // namespace
