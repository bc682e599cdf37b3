// SPDX-License-Identifier: MIT
// A competition's entries: the fingerprint that finds one game in files
// edited where nothing that decides it changes; the warning signs on games
// made by hand to show each and on one that must show none; and one report
// of twenty entries, every row's verdict, the copies grouped, the ranking,
// the exit status, the same bytes on a second run.
#include "game/competition_code.h"
#include "replay/replay.h"
#include "replay/replay_check.h"
#include "report/claim.h"
#include "report/signs.h"
#include "support/headless.h"
#include "support/program.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kReplays = TWINFLIP_TEST_SOURCE_DIR "/replays/";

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

std::string text_of(const Replay &replay) {
    std::string text =
        "twinflip-replay 1 " + replay.game_version + "\nseed " + std::to_string(replay.seed) + "\n";
    for (const ReplayEvent &event : replay.events) {
        text += replay_line(event);
    }
    return text;
}

// The index of the event of the nth move's click (the title's start is not one).
size_t move_click(const Replay &replay, int move) {
    int clicks = -1;
    for (size_t i = 0; i < replay.events.size(); i++) {
        if (replay.events[i].kind == ReplayEvent::kClick && clicks++ == move) {
            return i;
        }
    }
    ADD_FAILURE() << "no move " << move;
    return 0;
}

// Edits of a whole game: the first group leave it the same game, the second
// make another.
struct Edit {
    const char *name;
    void (*apply)(Replay &);
};
void PrintTo(const Edit &edit, std::ostream *out) { *out << edit.name; }

const Edit kSameGame[] = {
    {"the_header_version_changed", [](Replay &r) { r.game_version = "1.1"; }},
    {"the_quit_moved_later", [](Replay &r) { r.events.back().look += 5000; }},
    {"the_quit_removed", [](Replay &r) { r.events.pop_back(); }},
    {"the_pointer_moved_after_the_closing_screen",
     [](Replay &r) {
         const uint32_t quit = r.events.back().look;
         r.events.back().look += 20;
         r.events.insert(r.events.end() - 1, {ReplayEvent::kPointer, quit + 3, 601, 401});
     }},
    {"the_pointer_moved_within_a_moves_cell",
     [](Replay &r) {
         ReplayEvent &place = r.events[move_click(r, 40) - 1];
         ASSERT_EQ(place.kind, ReplayEvent::kPointer);
         place.x += 5;
         place.y -= 4;
     }},
};

const Edit kAnotherGame[] = {
    {"a_click_a_look_later", [](Replay &r) { r.events[move_click(r, 40)].look += 1; }},
    {"the_seed_changed", [](Replay &r) { r.seed += 1; }},
    {"the_pointer_moved_to_another_cell",
     [](Replay &r) {
         ReplayEvent &place = r.events[move_click(r, 40) - 1];
         place.x = place.x >= 42 ? place.x - 32 : place.x + 32;
     }},
};

class Fingerprint : public HeadlessGame, public ::testing::WithParamInterface<Edit> {};

TEST_P(Fingerprint, OfTheSameGameIsTheSame) {
    const Replay solved = kept("solved.replay");
    Replay edited = solved;
    GetParam().apply(edited);
    const ReplayCheck original = checked(solved);
    const ReplayCheck copy = checked(edited);
    EXPECT_EQ(copy.fingerprint, original.fingerprint);
    EXPECT_EQ(copy.code, original.code);
    EXPECT_EQ(original.fingerprint.size(), 16u);
}

INSTANTIATE_TEST_SUITE_P(Edits, Fingerprint, ::testing::ValuesIn(kSameGame),
                         [](const auto &instance) { return std::string(instance.param.name); });

class OtherFingerprint : public HeadlessGame, public ::testing::WithParamInterface<Edit> {};

TEST_P(OtherFingerprint, OfAnotherGameDiffers) {
    const Replay solved = kept("solved.replay");
    Replay edited = solved;
    GetParam().apply(edited);
    const ReplayCheck copy = checked(edited);
    EXPECT_TRUE(copy.kept_pace);
    EXPECT_NE(copy.fingerprint, checked(solved).fingerprint);
}

INSTANTIATE_TEST_SUITE_P(Edits, OtherFingerprint, ::testing::ValuesIn(kAnotherGame),
                         [](const auto &instance) { return std::string(instance.param.name); });

