// SPDX-License-Identifier: MIT
// Play faster than a person: the least time a person needs for a level's
// moves, at its edge a look either way; whole games that programs make at
// every pace that beats it, each signed, and games at a person's pace, none
// signed; the score each reaches at a person's quickest.
#include "report/pace.h"
#include "replay/replay.h"
#include "replay/replay_check.h"
#include "report/signs.h"
#include "support/headless.h"
#include "support/program.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string kReplays = TWINFLIP_TEST_SOURCE_DIR "/replays/";

// One level as a check finds it: a board of `size`, its moves at these
// looks from its showing (at look 10) on these cells, solved.
ReplayCheck one_level(int32_t size, const std::vector<uint32_t> &looks, const std::vector<int32_t> &columns) {
    ReplayCheck check;
    PlayedLevel level;
    level.size = size;
    level.budget = static_cast<int32_t>(looks.size());
    level.judged = level.solved = true;
    level.shown_at = 10;
    level.meter = 460 - static_cast<int32_t>(looks.back());
    level.points = 1003 + level.meter;
    check.clicks.push_back({10, true, 0, 0});
    for (size_t i = 0; i < looks.size(); i++) {
        level.moves_at.push_back(10 + looks[i]);
        check.clicks.push_back({10 + looks[i], false, columns[i], 1});
    }
    check.levels.push_back(level);
    check.score = level.points;
    check.levels_played = 1;
    return check;
}

// The least time for each kind of level: a first move at the look that
// gives it that long is a person's, a look sooner is not; a later move on a
// new block needs that block chosen too, one on the block pressed before
// only the hand; and the score a level keeps at that pace.
TEST(PersonPace, HoldsEachMoveToTheLeastTimeForItsKindOfLevel) {
    const struct {
        const char *name;
        int32_t size;
        std::vector<uint32_t> looks;  // from the level showing to each move
        std::vector<int32_t> columns;
        bool first_too_soon, later_too_soon;
        int32_t person_pace_meter;
    } cases[] = {
        // 350 ms on 4 by 4: the seventh look comes 350 ms after the board.
        {"small_first_at_the_floor", 4, {7}, {1}, false, false, 453},
        {"small_first_a_look_sooner", 4, {6}, {1}, true, false, 453},
        // 450 ms on 8 by 8.
        {"large_first_at_the_floor", 8, {9}, {1}, false, false, 451},
        {"large_first_a_look_sooner", 8, {8}, {1}, true, false, 451},
        // A second block needs 150 + 2 * 200 + 100 = 650 ms: 10 looks and a flash.
        {"second_block_at_the_floor", 4, {7, 10}, {1, 2}, false, false, 450},
        {"second_block_a_look_sooner", 4, {7, 9}, {1, 2}, false, true, 450},
        // The same block again needs only the hand, which the flash outlasts.
        {"same_block_at_the_next_look", 4, {7, 8}, {1, 1}, false, false, 452},
        // Quick at once: counted by the first move alone.
        {"every_move_at_the_next_look", 6, {1, 2, 3}, {1, 2, 3}, true, false, 460 - 17},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ReplayCheck check = one_level(c.size, c.looks, c.columns);
        const PersonPace pace = person_pace(check);
        EXPECT_EQ(pace.solved, 1);
        EXPECT_EQ(pace.first_moves_too_soon, c.first_too_soon ? 1 : 0);
        EXPECT_EQ(pace.later_moves_too_soon, c.later_too_soon ? 1 : 0);
        EXPECT_TRUE(pace.has_score);
        EXPECT_EQ(pace.score, check.score - check.levels[0].meter + c.person_pace_meter);
    }
}

// A failed level is no sign of anything: presses made before looking, or at
// random, are a person's too.
TEST(PersonPace, CountsOnlyTheLevelsSolved) {
    ReplayCheck check = one_level(4, {1}, {1});
    check.levels[0].solved = false;
    check.levels[0].points = 0;
    check.score = 0;
    const PersonPace pace = person_pace(check);
    EXPECT_EQ(pace.solved, 0);
    EXPECT_EQ(pace.first_moves_too_soon, 0);
    EXPECT_EQ(pace.score, 0);
}

