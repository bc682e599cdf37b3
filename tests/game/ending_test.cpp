// SPDX-License-Identifier: MIT
// The closing screen, and the competition code: what the screen shows, and
// what a code reads back as.
#include "game/ending.h"

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/competition_code.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/level.h"
#include "game/platform.h"
#include "render/frame_buffer.h"
#include "support/headless.h"

namespace {

class ClosingScreen : public HeadlessGame {
protected:
    // Shows the closing screen for a final score and presses Esc once it
    // waits; 0 once the screen has given way to Esc.
    int show(int32_t final_score, unsigned int seed) {
        score = final_score;
        std::srand(seed);
        on_pause = [](unsigned int) { hold_esc(true); };
        closing_screen();
        return quit_requested() ? 0 : -1;
    }

    // Reads the twelve characters of the code off the screen, glyph by glyph:
    // centred on x = 320, they start at 272.
    static std::string code_on_screen() {
        std::string code;
        const int left = 272;
        for (int position = 0; position < 12; position++) {
            for (char candidate :
                 std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")) {
                if (shows_text(screen, left + 8 * position, 110, std::string(1, candidate), &kBlack)) {
                    code += candidate;
                    break;
                }
            }
        }
        return code;
    }

    // The code a game ending on this score shows, under the given seed.
    std::string code_shown(int32_t final_score, unsigned int seed) {
        EXPECT_EQ(show(final_score, seed), 0);
        return code_on_screen();
    }
};

TEST_F(ClosingScreen, ShowsTheScoreAndTheCodeAndEndsOnEsc) {
    EXPECT_EQ(show(1234, 1), 0);
    EXPECT_TRUE(shows_centred_text(screen, 10, "Press Esc to exit"));
    EXPECT_TRUE(shows_centred_text(screen, 40, "CONGRATULATIONS"));
    EXPECT_TRUE(shows_centred_text(screen, 60, "Your score is:"));
    EXPECT_TRUE(shows_centred_text(screen, 70, "1234"));
    EXPECT_TRUE(shows_centred_text(screen, 80, "The competition code is:"));
    EXPECT_TRUE(shows_centred_text(screen, 130,
                                   "Be sure to check upper and lower case. Take s screenshot if neccesary."));
    // Nothing of the playfield is left: boards, meter, separator, help, labels.
    for (const auto &point :
         {std::pair{26, 26}, {600, 26}, {305, 300}, {316, 300}, {324, 470}, {629, 324}, {12, 462}}) {
        EXPECT_EQ(pixel_at(screen, point.first, point.second), kBlack) << point.first << ", " << point.second;
    }
}

TEST_F(ClosingScreen, EscAlreadyHeldEndsItAtOnce) {
    hold_esc(true);
    score = 5;
    closing_screen();
    EXPECT_EQ(paused_ms, 0u);
}

// Each wait is a frame's pause: long enough to leave the core to others,
// short enough that Esc answers here as quickly as during play.
TEST_F(ClosingScreen, WaitsForEscAFrameAtATimeWithoutKeepingACoreBusy) {
    std::vector<unsigned int> waits;
    score = 5;
    on_pause = [&](unsigned int milliseconds) {
        waits.push_back(milliseconds);
        if (waits.size() == 20) {
            hold_esc(true);
        }
    };
    key[KEY_SPACE] = 1;  // other keys and the mouse do nothing here
    hold_buttons(1);
    closing_screen();
    key[KEY_SPACE] = 0;
    EXPECT_EQ(waits, std::vector<unsigned int>(20, kFramePause));
}

class CodeOnScreen : public ClosingScreen, public ::testing::WithParamInterface<int32_t> {};

// What an organiser does with a screenshot: the code read off the screen
// decodes to the score shown above it, whatever the filler.
TEST_P(CodeOnScreen, DecodesToTheScoreShown) {
    std::set<std::string> codes;
    for (unsigned int seed = 1; seed <= 4; seed++) {
        const std::string code = code_shown(GetParam(), seed);
        ASSERT_TRUE(shows_centred_text(screen, 70, std::to_string(GetParam())));
        const DecodedCode decoded = decode_competition_code(code);
        EXPECT_TRUE(decoded.valid) << "\"" << code << "\": " << decoded.reason;
        EXPECT_EQ(decoded.score, GetParam()) << code;
        codes.insert(code);
    }
    EXPECT_GT(codes.size(), 1u) << "the filler should differ from one game to another";
}

INSTANTIATE_TEST_SUITE_P(Scores, CodeOnScreen, ::testing::Values(0, 7, 1003, 123456, kHighestScore));

const FillerDraws kFirstEntries{};
const FillerDraws kLastEntries{9, 9, 9, 9, 9, 9};

TEST(CompetitionCode, EveryScoreComesBackUnderAnyFiller) {
    for (int32_t value : {0, 1, 9, 10, 99999, 100000, 123456, 270589, kHighestScore}) {
        for (const FillerDraws &draws : {kFirstEntries, kLastEntries, FillerDraws{3, 1, 4, 1, 5, 9}}) {
            const std::string code = encode_competition_code(value, draws);
            const DecodedCode decoded = decode_competition_code(code);
            EXPECT_TRUE(decoded.valid) << value << " as \"" << code << "\": " << decoded.reason;
            EXPECT_EQ(decoded.score, value) << code;
        }
    }
}

// Every entry of every table, once: the score d * 111111 puts the digit d in
// all six places, and the filler draws d everywhere too. A digit that two
// entries of a table share reads back as the other; anything but a letter or
// a digit could not be typed from a screenshot.
TEST(CompetitionCode, EveryEntryOfEveryTableReadsBackAsItsDigit) {
    for (int digit = 0; digit <= 9; digit++) {
        FillerDraws draws;
        draws.fill(digit);
        const int32_t value = digit * 111111;
        const std::string code = encode_competition_code(value, draws);
        for (char c : code) {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << code;
        }
        const DecodedCode decoded = decode_competition_code(code);
        if (value <= kHighestScore) {
            EXPECT_TRUE(decoded.valid) << code << ": " << decoded.reason;
            EXPECT_EQ(decoded.score, value) << code;
        } else {
            EXPECT_FALSE(decoded.valid) << code;
            EXPECT_NE(decoded.reason.find("it reads " + std::to_string(value) + ","), std::string::npos)
                << code << ": " << decoded.reason;
        }
    }
}

struct DecodingCase {
    const char *name;
    std::string text;
    bool valid;
    int32_t score;           // when valid
    const char *reason_has;  // when not
};
void PrintTo(const DecodingCase &c, std::ostream *out) { *out << c.name; }

class Decoding : public ::testing::TestWithParam<DecodingCase> {};

TEST_P(Decoding, ReadsTheScoreOrSaysWhyNot) {
    const DecodingCase &c = GetParam();
    const DecodedCode decoded = decode_competition_code(c.text);
    EXPECT_EQ(decoded.valid, c.valid) << "\"" << c.text << "\": " << decoded.reason;
    if (c.valid) {
        EXPECT_EQ(decoded.score, c.score);
        EXPECT_EQ(decoded.reason, "");
    } else {
        EXPECT_NE(decoded.reason.find(c.reason_has), std::string::npos) << decoded.reason;
    }
}

// Codes written out letter by letter: a code once shown must read the same for ever.
const std::string kRealCode = "TcAL2HnaBkvE";  // 270589

const DecodingCase kDecodingCases[] = {
    {"RealCode", kRealCode, true, 270589, ""},
    {"ZeroScore", "TcqYg18TZWJx", true, 0, ""},
    // No check digit: one changed character can read as another score a game
    // can reach. The code is a convenience, and organisers ask for a screenshot.
    {"OneCharacterChangedStillInRange", "TEAL2HnaBkvE", true, 279589, ""},
    {"HighestScore", "axqL24Waokdi", true, kHighestScore, ""},
    {"OneAboveTheHighestScore", "axXL24Waokdi", false, 0, "it reads 286141, more than the 286140"},
    {"EditsReadingAboveTheHighestScore", "TEALFHYaSkUE", false, 0, "it reads 999999"},
    {"LeadingSpacePastedWithIt", " " + kRealCode, false, 0, "13 characters"},
    {"NewlinePastedWithIt", kRealCode + "\n", false, 0, "13 characters"},
    {"Empty", "", false, 0, "0 characters"},
    {"Eleven", kRealCode.substr(0, 11), false, 0, "11 characters"},
    // The second character carries the thousands, which Z never stands for;
    // the first is filler, which Z is not either.
    {"OutsideItsDigitTable", "TZAL2HnaBkvE", false, 0, "character 2 ('Z') cannot stand there"},
    {"OutsideItsFillerTable", "ZcAL2HnaBkvE", false, 0, "character 1 ('Z') cannot stand there"},
    {"ALetterInTheOtherCase", "tcAL2HnaBkvE", false, 0,
     "character 1 ('t') cannot stand there (upper and lower case differ)"},
    {"Punctuation", kRealCode.substr(0, 11) + "!", false, 0, "character 12 ('!')"},
    {"ANulCharacter", kRealCode.substr(0, 4) + '\0' + kRealCode.substr(5), false, 0, "character 5"},
};

INSTANTIATE_TEST_SUITE_P(Codes, Decoding, ::testing::ValuesIn(kDecodingCases),
                         [](const auto &test) { return std::string(test.param.name); });

}  // namespace