// A game made by hand: the title's click at look 5, then `moves` moves, the
// first of each level `first_move` looks after the level shows and the rest
// `between` looks apart, the pointer placed at each press either straight on
// the cell's middle pixel (a jump) or through three places on the way to a
// point off the middle (a hand).
Replay made_game(uint32_t seed, int moves, uint32_t first_move, uint32_t between, bool hand) {
    Replay replay;
    replay.game_version = "1.1";
    replay.seed = seed;
    replay.events.push_back({ReplayEvent::kPointer, 0, 320, 240});
    replay.events.push_back({ReplayEvent::kClick, 5, 0, 0});
    // A level's budget is what tells where one ends; the game itself says it.
    uint32_t look = 5;
    int32_t last_x = 320;
    for (int move = 0; move < moves; move++) {
        Replay so_far = replay;
        ReplayCheck check;
        check_replay(so_far, check);
        const bool level_start = check.levels.back().moves_at.empty();
        look += level_start ? first_move : between;
        const int32_t column = move % 4, row = move / 4 % 4;
        int32_t x = 10 + 32 * column + 16, y = 10 + 32 * row + 16;
        if (hand) {
            for (int step = 3; step > 0; step--) {
                replay.events.push_back({ReplayEvent::kPointer, look - static_cast<uint32_t>(step),
                                         x + 7 * step + 3, y - 5 * step - 3});
            }
            x += 3;
            y -= 2;
        }
        if (x == last_x) {
            x++;  // the file writes the pointer only where it moved
        }
        replay.events.push_back({ReplayEvent::kPointer, look, x, y});
        replay.events.push_back({ReplayEvent::kClick, look, 0, 0});
        last_x = x;
    }
    return replay;
}

