// SPDX-License-Identifier: MIT
// Replays: whole games recorded through the real input path and played back
// from the file to the same score, pattern numbers and closing screen; the
// file written again, byte for byte, while it plays; the replays kept from
// earlier versions checked to what those versions made of them; the quick
// check of a replay against playing every frame; the summary of a game; and
// files this game cannot have written, each refused with its own reason.
#include "replay/replay.h"
#include "board/board.h"
#include "game/ending.h"
#include "game/frame.h"
#include "game/held_pointer.h"
#include "game/input.h"
#include "game/level.h"
#include "game/platform.h"
#include "game/session.h"
#include "render/frame_buffer.h"
#include "replay/replay_check.h"
#include "replay/replay_input.h"
#include "report/replay_report.h"
#include "sound/sound.h"
#include "support/headless.h"
#include "support/player.h"
#include "support/program.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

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

Replay parsed(const std::string &text) {
    Replay replay;
    std::string problem;
    EXPECT_TRUE(parse_replay(text, replay, problem)) << problem;
    return replay;
}

// What a game left behind: enough to tell two games apart.
struct Outcome {
    bool finished = false;
    int32_t levels = 0;
    int32_t score = 0;
    int32_t failures = 0;
    std::string code;
    uint32_t last_look = 0;
    std::string pattern_numbers;
    bool kept_pace = true;
    uint32_t parting_look = 0;

    bool operator==(const Outcome &other) const {
        return finished == other.finished && levels == other.levels && score == other.score &&
               failures == other.failures && code == other.code && last_look == other.last_look &&
               pattern_numbers == other.pattern_numbers && kept_pace == other.kept_pace &&
               parting_look == other.parting_look;
    }
};

std::ostream &operator<<(std::ostream &out, const Outcome &outcome) {
    return out << (outcome.finished ? "finished" : "unfinished") << ", " << outcome.levels
               << " levels, score " << outcome.score << ", " << outcome.failures << " failed, code '"
               << outcome.code << "', last look " << outcome.last_look
               << (outcome.kept_pace ? "" : ", parted at look " + std::to_string(outcome.parting_look));
}

// The game as it stands once it has ended.
Outcome game_outcome() {
    Outcome outcome{all_levels_played(),
                    all_levels_played() ? 150 : std::max(0, nivel / 2),
                    score,
                    lives,
                    drawn_code(),
                    looks_taken() - 1,
                    game_output};
    outcome.kept_pace = replay_kept_pace(outcome.parting_look);
    return outcome;
}

Outcome checked_outcome(const ReplayCheck &check) {
    return {check.finished,  check.levels_played, check.score,     check.failures,    check.code,
            check.last_look, check.output,        check.kept_pace, check.parting_look};
}

// These check rules and outcomes, not the picture (other tests read it).
class ReplayGame : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        draw_into_one_pixel();
    }

    // Plays the replay the way the window shows it: every frame drawn, every
    // rest asked for. Records it again into the file, when given one.
    Outcome every_frame(const Replay &replay, FILE *recording = nullptr) {
        start_new_game();
        std::srand(replay.seed);
        load_samples();
        replay_input(replay);
        if (recording != nullptr) {
            EXPECT_TRUE(record_input(recording, replay.seed));
        }
        while (run_frame()) {
        }
        return game_outcome();
    }

    // The organisers' check of it.
    static Outcome checked(const Replay &replay) {
        ReplayCheck check;
        EXPECT_TRUE(check_replay(replay, check));
        return checked_outcome(check);
    }
};

// A game begun and ended as the desktop's main and the page's begin and end
// one: a recording that takes its header is written whole; one that cannot
// take it is said by its error, and the game plays on unrecorded.
TEST_F(ReplayGame, AGameBeginsRecordedOrSaysWhyNot) {
    FILE *recording = std::tmpfile();
    ASSERT_NE(recording, nullptr);
    const int fd = dup(fileno(recording));
    EXPECT_EQ(start_game({1234, nullptr, recording, false, 0}), 0);
    EXPECT_TRUE(end_game(recording));
    char header[256] = {};
    ASSERT_GT(pread(fd, header, sizeof header - 1, 0), 0);
    close(fd);
    EXPECT_EQ(std::string(header).rfind(replay_header(1234), 0), 0u) << header;

    FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(start_game({1234, nullptr, full, false, 0}), ENOSPC);
    std::fclose(full);
    EXPECT_TRUE(end_game(nullptr));
}