// The organisers' guide states the least times; they are the ones held.
TEST(PersonPace, LeastTimesAreTheGuides) {
    const std::string guide = file_text(TWINFLIP_TEST_SOURCE_DIR "/../doc/organisers.md");
    const std::regex row(R"(\| (\d) by \d \| (\d+) ms \| (\d+) ms \| (\d+) ms \| (\d+) ms \|)");
    int rows = 0;
    for (auto match = std::sregex_iterator(guide.begin(), guide.end(), row); match != std::sregex_iterator();
         ++match) {
        const int32_t size = std::stoi((*match)[1]);
        SCOPED_TRACE(size);
        for (int moves = 1; moves <= 4; moves++) {
            EXPECT_EQ(std::to_string(person_least_ms(size, moves, moves)), (*match)[1 + moves].str());
        }
        rows++;
    }
    EXPECT_EQ(rows, 5) << "the guide's table of least times, one row a board size";
}

// Whole games: the moves of a kept game that solved every level (so the same
// levels, solved again), retimed and pointed as a player of each kind would.

Replay kept(const std::string &file) {
    Replay replay;
    std::string problem;
    EXPECT_EQ(read_replay_file((kReplays + file).c_str(), replay, problem), ReplayFile::kRead) << problem;
    return replay;
}

ReplayCheck checked(const Replay &replay) {
    ReplayCheck check;
    EXPECT_TRUE(check_replay(replay, check));
    return check;
}

struct Place {
    double x, y;
};

// The looks from a level showing to each of its moves, for a player of one
// kind: given the level, how far the pointer travels to each press (in the
// picture's pixels) and a random generator.
using Pace = std::vector<uint32_t> (*)(const PlayedLevel &, const std::vector<double> &, std::mt19937 &);

// How the pointer reaches each press.
enum class Pointing {
    kJump,           // placed once, on the cell's middle pixel
    kTwoStops,       // placed half-way a look before, then off the middle
    kHandOffMiddle,  // through the looks before it, then off the middle
};

struct Player {
    const char *name;
    Pace pace;
    Pointing pointing;
    bool person;       // played at a person's pace: no sign shows
    bool score_above;  // its score is above what its moves reach at a person's pace
    bool other_signs;  // signs that came before the least times show too
};
void PrintTo(const Player &player, std::ostream *out) { *out << player.name; }

// A press taken at a look: the look whose check comes at or after `ms` from
// the level showing, after `after` looks, with `moves` of the level's moves
// (each flashing) before it.
uint32_t look_taking(double ms, size_t moves, uint32_t after) {
    uint32_t look = after + 1;
    while (look * 50.0 + static_cast<double>(moves) * 150 < ms) {
        look++;
    }
    return look;
}

// A person, modelled from what is measured of people, in milliseconds
// (typical figures, or the quickest ones for `quick`): seeing the board and
// starting to answer (a simple reaction: 220 ms, 180 at the quickest);
// looking over the board for the blocks, longer for a larger board and more
// moves (30 ms, 12 at the quickest, a block of the board for each move of
// the level); the hand to the block by Fitts's law (100 + 150 * log2(D / 32 +
// 1) ms for a distance D to a 32-pixel block; 50 + 100 * log2 at the
// quickest); after a move, the press let go and the next block found (150 ms
// and 10 a block of the board; 100 and 4 at the quickest); and, but for the
// quickest, the slow moments every person has, at random (an exponential
// wait of mean 250 ms before a level's first move, 150 before the others).
std::vector<uint32_t> person_looks(const PlayedLevel &level, const std::vector<double> &distances,
                                   std::mt19937 &random, bool quick) {
    const double blocks = level.size * level.size;
    std::exponential_distribution<double> slow_first(1 / 250.0), slow_next(1 / 150.0);
    std::vector<uint32_t> looks;
    double ms = 0;
    for (size_t move = 0; move < distances.size(); move++) {
        const double bits = std::log2(distances[move] / 32 + 1);
        const double reach = quick ? 50 + 100 * bits : 100 + 150 * bits;
        if (move == 0) {
            ms = (quick ? 180 + 12 * blocks * level.budget
                        : 220 + 30 * blocks * level.budget + slow_first(random)) +
                 reach;
        } else {
            ms += (quick ? 100 + 4 * blocks : 150 + 10 * blocks + slow_next(random)) + reach;
        }
        looks.push_back(look_taking(ms, move, looks.empty() ? 0 : looks.back()));
    }
    return looks;
}

