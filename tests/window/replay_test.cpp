// SPDX-License-Identifier: MIT
// A game recorded in a real window and played back: the game keeps it in the
// player's history as well, byte for byte the file asked for; the verifier
// reads the same levels and score off the file as the screen showed; the
// replay in the window deals the same boards, whatever the mouse does
// meanwhile, says in its title that it is a replay and of which file, goes
// faster when asked, and is not kept again.
#include <filesystem>
#include <string>
#include <vector>

#include "support/puzzle.h"
#include "window_harness.h"

namespace window {
namespace {

constexpr int kLevelsPlayed = 5;

class Replays : public GameWindow {
protected:
    std::string replay_file() const { return scratch_->path("game.replay"); }

    // Plays the level shown with its planned moves, solving it or not.
    void play_level(const Boards &boards, int level, bool solve) {
        const puzzle::Cells play = play_cells(boards);
        const puzzle::Cells target = target_cells(boards);
        const int budget = puzzle::move_budget(level);
        const std::vector<puzzle::Centre> moves =
            solve ? puzzle::solving_moves(boards.size, play, target, budget)
                  : puzzle::failing_moves(boards.size, play, target, budget);
        ASSERT_EQ(static_cast<int>(moves.size()), budget) << "level " << level;
        for (const puzzle::Centre &move : moves) {
            point_at_cell(move.column, move.row);
            click();
        }
    }

    // The replays kept in the player's history, by path.
    std::vector<std::string> kept_games() const {
        std::vector<std::string> kept;
        std::error_code error;
        for (const auto &entry :
             std::filesystem::directory_iterator(scratch_->home() + "/.local/share/twinflip/games", error)) {
            kept.push_back(entry.path().string());
        }
        return kept;
    }

    Finished verify() {
        return run_to_end({TWINFLIP_CODE_TOOL, "--replay", replay_file()}, *scratch_, "code", 60);
    }
};

TEST_F(Replays, APlayedGameIsKeptAndReplaysToTheSameBoardsAndScore) {
    launch({"--record", replay_file()});
    start_first_level();
    std::vector<Boards> dealt;
    for (int level = 0; level < kLevelsPlayed; level++) {
        const std::optional<Boards> boards = read_boards(level_in_play(level));
        ASSERT_TRUE(boards);
        dealt.push_back(*boards);
        play_level(*boards, level, level != 2);
    }
    const Shot last = level_in_play(kLevelsPlayed);
    dealt.push_back(*read_boards(last));
    press_escape();
    ASSERT_EQ(wait_for_exit(), 0) << game_stderr();
    const std::string played_output = game_stdout();
    ASSERT_EQ(played_output.size(), static_cast<size_t>(kLevelsPlayed + 1));

    // The game kept in the history is the very file --record wrote.
    const std::vector<std::string> kept = kept_games();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_file(kept.front()), read_file(replay_file()));

    // The verifier, on the file as the game left it: a game left with Esc
    // holds no code, which is a refusal.
    const Finished run = verify();
    ASSERT_EQ(run.status, 1) << run.err;
    const std::string score_line = run.out.substr(0, run.out.find("\ncode:"));
    const std::string prefix =
        "game version: " TWINFLIP_VERSION "\nlevels played: " + std::to_string(kLevelsPlayed) + "\nscore: ";
    ASSERT_EQ(run.out.compare(0, prefix.size(), prefix), 0) << run.out;
    const int score = std::stoi(score_line.substr(prefix.size()));
    EXPECT_GT(score, 0);
    EXPECT_TRUE(shows_score(last, score)) << "the screen did not show the score " << score;
    EXPECT_EQ(run.out.rfind(prefix + std::to_string(score) + "\ncode: none\nfingerprint: ", 0), 0u)
        << run.out;
    EXPECT_EQ(
        run.err.rfind("twinflip-code: replay '" + replay_file() +
                          "' ends before the closing screen, so it draws no code: the player left during "
                          "level " +
                          std::to_string(kLevelsPlayed) + " (",
                      0),
        0u)
        << run.err;