// How the scripted player plays a whole game.
enum class Style {
    kSolveAll,     // one press and one release a move, the pointer wandering between
    kFailAll,      // every level missed
    kMixed,        // every third level missed
    kHoldAcross,   // the last move's press held through the verdict into the next level
    kTaps,         // every move a tap between two frames
    kBursts,       // each level's moves tapped all at once between two frames, each at its own block
    kQuitMidGame,  // Esc during level 60: the game ends before the closing screen
};

struct RecordedGame {
    const char *name;
    Style style;
    unsigned int seed;
};
void PrintTo(const RecordedGame &game, std::ostream *out) { *out << game.name; }

class Replays : public ReplayGame, public ::testing::WithParamInterface<RecordedGame> {
protected:
    // Plays the game in the row's style with the mouse, recording it.
    Outcome play_and_record(FILE *recording) {
        const RecordedGame &game = GetParam();
        std::srand(game.seed);
        load_samples();
        EXPECT_TRUE(record_input(recording, game.seed));
        on_pause = [](unsigned int) {
            if (all_levels_played()) {
                hold_esc(true);
            }
        };
        play(game.style);
        on_pause = nullptr;
        hold_esc(false);
        return game_outcome();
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
            if (style == Style::kBursts) {
                if (!burst(moves)) {
                    return;
                }
                continue;
            }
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

    // Taps every move at its own block between two frames, the pointer left
    // elsewhere, then lets the game take them one a frame.
    static bool burst(const std::vector<Centre> &moves) {
        for (const Centre &cell : moves) {
            move_mouse(10 + 32 * cell.column + 16, 10 + 32 * cell.row + 16);
            hold_buttons(1);
            hold_buttons(0);
        }
        move_mouse(300, 200);
        return run_frames(static_cast<int>(moves.size()) + 1);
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
        ASSERT_FALSE(played.finished);
    } else {
        ASSERT_TRUE(played.finished);
        ASSERT_EQ(played.pattern_numbers.size(), 50 * 1 + 50 * 2 + 51u);
    }
    if (GetParam().style == Style::kBursts) {
        // Every press of a burst moved on its own block.
        EXPECT_EQ(played.failures, 0);
    }
    const Replay recorded = parsed(recorded_text);
    EXPECT_EQ(recorded.seed, GetParam().seed);
    // Well under a megabyte for a whole game.
    EXPECT_LT(recorded_text.size(), 100000u);

    MemoryFile second;
    const Outcome replayed = every_frame(recorded, second.file());
    EXPECT_EQ(replayed, played);
    uint32_t parting_look = 0;
    EXPECT_TRUE(replay_kept_pace(parting_look)) << "parted at look " << parting_look;
    EXPECT_EQ(second.text(), recorded_text);
    EXPECT_EQ(checked(recorded), played);
}

INSTANTIATE_TEST_SUITE_P(
    Games, Replays,
    ::testing::Values(RecordedGame{"solving_every_level", Style::kSolveAll, 21},
                      RecordedGame{"failing_every_level", Style::kFailAll, 22},
                      RecordedGame{"failing_every_third_level", Style::kMixed, 23},
                      RecordedGame{"holding_the_button_across_levels", Style::kHoldAcross, 24},
                      RecordedGame{"tapping_between_frames", Style::kTaps, 25},
                      RecordedGame{"tapping_each_level_in_one_burst", Style::kBursts, 27},
                      RecordedGame{"leaving_with_esc_at_level_60", Style::kQuitMidGame, 26}),
    [](const auto &instance) { return std::string(instance.param.name); });

// A replay kept from an earlier version, and what that version made of it,
// as tests/replays/outcomes.tsv has them.
struct KeptReplay {
    std::string file;
    Outcome outcome;  // its pattern numbers are not kept
};
void PrintTo(const KeptReplay &kept, std::ostream *out) { *out << kept.file; }

const std::string kReplayFolder = TWINFLIP_TEST_SOURCE_DIR "/replays/";

std::vector<KeptReplay> kept_replays() {
    std::vector<KeptReplay> rows;
    std::ifstream table(kReplayFolder + "outcomes.tsv");
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        KeptReplay row;
        std::string finished;
        fields >> row.file >> finished >> row.outcome.levels >> row.outcome.score >> row.outcome.failures >>
            row.outcome.code >> row.outcome.last_look;
        row.outcome.finished = finished == "yes";
        if (row.outcome.code == "-") {
            row.outcome.code.clear();
        }
        rows.push_back(row);
    }
    return rows;
}