class Signs : public HeadlessGame {
protected:
    static WarningSigns signs_of(const Replay &replay, const CompetitionDates &dates) {
        return warning_signs(replay, checked(replay), dates);
    }
    static bool shows(const WarningSigns &signs, const std::string &words) {
        for (const std::string &sign : signs.shown) {
            if (sign.find(words) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    CompetitionDates december() {
        CompetitionDates dates;
        EXPECT_TRUE(read_utc_date("2026-12-01", false, dates.from));
        EXPECT_TRUE(read_utc_date("2026-12-31", true, dates.until));
        EXPECT_TRUE(read_utc_date("2026-12-16T15:00:00Z", true, dates.now));
        dates.has_from = dates.has_until = true;
        return dates;
    }
};

TEST_F(Signs, OfAProgramShowEach) {
    // Moves on consecutive looks, the pointer only jumping, a seed in 2096.
    const Replay bot = made_game(4000000000u, 60, 1, 1, false);
    const WarningSigns signs = signs_of(bot, december());
    EXPECT_EQ(signs.first_move_least, 1u);
    EXPECT_EQ(signs.first_move_median, 1u);
    EXPECT_EQ(signs.between_least, 1u);
    EXPECT_EQ(signs.between_median, 1u);
    EXPECT_EQ(signs.presses, 60);
    EXPECT_EQ(signs.centred, 60);
    EXPECT_EQ(signs.jumped, 60);
    EXPECT_EQ(signs.traveled, 0);
    EXPECT_TRUE(shows(signs, "first move within 1 looks (50 ms)"));
    EXPECT_TRUE(shows(signs, "came at the very next look"));
    EXPECT_TRUE(shows(signs, "60 of 60 presses fell exactly on the middle pixel"));
    EXPECT_TRUE(shows(signs, "the pointer jumped straight to the cell for 60 of 60 presses"));
    EXPECT_TRUE(shows(signs, "(2096-10-02 07:06:40 UTC) after the competition's last day"));
    EXPECT_TRUE(shows(signs, "after this report was made (2026-12-16 15:00:00 UTC): a start in the future"));
    EXPECT_EQ(signs.shown.size(), 6u);
}

TEST_F(Signs, OfAHandShowNone) {
    std::time_t seed = 0;
    ASSERT_TRUE(read_utc_date("2026-12-10T18:30:00Z", false, seed));
    const Replay hand = made_game(static_cast<uint32_t>(seed), 60, 14, 9, true);
    const WarningSigns signs = signs_of(hand, december());
    EXPECT_EQ(signs.first_move_median, 14u);
    EXPECT_EQ(signs.between_median, 9u);
    EXPECT_EQ(signs.centred, 0);
    EXPECT_EQ(signs.jumped, 0);
    EXPECT_EQ(signs.traveled, 60);
    EXPECT_EQ(signs.shown, std::vector<std::string>{});
}

TEST_F(Signs, TellASeedBeforeTheCompetition) {
    std::time_t seed = 0;
    ASSERT_TRUE(read_utc_date("2026-11-30T23:59:59Z", false, seed));
    const WarningSigns signs = signs_of(made_game(static_cast<uint32_t>(seed), 12, 14, 9, true), december());
    EXPECT_EQ(signs.shown,
              std::vector<std::string>{
                  "the game began (2026-11-30 23:59:59 UTC) before the competition's first day"});
}

// The levels of a whole game (the kept solved.replay's boards and budgets),
// retimed as a player of each kind would take them: `looks_a_move` gives the
// looks before each move of a level of that size and budget.
ReplayCheck retimed(const ReplayCheck &played, uint32_t (*looks_a_move)(const PlayedLevel &, int)) {
    ReplayCheck check = played;
    uint32_t look = 5;
    for (PlayedLevel &level : check.levels) {
        level.shown_at = look;
        for (size_t move = 0; move < level.moves_at.size(); move++) {
            look += looks_a_move(level, static_cast<int>(move));
            level.moves_at[move] = look;
        }
        look += 30;  // the verdict
    }
    return check;
}

struct Thinker {
    const char *name;
    uint32_t (*looks_a_move)(const PlayedLevel &, int);
    bool sign;  // the thinking sign shows
};
void PrintTo(const Thinker &thinker, std::ostream *out) { *out << thinker.name; }

const Thinker kThinkers[] = {
    {"the_fastest_program", [](const PlayedLevel &, int) -> uint32_t { return 1; }, true},
    {"a_program_with_fixed_pauses", [](const PlayedLevel &, int) -> uint32_t { return 12; }, true},
    {"a_program_with_pauses_at_random",
     [](const PlayedLevel &, int) -> uint32_t { return 8 + static_cast<uint32_t>(std::rand() % 30); }, true},
    // A person looks longer at a larger board that needs more moves, and
    // longest before the first; some moves come quicker than others.
    {"a_hand",
     [](const PlayedLevel &level, int move) -> uint32_t {
         const uint32_t difficulty = static_cast<uint32_t>(level.budget * level.size);
         return (move == 0 ? 10 + 2 * difficulty : 4 + difficulty / 2) +
                static_cast<uint32_t>(std::rand() % 8);
     },
     false},
};

class Thinking : public Signs, public ::testing::WithParamInterface<Thinker> {};

// The sign compares moves on hard levels with moves on easy ones: left to
// the times alone, without the levels' moves and boards, it cannot tell a
// program's random pauses from a person's.
TEST_P(Thinking, GrowsWithDifficultyForAHandAlone) {
    std::srand(7);
    const Replay replay = kept("solved.replay");
    const WarningSigns signs =
        warning_signs(replay, retimed(checked(replay), GetParam().looks_a_move), december());
    RecordProperty("thinking_growth", signs.thinking_growth);
    EXPECT_GT(signs.thinking_growth, 0);
    EXPECT_EQ(shows(signs, "the thinking did not grow with the level's difficulty"), GetParam().sign)
        << signs.thinking_growth;
    EXPECT_EQ(signs.thinking_growth >= kLeastThinkingGrowth, !GetParam().sign);
}

INSTANTIATE_TEST_SUITE_P(Players, Thinking, ::testing::ValuesIn(kThinkers),
                         [](const auto &instance) { return std::string(instance.param.name); });

// The kept replays were played by scripts, and the sign says so of each
// whole one; the short game left with Esc has too few levels to tell.
TEST_F(Signs, OfThinkingShowOnTheKeptScriptedGames) {
    for (const char *file :
         {"solved.replay", "failures_and_idle.replay", "presses_in_flashes_and_verdicts.replay"}) {
        const Replay replay = kept(file);
        const WarningSigns signs = signs_of(replay, december());
        EXPECT_TRUE(shows(signs, "the thinking did not grow")) << file << " " << signs.thinking_growth;
    }
    EXPECT_EQ(signs_of(kept("left_with_esc.replay"), december()).thinking_growth, 0);
}

TEST(UtcDate, ReadsDaysAndMomentsAndNothingElse) {
    const struct {
        const char *text;
        bool end_of_day;
        bool read;
        std::time_t when;
    } cases[] = {
        {"2026-12-16", false, true, 1797379200},
        {"2026-12-16", true, true, 1797465599},
        {"2026-12-16T15:00:00Z", true, true, 1797433200},
        {"2024-02-29", false, true, 1709164800},
        {"2026-02-29", false, false, 0},
        {"2026-13-01", false, false, 0},
        {"2026-12-16T24:00:00Z", false, false, 0},
        {"2026-12-16 15:00:00", false, false, 0},
        {"26-12-16", false, false, 0},
        {"2026-1a-16", false, false, 0},
        {"", false, false, 0},
    };
    for (const auto &c : cases) {
        std::time_t when = 0;
        EXPECT_EQ(read_utc_date(c.text, c.end_of_day, when), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(when, c.when) << c.text;
        }
    }
}

// Twenty entries as a competition might receive them, in a folder of their own.
class Competition : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        char pattern[] = "/tmp/twinflip-entries-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        HeadlessGame::TearDown();
    }

    void write(const std::string &name, const std::string &text) {
        std::ofstream(folder_ + "/" + name, std::ios::binary) << text;
    }
    void write(const std::string &name, Replay replay, void (*edit)(Replay &)) {
        edit(replay);
        write(name, text_of(replay));
    }

    std::string folder_;
};

// The code with one character changed: its first, a filler character, or
// its units digit to the next digit.
std::string filler_changed(const std::string &code) {
    std::string edited = code;
    for (int entry = 0; edited == code; entry++) {
        edited[0] = kFillerTables[kCodeLayout[0].table][entry];
    }
    return edited;
}
std::string units_changed(const std::string &code) {
    std::string edited = code;
    const char *table = kDigitTables[0];
    const char *at = std::strchr(table, code[2]);
    edited[2] = table[(at - table + 1) % 10];
    return edited;
}

struct Expected {
    const char *entrant;
    const char *verdict;
    const char *reason;  // a part of it; "-" when kept
    const char *group;   // the solved game's copies form group 1
};

TEST_F(Competition, OneReportChecksEveryEntryGroupsCopiesAndRanksTheKept) {
    const Replay solved = kept("solved.replay");
    const std::string solved_code = "9EmX2GYaBP0E";
    const std::string solved_text = file_text(kReplays + "solved.replay");
    for (const char *file : {"solved.replay", "failures_and_idle.replay",
                             "presses_in_flashes_and_verdicts.replay", "left_with_esc.replay"}) {
        write(file, file_text(kReplays + file));
    }
    write("version.replay", solved, kSameGame[0].apply);
    write("quit_later.replay", solved, kSameGame[1].apply);
    write("no_quit.replay", solved, kSameGame[2].apply);
    write("after_the_end.replay", solved, kSameGame[3].apply);
    write("another_cell.replay", solved, kAnotherGame[2].apply);
    write("newer.replay", "twinflip-replay 1 9.9" + solved_text.substr(solved_text.find('\n')));
    std::string junk;
    std::srand(9);
    for (int i = 0; i < 4000; i++) {
        junk += static_cast<char>(std::rand() % 256);
    }
    write("junk.replay", junk);
    ASSERT_EQ(mkfifo((folder_ + "/pipe.replay").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((folder_ + "/folder.replay").c_str(), 0700), 0);
    write("bot.replay", text_of(made_game(4000000000u, 60, 1, 1, false)));

    // Valid codes no game here drew, for entries whose file cannot be read.
    const std::string unread[] = {
        encode_competition_code(1000, {1, 2, 3, 4, 5, 6}), encode_competition_code(2000, {1, 2, 3, 4, 5, 6}),
        encode_competition_code(3000, {1, 2, 3, 4, 5, 6}), encode_competition_code(4000, {1, 2, 3, 4, 5, 6})};
    ASSERT_FALSE(kCodeLayout[0].carries_digit);
    ASSERT_TRUE(kCodeLayout[2].carries_digit && kCodeLayout[2].table == 0);
    const std::string table =
        "entrant\tcode\treplay\n"
        "ann\t" +
        solved_code +
        "\tsolved.replay\n"
        "bob\tax7L24RTiW59\tfailures_and_idle.replay\n"
        "cat\t317L2U3moPd6\t" +
        folder_ +
        "/presses_in_flashes_and_verdicts.replay\n"
        "dan\t" +
        unread[0] +
        "\tleft_with_esc.replay\n"
        "eve\t" +
        solved_code +
        "\tversion.replay\n"
        "fay\t" +
        solved_code +
        "\tquit_later.replay\r\n"
        "gus\t" +
        solved_code +
        "\tno_quit.replay\n"
        "\n"
        "hal\t" +
        solved_code +
        "\tafter_the_end.replay\n"
        "ian\t" +
        filler_changed(solved_code) +
        "\tsolved.replay\n"
        "jo\t" +
        units_changed(solved_code) +
        "\tsolved.replay\n"
        "kim\t" +
        unread[1] +
        "\tmissing.replay\n"
        "lee\t" +
        unread[2] +
        "\tnewer.replay\n"
        "max\t" +
        unread[3] +
        "\tpipe.replay\n"
        "ned\t" +
        encode_competition_code(5000, {1, 2, 3, 4, 5, 6}) +
        "\tfolder.replay\n"
        "oli\tTcAL2HnaBkvE\tjunk.replay\n"
        "pat\t-V\tsolved.replay\n"
        "quin\t" +
        solved_code +
        "\tanother_cell.replay\n"
        "rae\tTEAL2HnaBkvE\tbot.replay\n"
        "sam\tTEAL2HnaBkvE\n"
        "tom\t" +
        solved_code + "\tleft_with_esc.replay\n";
    write("entries.tsv", table);

    const std::vector<std::string> arguments{
        "--entries", folder_ + "/entries.tsv", "--from", "2025-12-01", "--until", "2026-12-31",
        "--now",     "2026-12-16T15:00:00Z"};
    const ProgramRun run = run_program(TWINFLIP_CODE_TOOL, arguments);
    EXPECT_EQ(run.status, 2) << run.err;  // some entries could not be checked
    EXPECT_EQ(run.err, "");
    // The same bytes again, whether one process checks every entry or three
    // share them.
    for (const char *jobs : {"1", "3"}) {
        std::vector<std::string> again = arguments;
        again.insert(again.end(), {"--jobs", jobs});
        const ProgramRun second = run_program(TWINFLIP_CODE_TOOL, again);
        EXPECT_EQ(second.out, run.out) << "a second run differs, with --jobs " << jobs;
        EXPECT_EQ(second.status, 2);
    }

    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_GE(lines.size(), 22u) << run.out;
    const std::vector<std::string> header = split_at(lines[0], '\t');
    std::map<std::string, std::map<std::string, std::string>> rows;  // entrant -> column -> value
    size_t line = 1;
    for (; line < lines.size() && !lines[line].empty(); line++) {
        const std::vector<std::string> fields = split_at(lines[line], '\t');
        ASSERT_EQ(fields.size(), header.size()) << lines[line];
        for (size_t i = 0; i < fields.size(); i++) {
            rows[fields[1]][header[i]] = fields[i];
        }
    }
    ASSERT_EQ(rows.size(), 20u);

    // clang-format off
    const Expected expected[] = {
        {"ann", "kept", "-", "1"},
        {"bob", "kept", "-", "-"},
        {"cat", "kept", "-", "-"},
        {"dan", "refused", "the player left during level 3 (line 22 quits at look 230)", "2"},
        {"eve", "kept", "-", "1"},
        {"fay", "kept", "-", "1"},
        {"gus", "kept", "-", "1"},
        {"hal", "refused", "moves the pointer at look 6871, after the closing screen showed", "1"},
        {"ian", "refused", "but other filler characters than the code it draws, '9EmX2GYaBP0E'", "1"},
        {"jo", "refused", "but the replay scores 279693", "1"},
        {"kim", "cannot check", "the replay cannot be read: No such file or directory", "-"},
        {"lee", "cannot check", "written by twinflip 9.9, newer than this one", "-"},
        {"max", "cannot check", "it is a named pipe, not a regular file", "-"},
        {"ned", "cannot check", "it is a folder", "-"},
        {"oli", "refused", "the replay is not a twinflip replay", "-"},
        {"pat", "refused", "the code begins with '-', as no code does", "1"},
        {"quin", "refused", "the code carries 279693, but the replay scores", "-"},
        {"rae", "refused", "ends before the closing screen", "-"},
        {"sam", "cannot check", "line 21 of the table has 2 fields", "-"},
        {"tom", "refused", "ends before the closing screen", "2"},
    };
    // clang-format on
    for (const Expected &e : expected) {
        std::map<std::string, std::string> &row = rows[e.entrant];
        SCOPED_TRACE(e.entrant);
        EXPECT_EQ(row["verdict"], e.verdict);
        if (std::string(e.reason) == "-") {
            EXPECT_EQ(row["reason"], "-");
        } else {
            EXPECT_NE(row["reason"].find(e.reason), std::string::npos) << row["reason"];
        }
        EXPECT_EQ(row["group"], e.group) << row["same_as"];
    }
    const std::string fingerprint = rows["ann"]["fingerprint"];
    for (const char *copy : {"eve", "fay", "gus", "hal", "ian", "jo", "pat"}) {
        EXPECT_EQ(rows[copy]["fingerprint"], fingerprint) << copy;
    }
    EXPECT_NE(rows["quin"]["fingerprint"], fingerprint);
    EXPECT_EQ(rows["quin"]["seed"], rows["ann"]["seed"]);
    // One group, one game: a seed or a code shared with a refused entry
    // relates nothing.
    EXPECT_EQ(rows["eve"]["same_as"], "the same game as lines 2, 7, 8, 10, 11 and 2 more");
    EXPECT_EQ(rows["quin"]["same_as"], "-");
    EXPECT_EQ(rows["tom"]["same_as"], "the same game as line 5");
    EXPECT_EQ(rows["cat"]["presses"], "360");
    EXPECT_EQ(rows["cat"]["centred_presses"], "360");
    EXPECT_EQ(rows["cat"]["moved_presses"], "350");
    EXPECT_EQ(rows["cat"]["pointer_jumps"], "170");
    EXPECT_NE(rows["rae"]["signs"].find("a start in the future"), std::string::npos) << rows["rae"]["signs"];
    EXPECT_EQ(rows["bob"]["signs"].find("competition"), std::string::npos) << rows["bob"]["signs"];
    EXPECT_EQ(rows["rae"]["seed_utc"], "2096-10-02T07:06:40Z");

    // The ranking: the kept entries by score, the copies sharing their rank.
    std::vector<std::string> ranking(lines.begin() + static_cast<long>(line) + 1, lines.end());
    const std::vector<std::string> expected_ranking = {"rank\tentrant\tscore\tgroup\tsigns",
                                                       "1\tcat\t285152\t-\t",
                                                       "2\tann\t279693\t1\t",
                                                       "2\teve\t279693\t1\t",
                                                       "2\tfay\t279693\t1\t",
                                                       "2\tgus\t279693\t1\t",
                                                       "6\tbob\t236222\t-\t"};
    ASSERT_EQ(ranking.size(), expected_ranking.size()) << run.out;
    for (size_t i = 1; i < ranking.size(); i++) {
        EXPECT_EQ(ranking[i].rfind(expected_ranking[i], 0), 0u) << ranking[i];
    }
    EXPECT_EQ(ranking[0], expected_ranking[0]);
}

// The report's rows by their line in the table, column by column, and its
// ranking's lines.
struct Report {
    std::map<std::string, std::map<std::string, std::string>> rows;
    std::vector<std::string> ranking;
};
Report read_report(const std::string &out) {
    Report report;
    const std::vector<std::string> lines = lines_of(out);
    if (lines.empty()) {
        return report;
    }
    const std::vector<std::string> header = split_at(lines[0], '\t');
    size_t line = 1;
    for (; line < lines.size() && !lines[line].empty(); line++) {
        const std::vector<std::string> fields = split_at(lines[line], '\t');
        EXPECT_EQ(fields.size(), header.size()) << lines[line];
        for (size_t i = 0; i < fields.size() && i < header.size(); i++) {
            report.rows[fields[0]][header[i]] = fields[i];
        }
    }
    report.ranking.assign(lines.begin() + static_cast<long>(std::min(line + 2, lines.size())), lines.end());
    return report;
}

// Two players' games joined by no junk: two rows refused for sending their
// codes with a third game (one file between them) leave each player alone,
// and relate to nobody through what they sent. Names a spreadsheet would
// run as formulas or read as quotes are neutralised; an entry without a
// name or a code is not checked, nor ranked; one entrant's two entries
// are a sign; a pasted space is named.
TEST_F(Competition, GroupsOnlyOneGameAndKeepsEveryCellInert) {
    for (const char *file :
         {"solved.replay", "failures_and_idle.replay", "presses_in_flashes_and_verdicts.replay"}) {
        write(file, file_text(kReplays + file));
    }
    const std::string ann = "9EmX2GYaBP0E", bob = "ax7L24RTiW59";
    write("entries.tsv",
          "entrant\tcode\treplay\n"
          "ann\t" +
              ann +
              "\tsolved.replay\n"  // 2
              "junk one\t" +
              ann +
              "\tpresses_in_flashes_and_verdicts.replay\n"  // 3
              "junk two\t" +
              bob +
              "\tpresses_in_flashes_and_verdicts.replay\n"  // 4
              "bob\t" +
              bob +
              "\tfailures_and_idle.replay\n"  // 5
              "=HYPERLINK(\"x\")\t" +
              ann +
              "\tsolved.replay\n"  // 6
              "\"quoted\t" +
              ann +
              " \tsolved.replay\n"       // 7
              "+1\t-1\tsolved.replay\n"  // 8
              "@me\t" +
              ann +
              "\tsolved.replay\n"  // 9
              "\t" +
              ann +
              "\tsolved.replay\n"                 // 10
              "nobody's code\t\tsolved.replay\n"  // 11
              "bob\t" +
              ann + "\tsolved.replay\n");  // 12
    const ProgramRun run = run_program(
        TWINFLIP_CODE_TOOL, {"--entries", folder_ + "/entries.tsv", "--now", "2026-12-16T15:00:00Z"});
    EXPECT_EQ(run.status, 2) << run.err;  // two entries could not be checked
    Report report = read_report(run.out);
    ASSERT_EQ(report.rows.size(), 11u) << run.out;

    // ann's game and its copies; bob's alone; the junk's one game between them.
    EXPECT_EQ(report.rows["2"]["group"], "1");
    EXPECT_EQ(report.rows["2"]["same_as"], "the same game as lines 6, 7, 8, 9 and 12");
    EXPECT_EQ(report.rows["5"]["group"], "-");
    EXPECT_EQ(report.rows["5"]["same_as"], "-");
    for (const char *junk : {"3", "4"}) {
        EXPECT_EQ(report.rows[junk]["verdict"], "refused");
        EXPECT_EQ(report.rows[junk]["group"], "2");
    }
    EXPECT_EQ(report.rows["3"]["same_as"], "the same game as line 4");

    // Every cell that leads with a formula's or a quote's character is inert.
    EXPECT_EQ(report.rows["6"]["entrant"], "'=HYPERLINK(\"x\")");
    EXPECT_EQ(report.rows["7"]["entrant"], "'\"quoted");
    EXPECT_EQ(report.rows["8"]["entrant"], "'+1");
    EXPECT_EQ(report.rows["8"]["code"], "'-1");
    EXPECT_EQ(report.rows["9"]["entrant"], "'@me");
    EXPECT_EQ(report.rows["7"]["reason"].rfind("the code has a space after it: without it", 0), 0u)
        << report.rows["7"]["reason"];
    for (const std::string &line : lines_of(run.out)) {
        for (const std::string &cell : split_at(line, '\t')) {
            EXPECT_TRUE(cell.empty() || cell == "-" ||
                        std::string("=+-@\"").find(cell[0]) == std::string::npos)
                << cell;
        }
    }

    // No name or no code: not checked, not ranked.
    EXPECT_EQ(report.rows["10"]["verdict"], "cannot check");
    EXPECT_EQ(report.rows["10"]["reason"], "line 10 of the table gives no entrant's name");
    EXPECT_EQ(report.rows["11"]["verdict"], "cannot check");
    EXPECT_EQ(report.rows["11"]["reason"], "line 11 of the table gives no code");
    for (const std::string &line : report.ranking) {
        EXPECT_EQ(split_at(line, '\t').at(1) == "-" || split_at(line, '\t').at(1) == "nobody's code", false)
            << line;
    }
    EXPECT_EQ(report.ranking.size(), 5u) << run.out;  // the header, ann, @me, bob twice

    // One entrant, two entries: a sign on each.
    for (const char *line : {"5", "12"}) {
        EXPECT_NE(report.rows[line]["signs"].find("the entrant sent 2 entries, on lines 5 and 12"),
                  std::string::npos)
            << report.rows[line]["signs"];
    }
}

// A genuine file carried badly is the game it holds: kept, in the group of
// its other copies, the damage named among its signs.
TEST_F(Competition, KeepsAFileDamagedInTransportAndNamesTheDamage) {
    const std::string text = file_text(kReplays + "solved.replay");
    std::string windows;
    for (char c : text) {
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    write("solved.replay", text);
    write("windows.replay", windows);
    write("bom.replay", "\xEF\xBB\xBF" + text);
    write("cut.replay", text.substr(0, text.size() - 1));
    write("entries.tsv",
          "entrant\tcode\treplay\nann\t9EmX2GYaBP0E\tsolved.replay\nbea\t9EmX2GYaBP0E\twindows.replay\n"
          "cid\t9EmX2GYaBP0E\tbom.replay\ndee\t9EmX2GYaBP0E\tcut.replay\n");
    const ProgramRun run = run_program(
        TWINFLIP_CODE_TOOL, {"--entries", folder_ + "/entries.tsv", "--now", "2026-12-16T15:00:00Z"});
    EXPECT_EQ(run.status, 0) << run.err;
    Report report = read_report(run.out);
    const struct {
        const char *line, *damage;
    } damaged[] = {{"3", "the file came with Windows line ends"},
                   {"4", "the file came with a byte-order mark"},
                   {"5", "the file came without a line feed after its last line"}};
    for (const auto &d : damaged) {
        SCOPED_TRACE(d.line);
        EXPECT_EQ(report.rows[d.line]["verdict"], "kept");
        EXPECT_EQ(report.rows[d.line]["group"], "1");
        EXPECT_NE(report.rows[d.line]["signs"].find(d.damage), std::string::npos)
            << report.rows[d.line]["signs"];
    }
    EXPECT_EQ(report.rows["2"]["signs"].find("the file came"), std::string::npos);
}

// Two kept games begun at the same second are related by it, unless the
// whole competition plays one seed; never grouped.
TEST_F(Competition, RelatesBySeedUnlessEveryonePlaysOne) {
    write("a.replay", file_text(kReplays + "solved.replay"));
    Replay other = kept("solved.replay");
    kAnotherGame[2].apply(other);
    const ReplayCheck check = checked(other);
    ASSERT_TRUE(check.finished);
    write("b.replay", text_of(other));
    write("entries.tsv",
          "entrant\tcode\treplay\nann\t9EmX2GYaBP0E\ta.replay\nbea\t" + check.code + "\tb.replay\n");
    for (const bool one_seed : {false, true}) {
        std::vector<std::string> arguments{"--entries", folder_ + "/entries.tsv", "--now",
                                           "2026-12-16T15:00:00Z"};
        if (one_seed) {
            arguments.push_back("--one-seed");
        }
        const ProgramRun run = run_program(TWINFLIP_CODE_TOOL, arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        Report report = read_report(run.out);
        EXPECT_EQ(report.rows["3"]["verdict"], "kept");
        EXPECT_EQ(report.rows["3"]["group"], "-");
        EXPECT_EQ(report.rows["3"]["same_as"], one_seed ? "-" : "the same seed as line 2");
        EXPECT_EQ(report.rows["2"]["same_as"], one_seed ? "-" : "the same seed as line 3");
    }
}

// A table that could lose an entrant, or holds none, or dates that cannot
// be a competition: one line on standard error, status 2, nothing checked.
TEST_F(Competition, RefusesATableWithoutItsHeaderOrEntriesAndDatesBackwards) {
    write("solved.replay", file_text(kReplays + "solved.replay"));
    const struct {
        const char *name;
        const char *table;
        std::vector<std::string> options;
        const char *says;
    } cases[] = {
        {"no_header", "ann\t9EmX2GYaBP0E\tsolved.replay\n", {}, "first line is not its header"},
        {"empty", "", {}, "first line is not its header"},
        {"header_only", "entrant\tcode\treplay\n\n", {}, "holds its header and no entry"},
        {"from_after_until",
         "entrant\tcode\treplay\nann\t9EmX2GYaBP0E\tsolved.replay\n",
         {"--from", "2026-12-31", "--until", "2026-12-01"},
         "cannot begin (--from 2026-12-31) after its last day"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write("entries.tsv", c.table);
        std::vector<std::string> arguments{"--entries", folder_ + "/entries.tsv"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = run_program(TWINFLIP_CODE_TOOL, arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

}  // namespace