    // The replay in the window: the same boards at every level's start, while
    // the mouse clicks away at the board and is ignored.
    game_.kill();
    write_file(scratch_->path("stdout.txt"), "");
    launch({"--replay", replay_file()});
    for (int level = 0; level <= kLevelsPlayed; level++) {
        const Shot start = level_in_play(level);
        const std::optional<Boards> boards = read_boards(start);
        ASSERT_TRUE(boards);
        for (int c = 0; c < boards->size; c++) {
            for (int r = 0; r < boards->size; r++) {
                ASSERT_EQ(boards->play[c][r], dealt[static_cast<size_t>(level)].play[c][r])
                    << "level " << level << ", cell " << c << ", " << r;
                ASSERT_EQ(boards->target[c][r], dealt[static_cast<size_t>(level)].target[c][r])
                    << "level " << level << ", cell " << c << ", " << r;
            }
        }
        if (level == 1) {
            push_pointer(7, 5, 3);
            xdotool({"mousedown", "1", "sleep", "0.15", "mouseup", "1"});
        }
        if (level == kLevelsPlayed) {
            EXPECT_TRUE(shows_score(start, score));
        }
    }
    // The replay ends where the player pressed Esc.
    EXPECT_EQ(wait_for_exit(), 0) << game_stderr();
    EXPECT_EQ(game_stdout(), played_output);

    // Eight times faster, named in its title by the file's name alone, which
    // a title bar has room for, to the same end.
    write_file(scratch_->path("stdout.txt"), "");
    launch({"--replay", replay_file(), "--speed", "8"}, "", false);
    EXPECT_EQ(window_facts().title, "twinflip: replay of game.replay at 8 times speed");
    EXPECT_EQ(wait_for_exit(), 0) << game_stderr();
    EXPECT_EQ(game_stdout(), played_output);
    EXPECT_EQ(kept_games().size(), 1u) << "a replay shown was kept again";
}

// A game given a seed is dealt from it, as a replay with that seed deals
// its game, and writes it into its replay and its history as any seed,
// under the time it was played.
TEST_F(Replays, AGivenSeedDealsTheGameAndIsRecorded) {
    // A replay that starts the first level and then waits there, still.
    const std::string waiting = scratch_->path("waiting.replay");
    write_file(waiting, "twinflip-replay 1 1.0\nseed 1765812345\n0 at 74 74\n10 click\n400 quit\n");
    launch({"--replay", waiting}, "", false);
    const std::optional<Boards> dealt = read_boards(level_in_play(0));
    ASSERT_TRUE(dealt);
    game_.kill();

    launch({"--seed", "1765812345", "--record", replay_file()});
    const Boards boards = start_first_level();
    ASSERT_EQ(boards.size, dealt->size);
    for (int c = 0; c < boards.size; c++) {
        for (int r = 0; r < boards.size; r++) {
            ASSERT_EQ(boards.play[c][r], dealt->play[c][r]) << "cell " << c << ", " << r;
        }
    }
    press_escape();
    ASSERT_EQ(wait_for_exit(), 0) << game_stderr();
    const std::string recorded = read_file(replay_file());
    EXPECT_EQ(recorded.rfind("twinflip-replay 1 " TWINFLIP_VERSION "\nseed 1765812345\n", 0), 0u) << recorded;
    const std::vector<std::string> kept = kept_games();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_file(kept.front()), recorded);
    // Named by when it was played, not by the seed's second in 2025.
    EXPECT_NE(std::filesystem::path(kept.front()).filename().string().rfind("2025-12-15", 0), 0u);
}

// Asked to keep nothing, the game leaves nothing in the player's history.
TEST_F(Replays, WithNoHistoryNothingIsKept) {
    launch({"--no-history"});
    start_first_level();
    press_escape();
    ASSERT_EQ(wait_for_exit(), 0) << game_stderr();
    EXPECT_FALSE(std::filesystem::exists(scratch_->home() + "/.local/share/twinflip"));
}

}  // namespace
}  // namespace window