// Reads the replay kept in tests/replays under that name.
::testing::AssertionResult read_kept_replay(const std::string &file, Replay &replay) {
    std::string problem;
    if (read_replay_file((kReplayFolder + file).c_str(), replay, problem) == ReplayFile::kRead) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the kept replay " << file << " was not read: " << problem;
}

class KeptReplays : public ReplayGame, public ::testing::WithParamInterface<KeptReplay> {
protected:
    Replay read() {
        Replay replay;
        EXPECT_TRUE(read_kept_replay(GetParam().file, replay));
        return replay;
    }
};

// Every replay sent in must keep meaning the same game: a change to how the
// game deals its boards, its patterns or its code fails these.
TEST_P(KeptReplays, CheckToTheOutcomeTheirVersionGaveThem) {
    Outcome outcome = checked(read());
    outcome.pattern_numbers.clear();
    EXPECT_EQ(outcome, GetParam().outcome);
}

// The quick check passes over idle frames; playing every frame must come to
// exactly the same: levels, score, code, pattern numbers and last look.
TEST_P(KeptReplays, CheckQuicklyToWhatEveryFrameComesTo) {
    const Replay replay = read();
    EXPECT_EQ(checked(replay), every_frame(replay));
}

TEST_P(KeptReplays, SummariseEveryLevelPlayedWithPointsThatAddUpToTheScore) {
    const Replay replay = read();
    ReplayCheck check;
    ASSERT_TRUE(check_replay(replay, check));
    std::istringstream summary(replay_summary(replay, check));
    std::string line;
    std::getline(summary, line);
    EXPECT_EQ(line.rfind("level\tsize\tbudget\toutcome\tpoints\tmeter\t", 0), 0u) << line;
    int rows = 0, solved = 0, failed = 0, points = 0;
    while (std::getline(summary, line) && !line.empty()) {
        std::vector<std::string> fields(1);
        for (char c : line) {
            if (c == '\t') {
                fields.emplace_back();
            } else {
                fields.back().push_back(c);
            }
        }
        ASSERT_EQ(fields.size(), 9u) << line;
        EXPECT_EQ(fields[0], std::to_string(rows)) << line;
        solved += fields[3] == "solved";
        failed += fields[3] == "failed";
        points += std::stoi(fields[4]);
        // A solved level's points are its fixed part and the meter it kept.
        if (fields[3] == "solved") {
            EXPECT_EQ(std::stoi(fields[4]), 6 * rows + 1003 + std::stoi(fields[5])) << line;
        }
        rows++;
    }
    const int judged = GetParam().outcome.levels;
    EXPECT_EQ(rows, judged + (GetParam().outcome.finished ? 0 : 1));
    EXPECT_EQ(solved + failed, judged);
    EXPECT_EQ(failed, GetParam().outcome.failures);
    // Penalties never take the score below 0, so the points add up to the
    // score only when none was cut short: true of every kept replay.
    EXPECT_EQ(points, std::max(0, GetParam().outcome.score));
    std::map<std::string, std::string> totals;
    while (std::getline(summary, line)) {
        totals[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
    }
    EXPECT_EQ(totals["score"], std::to_string(GetParam().outcome.score));
    EXPECT_EQ(totals["levels_solved"], std::to_string(solved));
    EXPECT_EQ(totals["levels_failed"], std::to_string(failed));
    EXPECT_EQ(totals["game_version"], "1.0");
    EXPECT_EQ(totals["seed"].rfind(std::to_string(replay.seed) + " (20", 0), 0u) << totals["seed"];
    EXPECT_EQ(totals.count("play_time"), 1u);
    EXPECT_EQ(totals.count("quick_first_moves"), 1u);
}

// What an organiser reads of each kept replay, byte for byte as the summary
// beside it was first written: the meter of every verdict, the play time at
// the game's pace, the counts of pointer moves and quick first moves.
TEST_P(KeptReplays, SummariseAsTheSummaryKeptBesideThem) {
    const Replay replay = read();
    ReplayCheck check;
    ASSERT_TRUE(check_replay(replay, check));
    const std::string file = GetParam().file;
    std::ifstream kept(kReplayFolder + file.substr(0, file.find('.')) + ".summary", std::ios::binary);
    ASSERT_TRUE(kept.is_open()) << "no summary is kept beside " << file;
    const std::string expected{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
    EXPECT_EQ(replay_summary(replay, check), expected);
}

// The same from twinflip-code itself, which checks with the picture that
// draws nothing: drawing or not, what an organiser reads is the same bytes.
TEST_P(KeptReplays, SummariseFromTheCheckingProgramAsKept) {
    const std::string file = GetParam().file;
    const ProgramRun run = run_program(TWINFLIP_CODE_TOOL, {"--summary", "--replay", kReplayFolder + file});
    EXPECT_EQ(run.out, file_text(kReplayFolder + file.substr(0, file.find('.')) + ".summary"));
    EXPECT_EQ(run.status, GetParam().outcome.finished ? 0 : 1) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Files, KeptReplays, ::testing::ValuesIn(kept_replays()), [](const auto &instance) {
    return instance.param.file.substr(0, instance.param.file.find('.'));
});

TEST(KeptReplayTable, NamesEveryReplayKept) { EXPECT_EQ(kept_replays().size(), 4u); }

// A competition of the kept replays, one entry each, reported byte for byte
// as tests/replays/entries.report was first kept.
TEST(KeptReplayTable, ReportAsTheReportKeptBesideThem) {
    const ProgramRun run = run_program(
        TWINFLIP_CODE_TOOL, {"--entries", kReplayFolder + "entries.tsv", "--from", "2025-12-01", "--until",
                             "2026-12-31", "--now", "2026-12-16T15:00:00Z", "--jobs", "2"});
    EXPECT_EQ(run.out, file_text(kReplayFolder + "entries.report"));
    EXPECT_EQ(run.status, 0) << run.err;
}

// Edits of a kept replay that make idle stretches where the quick check
// passes over frames, each checked against playing every frame.
struct IdleCase {
    const char *name;
    std::function<void(Replay &)> edit;
};
void PrintTo(const IdleCase &c, std::ostream *out) { *out << c.name; }

// Moves every event from the nth click on (and the quit) this many looks later.
void delay_from_click(Replay &replay, int click, uint32_t looks) {
    int clicks = 0;
    bool delaying = false;
    for (ReplayEvent &event : replay.events) {
        delaying = delaying || (event.kind == ReplayEvent::kClick && clicks++ == click);
        event.look += delaying ? looks : 0;
    }
}

// The pointer wandering over the board at every look of the stretch before
// the nth click, which it makes land wherever the wandering ends.
void wander_before_click(Replay &replay, int click, uint32_t looks) {
    delay_from_click(replay, click, looks);
    int clicks = 0;
    for (size_t i = 1; i < replay.events.size(); i++) {
        if (replay.events[i].kind == ReplayEvent::kClick && clicks++ == click) {
            std::vector<ReplayEvent> moves;
            for (uint32_t look = replay.events[i - 1].look + 1; look < replay.events[i].look; look++) {
                moves.push_back({ReplayEvent::kPointer, look, static_cast<int32_t>(10 + look % 250),
                                 static_cast<int32_t>(10 + look % 7)});
            }
            replay.events.insert(replay.events.begin() + static_cast<long>(i), moves.begin(), moves.end());
            return;
        }
    }
}

// A click at the look right after the last move of the nth level: that
// look's frame made the verdict and the next set-up, so the click is the
// next level's first move.
void click_after_level(Replay &replay, int level) {
    ReplayCheck check;
    ASSERT_TRUE(check_replay(replay, check));
    const uint32_t look = check.levels.at(static_cast<size_t>(level)).moves_at.back() + 1;
    size_t at = 0;
    while (at < replay.events.size() &&
           (replay.events[at].look < look ||
            (replay.events[at].look == look && replay.events[at].kind == ReplayEvent::kPointer))) {
        at++;
    }
    ASSERT_TRUE(at == replay.events.size() || replay.events[at].look > look)
        << "a click at look " << look << " already";
    replay.events.insert(replay.events.begin() + static_cast<long>(at), {ReplayEvent::kClick, look, 0, 0});
}

class IdleStretches : public ReplayGame, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(IdleStretches, AreCheckedQuicklyToWhatEveryFrameComesTo) {
    Replay replay;
    ASSERT_TRUE(read_kept_replay("failures_and_idle.replay", replay));
    GetParam().edit(replay);
    const Outcome quick = checked(replay);
    EXPECT_EQ(quick, every_frame(replay));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Edits, IdleStretches,
    ::testing::Values(
        IdleCase{"on_the_title", [](Replay &r) { delay_from_click(r, 0, 5000); }},
        IdleCase{"the_pointer_wandering_on_the_title", [](Replay &r) { wander_before_click(r, 0, 400); }},
        IdleCase{"with_the_meter_at_zero", [](Replay &r) { delay_from_click(r, 9, 3000); }},
        IdleCase{"the_pointer_wandering_with_the_meter_running_out", [](Replay &r) { wander_before_click(r, 30, 700); }},
        IdleCase{"on_the_closing_screen", [](Replay &r) { r.events.back().look += 100000; }},
        IdleCase{"a_click_at_the_look_after_a_levels_last_move", [](Replay &r) { click_after_level(r, 4); }},
        IdleCase{"the_replay_ending_without_a_quit", [](Replay &r) { r.events.resize(r.events.size() / 2); }}),
    [](const auto &instance) { return std::string(instance.param.name); });
// clang-format on

// The first two lines of a replay of this version: the games played for their
// pace are dealt from seed 3, the files refused below from seed 7.
const std::string kPaceHeader = "twinflip-replay 1 1.0\nseed 3\n";
const std::string kHeader = "twinflip-replay 1 1.0\nseed 7\n";

class ReplayPace : public ReplayGame {
protected:
    // Plays a replay given as its events after a header, until the game ends.
    bool kept_pace(const std::string &events, uint32_t &parting_look) {
        replay_ = parsed(kPaceHeader + events);
        every_frame(replay_);
        return replay_kept_pace(parting_look);
    }
    Replay replay_;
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
    EXPECT_EQ(looks_taken(), 42u);
}

// Nothing after the parting can mean anything: the game stops there rather
// than play out a day of events.
TEST_F(ReplayPace, TheGameStopsAtTheLookAfterTheReplayParts) {
    std::string events = "0 at 50 50\n2 click\n";
    for (uint32_t look = 100; look < 1700000; look += 1000) {
        events += std::to_string(look) + " at " + std::to_string(10 + look / 1000 % 100) + " 20\n";
    }
    const Replay replay = parsed(kPaceHeader + events);
    ReplayCheck check;
    ASSERT_TRUE(check_replay(replay, check));
    EXPECT_FALSE(check.kept_pace);
    EXPECT_EQ(check.parting_look, 2u);
    EXPECT_EQ(check.last_look, 3u);
    every_frame(replay);
    EXPECT_EQ(looks_taken(), 4u);
}

// At --speed N the game asks the clock for each of its rests divided by N,
// and the replay comes to the same game.
TEST_F(ReplayPace, AtSpeedEveryRestIsTheGamesOwnDividedByTheSpeed) {
    Replay replay;
    ASSERT_TRUE(read_kept_replay("presses_in_flashes_and_verdicts.replay", replay));
    const Outcome at_own_pace = every_frame(replay);
    for (unsigned int speed : {2u, 8u, 16u}) {
        SCOPED_TRACE(testing::Message() << "speed " << speed);
        std::map<unsigned int, int> rests;
        use_game_speed(speed);
        on_pause = [&rests](unsigned int milliseconds) { rests[milliseconds]++; };
        EXPECT_EQ(every_frame(replay), at_own_pace);
        const std::map<unsigned int, int> expected = {{kFramePause / speed, rests[kFramePause / speed]},
                                                      {kFlashPause / speed, 360},
                                                      {kVerdictPause / speed, 150}};
        EXPECT_EQ(rests, expected);
        EXPECT_GT(rests[kFramePause / speed], 1000);
    }
}

// Files this game cannot have written, each refused with its reason.
struct HostileCase {
    const char *name;
    std::string text;
    const char *reason;  // a part of the refusal
};
void PrintTo(const HostileCase &row, std::ostream *out) { *out << row.name; }

class HostileReplay : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileReplay, IsRefusedWithItsReason) {
    Replay replay;
    std::string problem;
    EXPECT_FALSE(parse_replay(GetParam().text, replay, problem));
    EXPECT_NE(problem.find(GetParam().reason), std::string::npos) << "refused with: " << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << "one line: " << problem;
}

const std::string kStart = kHeader + "0 at 5 5\n";

std::string random_bytes(unsigned int seed, size_t count) {
    std::string bytes;
    std::srand(seed);
    for (size_t i = 0; i < count; i++) {
        bytes += static_cast<char>(std::rand() % 256);
    }
    return bytes;
}

// clang-format off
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
        HostileCase{"cut_short_in_a_line", kStart + "10 at 5", "ends in the middle of line 4 (cut short?)"},
        HostileCase{"a_negative_look", kStart + "-1 at 5 5\n", "look number"},
        HostileCase{"an_enormous_look", kStart + "99999999999999999999 click\n", "look number"},
        HostileCase{"a_look_past_a_day", kStart + "1728001 click\n", "look number"},
        HostileCase{"looks_going_back", kStart + "9 at 7 5\n4 click\n", "goes back from look 9 to look 4"},
        HostileCase{"a_click_before_its_pointer", kStart + "9 click\n9 at 7 5\n", "line 5 places the pointer at look 9 after that look's click, but the game reads the pointer first"},
        HostileCase{"two_clicks_in_one_look", kStart + "9 click\n9 click\n", "line 5 clicks a second time at look 9"},
        HostileCase{"events_after_the_quit", kStart + "9 quit\n12 click\n", "after the quit"},
        HostileCase{"a_pointer_beyond_the_window", kStart + "3 at 640 10\n", "pointer in the 640 by 480 picture"},
        HostileCase{"a_pointer_far_outside", kStart + "3 at 5 99999999\n", "pointer in the 640 by 480 picture"},
        HostileCase{"a_negative_pointer", kStart + "3 at -5 10\n", "pointer in the 640 by 480 picture"},
        HostileCase{"an_unknown_button", kStart + "3 right-click\n", "is not 'at X Y', 'click' or 'quit'"},
        HostileCase{"a_click_with_words_after", kStart + "3 click 2\n", "is not 'at X Y', 'click' or 'quit'"},
        HostileCase{"a_line_longer_than_ours", kStart + "3 at " + std::string(100, '1') + "\n", "line 4 "},
        HostileCase{"an_empty_line", kStart + "\n", "line 4 "},
        // Only one way of writing each game: the same game is the same bytes.
        HostileCase{"a_look_with_a_leading_zero", kStart + "0006 click\n", "'0006' has a leading zero"},
        HostileCase{"a_pointer_with_a_leading_zero", kStart + "6 at 05 9\n", "'05' has a leading zero"},
        HostileCase{"a_seed_with_a_leading_zero", "twinflip-replay 1 1.0\nseed 07\n", "'07' has a leading zero"},
        HostileCase{"a_look_with_a_sign", kStart + "+6 click\n", "'+6' is not a number"},
        HostileCase{"a_format_with_a_leading_zero", "twinflip-replay 01 1.0\nseed 7\n", "'01' has a leading zero"},
        HostileCase{"a_version_that_never_was", "twinflip-replay 1 0.9\nseed 7\n", "which never wrote replays"},
        HostileCase{"a_version_newer_than_this", "twinflip-replay 1 9.9\nseed 7\n",
                    "written by twinflip 9.9, newer than this one"},
        HostileCase{"two_spaces", kStart + "6  click\n", "line 4 "},
        HostileCase{"a_tab", kStart + "6\tclick\n", "line 4 is not a line twinflip writes"},
        HostileCase{"the_pointer_written_where_it_is", kStart + "6 at 5 5\n", "where it already is"},
        HostileCase{"the_pointer_written_again_after_a_click", kStart + "6 at 9 9\n6 click\n8 at 9 9\n",
                    "line 6 puts the pointer where it already is"},
        HostileCase{"no_pointer_at_look_0", kHeader + "3 at 5 5\n", "the pointer's place at look 0"},
        HostileCase{"a_click_first", kHeader + "0 click\n", "the pointer's place at look 0"},
        // Damaged only in transport: refused for what they are.
        HostileCase{"windows_line_ends", "twinflip-replay 1 1.0\r\nseed 7\r\n", "line 1 ends in a carriage return"},
        HostileCase{"windows_line_ends_from_line_3", kHeader + "0 at 5 5\r\n", "line 3 ends in a carriage return"},
        HostileCase{"a_byte_order_mark", "\xEF\xBB\xBF" + kStart, "begins with a byte-order mark"},
        HostileCase{"no_line_feed_after_the_last_line", kStart + "9 quit",
                    "line 4 has no line feed at its end, as every line twinflip writes has"},
        HostileCase{"no_line_feed_after_the_seed", "twinflip-replay 1 1.0\nseed 7", "line 2 has no line feed"}),
    [](const auto &instance) { return std::string(instance.param.name); });
