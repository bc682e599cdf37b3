// SPDX-License-Identifier: MIT
// The small pieces the game's files are written in: a plain number as each
// of its readers takes it (a replay, a kept replay's name, --scale,
// --speed and --seed), and a file made new, never over one that is there.
#include "text/text.h"
#include "keeping/history.h"
#include "replay/replay.h"
#include "support/program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// What the shared reader makes of a text, with 16 as the largest; and
// whether each reader of the game takes it: --scale (1 to 4), --speed (1 to
// 16), the suffix of a kept replay's name (1 to 9999) and --seed (0 to
// 4294967295, as a replay's seed line holds it).
struct NumberCase {
    const char *text;
    PlainNumber read;
    bool scale, speed, suffix, seed;
};
void PrintTo(const NumberCase &c, std::ostream *out) { *out << "'" << c.text << "'"; }

// clang-format off
const NumberCase kNumbers[] = {
    {"0",           PlainNumber::kRead,        false, false, false, true},
    {"1",           PlainNumber::kRead,        true,  true,  true,  true},
    {"4",           PlainNumber::kRead,        true,  true,  true,  true},
    {"5",           PlainNumber::kRead,        false, true,  true,  true},
    {"16",          PlainNumber::kRead,        false, true,  true,  true},
    {"17",          PlainNumber::kTooLarge,    false, false, true,  true},
    {"9999",        PlainNumber::kTooLarge,    false, false, true,  true},
    {"10000",       PlainNumber::kTooLarge,    false, false, false, true},
    {"4294967295",  PlainNumber::kTooLarge,    false, false, false, true},
    {"4294967296",  PlainNumber::kTooLarge,    false, false, false, false},
    {"01",          PlainNumber::kLeadingZero, false, false, false, false},
    {"08",          PlainNumber::kLeadingZero, false, false, false, false},
    {"00",          PlainNumber::kLeadingZero, false, false, false, false},
    {"0000000001",  PlainNumber::kLeadingZero, false, false, false, false},
    {"00000000001", PlainNumber::kNotANumber,  false, false, false, false},  // eleven digits
    {"99999999999", PlainNumber::kNotANumber,  false, false, false, false},
    {"",            PlainNumber::kNotANumber,  false, false, false, false},
    {"+2",          PlainNumber::kNotANumber,  false, false, false, false},
    {"-1",          PlainNumber::kNotANumber,  false, false, false, false},
    {" 2",          PlainNumber::kNotANumber,  false, false, false, false},
    {"2 ",          PlainNumber::kNotANumber,  false, false, false, false},
    {"1e1",         PlainNumber::kNotANumber,  false, false, false, false},
    {"two",         PlainNumber::kNotANumber,  false, false, false, false},
};
// clang-format on

class PlainNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(PlainNumbers, ReadAsEachReaderTakesThem) {
    const NumberCase &c = GetParam();
    uint32_t value = 12345;
    EXPECT_EQ(read_plain_number(c.text, 16, value), c.read);
    if (c.read == PlainNumber::kRead) {
        EXPECT_EQ(std::to_string(value), c.text);
    } else {
        EXPECT_EQ(value, 12345u) << "a number refused leaves the value as it was";
    }
    EXPECT_EQ(is_kept_replay_name(std::string("2026-12-15T20-31-07Z-") + c.text + ".replay"), c.suffix);

    // The game's own command line, refused before any window is asked for;
    // an empty value never reaches the readers ("needs a scale").
    if (c.text[0] == '\0') {
        return;
    }
    const std::string data = "XDG_DATA_HOME=/nonexistent/twinflip-text-test";
    const ProgramRun scale = run_program(TWINFLIP_GAME, {"--scale", c.text}, {data});
    const bool scale_refused = scale.err.find("the scale is a whole number from 1 to 4 or 'auto', not '" +
                                              std::string(c.text) + "'") != std::string::npos;
    EXPECT_EQ(!scale_refused, c.scale) << scale.err;
    EXPECT_EQ(scale.status, c.scale ? 255 : 2) << scale.err;
    const ProgramRun speed =
        run_program(TWINFLIP_GAME, {"--replay", "/nonexistent/game.replay", "--speed", c.text}, {data});
    const bool speed_refused = speed.err.find("the speed is a whole number from 1 to 16, not '" +
                                              std::string(c.text) + "'") != std::string::npos;
    EXPECT_EQ(!speed_refused, c.speed) << speed.err;
    // A seed taken goes on to ask for the window, which is not there.
    const ProgramRun seed = run_program(TWINFLIP_GAME, {"--seed", c.text}, {data});
    const bool seed_refused = seed.err.find("the seed is a whole number from 0 to 4294967295, not '" +
                                            std::string(c.text) + "'") != std::string::npos;
    EXPECT_EQ(!seed_refused, c.seed) << seed.err;
    EXPECT_EQ(seed.status, c.seed ? 255 : 2) << seed.err;
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainNumbers, ::testing::ValuesIn(kNumbers));

// Each kind of refusal, in the replay's own words, with the reader's largest.
TEST(PlainNumbers, AReplaySaysWhatIsWrongWithANumber) {
    const struct {
        const char *seed;
        const char *said;
    } cases[] = {
        {"4294967295", ""},
        {"4294967296", "'4294967296' is more than 4294967295"},
        {"07", "'07' has a leading zero, which twinflip never writes"},
        {"7x", "'7x' is not a number"},
        {"42949672950", "'42949672950' is not a number"},
    };
    for (const auto &c : cases) {
        Replay replay;
        std::string problem;
        const bool read = parse_replay(std::string("twinflip-replay 1 1.0\nseed ") + c.seed + "\n0 quit\n",
                                       replay, problem);
        EXPECT_EQ(read, c.said[0] == '\0') << c.seed << ": " << problem;
        EXPECT_NE(problem.find(c.said), std::string::npos) << c.seed << ": " << problem;
    }
}

// Digits with their leading zeros, up to a count of them.
TEST(Digits, AreReadLeadingZerosAndAllUpToTheirCount) {
    const struct {
        const char *text;
        size_t most;
        bool read;
        uint64_t value;
    } cases[] = {
        {"007", 3, true, 7},
        {"000000", 6, true, 0},
        {"999999", 6, true, 999999},
        {"0000000", 6, false, 0},
        {"", 6, false, 0},
        {"12a", 6, false, 0},
        {"-1", 6, false, 0},
        {"9999999999999999999", 19, true, 9999999999999999999u},
        {"00000000000000000000", 20, false, 0},
    };
    for (const auto &c : cases) {
        uint64_t value = 77;
        EXPECT_EQ(read_digits(c.text, c.most, value), c.read) << c.text;
        EXPECT_EQ(value, c.read ? c.value : 77) << c.text;
    }
}

// A file made new, and never one that is there: that one is left as it was.
TEST(NewFile, IsMadeOnlyWhereNoneIs) {
    char pattern[] = "/tmp/twinflip-text-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string path = folder + "/game.replay";
    int error = 0;
    FILE *made = create_new_file(path, error);
    ASSERT_NE(made, nullptr) << std::strerror(error);
    EXPECT_GE(std::fputs("made\n", made), 0);
    EXPECT_EQ(std::fclose(made), 0);
    EXPECT_EQ(create_new_file(path, error), nullptr);
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(file_text(path), "made\n");
    EXPECT_EQ(create_new_file(folder + "/no/such/folder.replay", error), nullptr);
    EXPECT_EQ(error, ENOENT);
    std::filesystem::remove_all(folder);
}

}  // namespace
