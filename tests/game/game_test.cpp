// SPDX-License-Identifier: MIT
// Whole games, played from the title screen to the closing screen by a
// scripted player, and the verdict on a level as the player sees it.
#include "board/board.h"
#include "board/patterns.h"
#include "game/frame.h"
#include "game/level.h"
#include "render/frame_buffer.h"
#include "sound/sound.h"
#include "support/headless.h"
#include "support/player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum class Strategy { kSolveAll, kFailAll, kFailEveryThird };

struct GameCase {
    const char *name;
    Strategy strategy;
    unsigned int seed;
};
void PrintTo(const GameCase &c, std::ostream *out) { *out << c.name << ", seed " << c.seed; }

// What the player saw of one level.
struct LevelSeen {
    int shown;
    int budget;
    bool solved;
};

class WholeGame : public HeadlessGame, public ::testing::WithParamInterface<GameCase> {
protected:
    bool solves(int shown) const {
        switch (GetParam().strategy) {
            case Strategy::kSolveAll: return true;
            case Strategy::kFailAll: return false;
            case Strategy::kFailEveryThird: return shown % 3 != 0;
        }
        return true;
    }
};

TEST_P(WholeGame, RunsAllLevelsToTheClosingScreen) {
    const GameCase &game = GetParam();
    std::srand(game.seed);
    RecordProperty("seed", static_cast<int>(game.seed));
    load_samples();

    std::vector<LevelSeen> levels;
    int verdicts = 0;
    int32_t score_before = 0;
    int32_t lives_before = 0;
    int switched_at[2] = {-1, -1};
    bool closing_screen_shown = false;

    on_sound_call = [&](const std::string &call) {
        if (call == "load musica2.wav") switched_at[0] = nivel / 2;
        if (call == "load musica3.wav") switched_at[1] = nivel / 2;
    };
    on_pause = [&](unsigned int milliseconds) {
        if (milliseconds == 1500) {
            // The verdict is up: the labels still show the level as it was played.
            verdicts++;
            const LevelSeen &seen = levels.back();
            ASSERT_EQ(nivel / 2, seen.shown);
            EXPECT_TRUE(shows_text(screen, 10, 32 * NumCas + 20, "Moves left: 0"));
            EXPECT_TRUE(shows_text(screen, 10, 460, "Score: " + std::to_string(score_before), &kNavy, 1));
            EXPECT_TRUE(shows_text(screen, 11, 440, "Failed: " + std::to_string(lives_before)));
            if (seen.solved) {
                const int32_t points = 3 * nivel + timer + 1000;
                EXPECT_EQ(score, score_before + points);
                EXPECT_TRUE(shows_centred_text(screen, 230,
                                               "LEVEL " + std::to_string(seen.shown) + " FINISHED", &kBlack));
                EXPECT_TRUE(shows_centred_text(screen, 250, "you got " + std::to_string(points) + " points",
                                               &kBlack));
                EXPECT_EQ(sound_calls.back(), "play ok.wav once");
            } else {
                EXPECT_EQ(score, std::max(0, score_before - 100));
                EXPECT_EQ(lives, lives_before + 1);
                EXPECT_TRUE(shows_centred_text(screen, 230, "FAILED", &kBlack));
                EXPECT_TRUE(shows_centred_text(screen, 250, "you lost 100", &kBlack));
                EXPECT_EQ(sound_calls.back(), "play fail.wav once");
            }
            score_before = score;
            lives_before = lives;
        } else if (nivel > 300 && !closing_screen_shown) {
            closing_screen_shown = true;
            EXPECT_TRUE(shows_centred_text(screen, 40, "CONGRATULATIONS"));
            EXPECT_TRUE(shows_centred_text(screen, 70, std::to_string(score)));
            EXPECT_EQ(pixel_at(screen, 26, 26), kBlack);  // no boards any more
            hold_esc(true);
        }
    };

    // The game leaves on the frame of the last move, once Esc ends the
    // closing screen; every frame before that goes on.
    bool going_on = run_frames(5) && click_cell({0, 0});  // the title start
    while (going_on) {
        const int shown = nivel / 2;
        const bool solve = solves(shown);
        levels.push_back({shown, movleft, solve});
        const std::vector<Centre> moves = solve ? solving_moves(movleft) : failing_moves(movleft);
        if (static_cast<int>(moves.size()) != movleft) {
            ADD_FAILURE() << "level " << shown << " cannot be " << (solve ? "solved" : "failed") << " in "
                          << movleft << " moves";
            break;
        }
        for (const Centre &move : moves) {
            going_on = click_cell(move);
            if (!going_on) {
                EXPECT_TRUE(closing_screen_shown) << "the game left at level " << shown;
                EXPECT_EQ(&move, &moves.back()) << "the game left before the last move of level " << shown;
                break;
            }
        }
    }
    const std::string output = game_output;
    if (HasFailure()) {
        return;
    }

    EXPECT_TRUE(closing_screen_shown);
    ASSERT_EQ(levels.size(), 150u);
    EXPECT_EQ(verdicts, 150);
    int total_budget = 0;
    for (int shown = 0; shown < 150; shown++) {
        EXPECT_EQ(levels[shown].shown, shown);
        EXPECT_EQ(levels[shown].budget, puzzle::move_budget(shown)) << "level " << shown;
        total_budget += levels[shown].budget;
    }
    EXPECT_EQ(total_budget, 360);
    EXPECT_EQ(std::count(sound_calls.begin(), sound_calls.end(), "play change.wav once"), 360);

    // One pattern number per level, and one more for the set-up that ends the game.
    EXPECT_TRUE(puzzle::well_formed_pattern_numbers(output, 151)) << output;

    EXPECT_GE(score, 0);
    EXPECT_LE(score, 286140);
    if (GetParam().strategy == Strategy::kFailAll) {
        EXPECT_EQ(score, 0);
        EXPECT_EQ(lives, 150);
    }

    EXPECT_EQ(switched_at[0], 50);
    EXPECT_EQ(switched_at[1], 100);
    std::vector<std::string> music;
    std::copy_if(sound_calls.begin(), sound_calls.end(), std::back_inserter(music),
                 [](const std::string &call) { return call.find("musica") != std::string::npos; });
    EXPECT_EQ(music,
              (std::vector<std::string>{"load musica.wav", "play musica.wav loop", "stop musica.wav",
                                        "load musica2.wav", "play musica2.wav loop", "stop musica2.wav",
                                        "load musica3.wav", "play musica3.wav loop"}));
}