// clang-format on

// A file read from disk for a check is read through what carrying it did
// (every line's Windows end, a byte-order mark, the last line feed lost),
// each named, and holds the game it held; anything else the canonical form
// refuses stays refused, damage or not.
TEST(ReplayFileCarried, IsReadThroughTransportDamageAlone) {
    const std::string game = kStart + "6 click\n9 quit\n";
    const struct {
        const char *name;
        std::string text;
        std::vector<std::string> damage;  // empty: refused
    } cases[] = {
        {"windows_line_ends",
         "twinflip-replay 1 1.0\r\nseed 7\r\n0 at 5 5\r\n6 click\r\n9 quit\r\n",
         {"the file came with Windows line ends"}},
        {"a_byte_order_mark", "\xEF\xBB\xBF" + game, {"the file came with a byte-order mark"}},
        {"no_last_line_feed",
         game.substr(0, game.size() - 1),
         {"the file came without a line feed after its last line"}},
        {"all_three",
         "\xEF\xBB\xBFtwinflip-replay 1 1.0\r\nseed 7\r\n0 at 5 5\r\n6 click\r\n9 quit",
         {"the file came with a byte-order mark", "the file came with Windows line ends",
          "the file came without a line feed after its last line"}},
        {"windows_line_ends_on_some_lines", kStart + "6 click\r\n9 quit\n", {}},
        {"a_lone_carriage_return", kStart + "6 click\r9 quit\n", {}},
        {"damage_and_a_leading_zero", "\xEF\xBB\xBF" + kStart + "06 click\n", {}},
    };
    const std::string path = testing::TempDir() + "twinflip-carried.replay";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary) << c.text;
        Replay replay;
        std::string problem;
        std::vector<std::string> damage;
        const ReplayFile read = read_replay_file(path.c_str(), replay, problem, &damage);
        EXPECT_EQ(damage, c.damage);
        if (c.damage.empty()) {
            EXPECT_EQ(read, ReplayFile::kNotAReplay);
            continue;
        }
        ASSERT_EQ(read, ReplayFile::kRead) << problem;
        EXPECT_EQ(replay.seed, 7u);
        EXPECT_EQ(replay.events.size(), 3u);
        // Read without being asked to, as the window's --replay reads, it is refused.
        EXPECT_EQ(read_replay_file(path.c_str(), replay, problem), ReplayFile::kNotAReplay);
    }
    std::remove(path.c_str());
}