// Programs: each move a number of looks after the one before (after the
// level showing, for the first).
std::vector<uint32_t> program_looks(const PlayedLevel &level, uint32_t first, uint32_t between) {
    std::vector<uint32_t> looks{first};
    while (looks.size() < level.moves_at.size()) {
        looks.push_back(looks.back() + between);
    }
    return looks;
}

const Player kPlayers[] = {
    {"the_fastest_program",
     [](const PlayedLevel &level, const std::vector<double> &, std::mt19937 &) {
         return program_looks(level, 1, 1);
     },
     Pointing::kJump, false, true, true},
    {"a_program_with_fixed_pauses",
     [](const PlayedLevel &level, const std::vector<double> &, std::mt19937 &) {
         return program_looks(level, 6, 6);
     },
     // Slower than a person's quickest between moves, it loses there what
     // it gains on the first.
     Pointing::kJump, false, false, true},
    {"a_program_with_jittered_pauses",
     [](const PlayedLevel &level, const std::vector<double> &, std::mt19937 &random) {
         std::vector<uint32_t> looks{std::uniform_int_distribution<uint32_t>(2, 6)(random)};
         while (looks.size() < level.moves_at.size()) {
             looks.push_back(looks.back() + std::uniform_int_distribution<uint32_t>(1, 4)(random));
         }
         return looks;
     },
     Pointing::kJump, false, true, true},
    // Longer for more moves and larger boards, as a person; but quicker.
    {"a_program_whose_pauses_grow_with_difficulty",
     [](const PlayedLevel &level, const std::vector<double> &, std::mt19937 &) {
         const uint32_t budget = static_cast<uint32_t>(level.budget);
         return program_looks(level, budget + static_cast<uint32_t>(level.size) - 4, budget);
     },
     Pointing::kTwoStops, false, true, true},
    // Just past every sign that came before the least times: no quick first
    // moves (5 looks, 8 on large boards), no moves at the very next look,
    // no press on the middle pixel, no jumping pointer, thinking that grows.
    {"a_program_tuned_past_the_other_signs",
     [](const PlayedLevel &level, const std::vector<double> &, std::mt19937 &) {
         return program_looks(level, level.size >= 6 ? 8 : 5, 2);
     },
     Pointing::kTwoStops, false, true, false},
    {"a_person",
     [](const PlayedLevel &level, const std::vector<double> &distances, std::mt19937 &random) {
         return person_looks(level, distances, random, false);
     },
     Pointing::kHandOffMiddle, true, false, false},
    {"a_person_at_the_quickest",
     [](const PlayedLevel &level, const std::vector<double> &distances, std::mt19937 &random) {
         return person_looks(level, distances, random, true);
     },
     Pointing::kHandOffMiddle, true, false, false},
};

// Where a press on the cell lands: its middle pixel, or off it by a few
// pixels that differ from press to press, inside the cell.
Place press_place(const TakenClick &cell, bool off_middle, int press) {
    const double middle_x = 10 + 32 * cell.column + 16, middle_y = 10 + 32 * cell.row + 16;
    if (!off_middle) {
        return {middle_x, middle_y};
    }
    return {middle_x + 3 + press % 7, middle_y - 2 - press % 5};
}