INSTANTIATE_TEST_SUITE_P(Players, WholeGame,
                         ::testing::Values(GameCase{"solving_every_level", Strategy::kSolveAll, 7},
                                           GameCase{"failing_every_level", Strategy::kFailAll, 8},
                                           GameCase{"failing_every_third_level", Strategy::kFailEveryThird,
                                                    9}),
                         [](const auto &case_info) { return std::string(case_info.param.name); });

class Levels : public HeadlessGame {
protected:
    void TearDown() override {
        // The messages of a failure were printed into the capture, among the
        // pattern numbers; shown on standard error, they are not lost.
        const std::string output = game_output;
        if (HasFailure()) {
            std::fputs(output.c_str(), stderr);
        }
        HeadlessGame::TearDown();
    }
};

// Whatever the draws, every level is set up to be solved in exactly the moves
// it grants: the fixed patterns of levels 0 to 99 and the random ones after.
TEST_F(Levels, EveryLevelIsSolvableInExactlyItsBudget) {
    for (int shown = 0; shown < 150; shown++) {
        for (unsigned int seed : {1u, 2u}) {
            SCOPED_TRACE("level " + std::to_string(shown) + ", seed " + std::to_string(seed));
            reset_game();
            nivel = 2 * shown - 1;  // the counter of the level before
            std::srand(seed + 10 * static_cast<unsigned int>(shown));
            new_level();
            ASSERT_EQ(nivel / 2, shown);
            ASSERT_EQ(movleft, puzzle::move_budget(shown));

            const std::vector<Centre> moves = solving_moves(movleft);
            ASSERT_EQ(static_cast<int>(moves.size()), movleft);
            for (const Centre &move : moves) {
                vuelta(move.column, move.row);
            }
            EXPECT_EQ(check(), 1);
        }
    }
}

TEST_F(Levels, SetUpResetsTheMeterAndDoesNotFlash) {
    timer = 12;
    std::srand(4);
    new_level();
    EXPECT_EQ(timer, kFullMeter);
    EXPECT_EQ(nivel, 1);
    EXPECT_EQ(NumCas, 6);
    EXPECT_EQ(ongame, 0);
    EXPECT_EQ(paused_ms, 0u);
}