// A file only a newer twinflip reads is told apart from one no twinflip
// wrote: this version cannot say what it holds.
TEST(ReplayText, OneFromANewerVersionIsToldApart) {
    const struct {
        std::string text;
        bool too_new;
    } cases[] = {
        {"twinflip-replay 2 1.0\nseed 7\n0 at 1 1\n", true},
        {"twinflip-replay 1 9.9\nseed 7\n0 at 1 1\n", true},
        {"twinflip-replay 1 1.10\nseed 7\n0 at 1 1\n", true},
        {"twinflip-replay 1 0.9\nseed 7\n0 at 1 1\n", false},
        {"twinflip-replay 1 x.y\nseed 7\n0 at 1 1\n", false},
        {"twinflip-replay 1 1.0\nseed 7\n0 click\n", false},
    };
    for (const auto &c : cases) {
        Replay replay;
        std::string problem;
        bool too_new = !c.too_new;
        EXPECT_FALSE(parse_replay(c.text, replay, problem, &too_new)) << c.text;
        EXPECT_EQ(too_new, c.too_new) << c.text << problem;
    }
}

// The same game in the only way it is written is read, whatever was played.
TEST(ReplayText, AGameAsTwinflipWritesItIsRead) {
    Replay replay;
    std::string problem;
    EXPECT_TRUE(parse_replay(kStart + "6 at 9 9\n6 click\n8 at 9 10\n9 click\n20 quit\n", replay, problem))
        << problem;
    EXPECT_TRUE(parse_replay(kHeader + "0 quit\n", replay, problem)) << problem;
    EXPECT_TRUE(parse_replay("twinflip-replay 1 " TWINFLIP_VERSION "\nseed 0\n0 at 0 0\n", replay, problem))
        << problem;
    EXPECT_EQ(replay.game_version, TWINFLIP_VERSION);
}