// The source's game, every level's moves on the same cells, at the
// player's pace and pointing: the title's click at look 5, then each level.
Replay retimed(const Replay &source, const Player &player, std::mt19937 &random) {
    const ReplayCheck played = checked(source);
    EXPECT_TRUE(played.finished);
    Replay replay;
    replay.game_version = "1.1";
    replay.seed = source.seed;
    Place at{320, 240};
    replay.events.push_back({ReplayEvent::kPointer, 0, 320, 240});
    replay.events.push_back({ReplayEvent::kClick, 5, 0, 0});
    const auto place_pointer = [&](uint32_t look, Place place) {
        const int32_t x = static_cast<int32_t>(std::lround(place.x)),
                      y = static_cast<int32_t>(std::lround(place.y));
        if (x != static_cast<int32_t>(std::lround(at.x)) || y != static_cast<int32_t>(std::lround(at.y))) {
            replay.events.push_back({ReplayEvent::kPointer, look, x, y});
        }
        at = place;
    };
    uint32_t shown = 5;
    int press = 0;
    size_t next_click = 1;  // past the title's
    for (const PlayedLevel &level : played.levels) {
        std::vector<Place> places;
        std::vector<double> distances;
        Place from = at;
        for (size_t move = 0; move < level.moves_at.size(); move++) {
            places.push_back(
                press_place(played.clicks[next_click++], player.pointing != Pointing::kJump, press++));
            distances.push_back(std::hypot(places.back().x - from.x, places.back().y - from.y));
            from = places.back();
        }
        const std::vector<uint32_t> looks = player.pace(level, distances, random);
        uint32_t last = shown;
        for (size_t move = 0; move < looks.size(); move++) {
            const uint32_t look = shown + looks[move];
            const Place start = at, end = places[move];
            // The pointer's stops on the way, in the looks before the press.
            const uint32_t stops = player.pointing == Pointing::kTwoStops        ? 1
                                   : player.pointing == Pointing::kHandOffMiddle ? 4
                                                                                 : 0;
            const uint32_t first_stop = std::max(last + 1, look > stops ? look - stops : 0);
            for (uint32_t stop = first_stop; stop < look; stop++) {
                const double part = static_cast<double>(stop - first_stop + 1) / (look - first_stop + 1);
                place_pointer(stop, {start.x + (end.x - start.x) * part, start.y + (end.y - start.y) * part});
            }
            place_pointer(look, end);
            replay.events.push_back({ReplayEvent::kClick, look, 0, 0});
            last = look;
        }
        shown = last;
    }
    replay.events.push_back({ReplayEvent::kQuit, shown + 10, 0, 0});
    return replay;
}

class FasterThanAPerson : public HeadlessGame, public ::testing::WithParamInterface<Player> {
protected:
    static bool shows(const WarningSigns &signs, const std::string &words) {
        return std::any_of(signs.shown.begin(), signs.shown.end(),
                           [&](const std::string &sign) { return sign.find(words) != std::string::npos; });
    }
};

// Every program's game that beats the least times is signed, its score as
// above what its moves reach at a person's pace; no game at a person's pace
// shows a sign of any kind.
TEST_P(FasterThanAPerson, SignsEveryProgramThatBeatsTheLeastTimesAndNoPerson) {
    const Player &player = GetParam();
    CompetitionDates dates;
    ASSERT_TRUE(read_utc_date("2030-01-01", false, dates.now));
    for (const char *file : {"solved.replay", "presses_in_flashes_and_verdicts.replay"}) {
        const char *given = std::getenv("TWINFLIP_RANDOM_SEED");
        const unsigned int seed =
            given != nullptr ? static_cast<unsigned int>(std::stoul(given)) : std::random_device{}();
        SCOPED_TRACE(std::string(file) + ", random seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const Replay replay = retimed(kept(file), player, random);
        const ReplayCheck check = checked(replay);
        ASSERT_TRUE(check.finished && check.kept_pace) << check.parting_look;
        ASSERT_EQ(check.failures, 0);
        const WarningSigns signs = warning_signs(replay, check, dates);
        RecordProperty(std::string(file) + " score", check.score);
        RecordProperty(std::string(file) + " person_pace_score", signs.pace.score);
        RecordProperty(std::string(file) + " too_soon",
                       signs.pace.first_moves_too_soon + signs.pace.later_moves_too_soon);
        EXPECT_EQ(signs.pace.solved, 150);
        const int too_soon = signs.pace.first_moves_too_soon + signs.pace.later_moves_too_soon;
        EXPECT_EQ(too_soon == 0, player.person) << too_soon;
        EXPECT_EQ(shows(signs, "solved levels had a move sooner than a person can"), !player.person);
        EXPECT_EQ(shows(signs, "what this game's moves reach when none comes sooner than a person"),
                  player.score_above)
            << check.score << " " << signs.pace.score;
        if (player.person || !player.other_signs) {
            EXPECT_EQ(signs.shown.size(), player.person ? 0u : 2u) << ::testing::PrintToString(signs.shown);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Players, FasterThanAPerson, ::testing::ValuesIn(kPlayers),
                         [](const auto &instance) { return std::string(instance.param.name); });

}  // namespace