struct BudgetCase {
    int32_t nivel;
    int32_t budget;
};
void PrintTo(const BudgetCase &c, std::ostream *out) {
    *out << "counter " << c.nivel << ", " << c.budget << " moves";
}

class Budget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(Budget, GrowsOnTheLastTwoLevelsOfFiveAndEveryFiftyLevels) {
    EXPECT_EQ(move_budget(GetParam().nivel), GetParam().budget);
}

INSTANTIATE_TEST_SUITE_P(Counters, Budget,
                         ::testing::Values(BudgetCase{1, 1}, BudgetCase{5, 1}, BudgetCase{7, 2},
                                           BudgetCase{9, 2}, BudgetCase{11, 1}, BudgetCase{99, 2},
                                           BudgetCase{101, 2}, BudgetCase{107, 3}, BudgetCase{199, 3},
                                           BudgetCase{201, 3}, BudgetCase{297, 4}, BudgetCase{299, 4},
                                           BudgetCase{301, 4}));

// A level ended with the given boards and state, as the frame loop ends it.
class Verdict : public Levels {
protected:
    void judge(bool boards_match) {
        NumCas = 5;
        if (!boards_match) {
            juego[4][4] = 1;
        }
        show_verdict();
    }
};

TEST_F(Verdict, AFinishedLevelEarnsItsPointsWithTheMeterAsItStands) {
    nivel = 299;
    timer = 0;  // the meter ran out: the fixed points only
    score = 50;
    judge(true);
    EXPECT_EQ(score, 50 + 3 * 299 + 1000);
    EXPECT_TRUE(shows_centred_text(screen, 230, "LEVEL 149 FINISHED", &kBlack));
    EXPECT_TRUE(shows_centred_text(screen, 250, "you got 1897 points", &kBlack));
    EXPECT_EQ(paused_ms, 1500u);
}

TEST_F(Verdict, AFailedLevelCostsAHundredButNeverTakesTheScoreBelowZero) {
    struct {
        int32_t before, after;
    } cases[] = {{0, 0}, {40, 0}, {100, 0}, {101, 1}, {5000, 4900}};
    for (const auto &c : cases) {
        score = c.before;
        lives = 2;
        judge(false);
        EXPECT_EQ(score, c.after) << "from " << c.before;
        EXPECT_EQ(lives, 3);
        EXPECT_TRUE(shows_centred_text(screen, 230, "FAILED", &kBlack));
        EXPECT_TRUE(shows_centred_text(screen, 250, "you lost 100", &kBlack));
        // The labels still show the score from before the penalty.
        EXPECT_TRUE(shows_text(screen, 10, 460, "Score: " + std::to_string(c.before), &kNavy, 1));
    }
}

// The boards are compared only once the moves are used up: a level whose
// boards match with a move still left goes on, and the last move is judged.
TEST_F(Verdict, AMatchBeforeTheLastMoveDoesNotEndTheLevel) {
    int verdicts = 0;  // each shown for a second and a half
    on_pause = [&](unsigned int milliseconds) { verdicts += milliseconds == 1500; };
    std::srand(5);
    ASSERT_TRUE(run_frames(5));
    ASSERT_TRUE(click_cell({0, 0}));  // the title start: level 0, scrambled by one move
    const int32_t started_at = nivel;
    movleft = 2;
    const std::vector<Centre> solving = solving_moves(1);
    ASSERT_EQ(solving.size(), 1u);

    ASSERT_TRUE(click_cell(solving[0]));
    ASSERT_EQ(check(), 1) << "the first click should have matched the boards";
    EXPECT_EQ(nivel, started_at);
    EXPECT_EQ(movleft, 1);
    EXPECT_TRUE(shows_text(screen, 10, 212, "Moves left: 1"));  // under the 6 by 6 board of level 0
    EXPECT_EQ(verdicts, 0);
    EXPECT_EQ(score, 0);

    // Any click flips a block, so the second undoes the match: judged, and failed.
    ASSERT_TRUE(click_cell(solving[0]));
    EXPECT_EQ(verdicts, 1);
    EXPECT_EQ(nivel, started_at + 2);
    EXPECT_EQ(lives, 1);
    EXPECT_EQ(score, 0);
}

}  // namespace