// Files that are no replay by their kind, refused at once without waiting
// on them, with the system's reason when it has one.
class ReplayFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/twinflip-replay-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // What reading the path came to, or nothing if it was still waiting after
    // a few seconds (the thread is left to the process's end).
    static std::optional<std::pair<ReplayFile, std::string>> read_within_seconds(const std::string &path) {
        auto result = std::make_shared<std::promise<std::pair<ReplayFile, std::string>>>();
        std::future<std::pair<ReplayFile, std::string>> done = result->get_future();
        std::thread([result, path] {
            Replay replay;
            std::string problem;
            const ReplayFile read = read_replay_file(path.c_str(), replay, problem);
            result->set_value({read, problem});
        }).detach();
        if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            return std::nullopt;
        }
        return done.get();
    }

    std::string folder_;
};

TEST_F(ReplayFiles, ThatAreNoFilesAreRefusedAtOnceAsUnreadable) {
    const std::string pipe = folder_ + "/pipe.replay";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char *reason;
    } cases[] = {
        {pipe, "it is a named pipe, not a regular file"},
        {folder_, "it is a folder"},
        {"/dev/zero", "it is a character device, not a regular file"},
        {folder_ + "/missing.replay", "cannot be read: No such file or directory"},
    };
    for (const auto &c : cases) {
        const auto read = read_within_seconds(c.path);
        ASSERT_TRUE(read.has_value()) << c.path << " kept the reader waiting";
        EXPECT_EQ(read->first, ReplayFile::kUnreadable) << c.path;
        EXPECT_NE(read->second.find(c.reason), std::string::npos) << c.path << ": " << read->second;
    }
}

TEST_F(ReplayFiles, OneLargerThanAnyReplayIsRefusedUnread) {
    const std::string path = folder_ + "/large.replay";
    std::ofstream(path) << kStart;
    ASSERT_EQ(truncate(path.c_str(), kLargestReplay + 1), 0);  // a hole: nothing to read in it
    Replay replay;
    std::string problem;
    EXPECT_EQ(read_replay_file(path.c_str(), replay, problem), ReplayFile::kUnreadable);
    EXPECT_NE(problem.find("larger than any replay"), std::string::npos) << problem;
}

TEST_F(ReplayFiles, OneThatIsNoReplayIsToldApartFromOneThatCannotBeRead) {
    const std::string path = folder_ + "/notes.replay";
    std::ofstream(path) << "my best game\n";
    Replay replay;
    std::string problem;
    EXPECT_EQ(read_replay_file(path.c_str(), replay, problem), ReplayFile::kNotAReplay);
    EXPECT_EQ(problem, "is not a twinflip replay");
}

}  // namespace
