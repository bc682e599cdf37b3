// The closing screen, and its competition code read back by twinflip-code.
#include "game/code_tables.h"
#include "game/ending.h"
#include "game/input.h"
#include "game/level.h"
#include "render/frame_buffer.h"
#include "support/headless.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include <sys/wait.h>

namespace {

// Draws the closing screen without a display, reads its competition code back from the pixels and
// hands it to the twinflip-code program, so the game's writer and the separate reader are checked
// against each other. The screen tests go through show(), which leaves the drawn screen in place
// for code_on_screen() to read and verify() to check. The later tests need no screen: they check
// the code tables themselves, then build codes from them with code_for() and spoil one thing at a
// time to see the tool refuse it.
class ClosingScreen : public HeadlessGame {
protected:
    // Shows the closing screen for a final score and presses Esc once it
    // waits; 0 once the screen has given way to Esc.
    int show(int32_t final_score, unsigned int seed) {
        score = final_score;
        // The code's filler characters come from std::rand(), so the seed makes a run repeatable
        // and a different seed can give a different code.
        std::srand(seed);
        on_pause = [](unsigned int) { hold_esc(true); };
        closing_screen();
        return quit_requested() ? 0 : -1;
    }

    // Reads the twelve characters of the code off the screen, glyph by glyph.
    static std::string code_on_screen() {
        std::string code;
        // The code is centred on x = 320 in glyphs 8 pixels wide: twelve characters take 96
        // pixels, so the first starts at 320 - 48 = 272.
        const int left = 320 - 4 * kCodeLength;
        for (int position = 0; position < kCodeLength; position++) {
            for (char candidate : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")) {
                // A position where no candidate matches adds nothing, so an unreadable glyph shows
                // up as a code shorter than twelve characters, which the caller checks for.
                if (shows_text(screen, left + 8 * position, 110, std::string(1, candidate), &kBlack)) {
                    code += candidate;
                    break;
                }
            }
        }
        return code;
    }
};

struct ToolResult {
    int status;
    std::string output;
};

// Runs twinflip-code on an argument and collects what it prints on standard output.
ToolResult verify(const std::string &code) {
    // The quotes keep an empty code as an argument of its own and keep the shell from reading
    // punctuation such as '!' in a code.
    const std::string command = std::string(TWINFLIP_CODE_TOOL) + " '" + code + "' 2>/dev/null";
    FILE *tool = popen(command.c_str(), "r");
    std::string output;
    char chunk[64];
    while (std::fgets(chunk, sizeof chunk, tool) != nullptr) {
        output += chunk;
    }
    const int status = pclose(tool);
    // pclose() gives a wait status, not the exit code; -1 stands for a tool that did not exit
    // normally, which matches neither of the expected 0 and 2.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST_F(ClosingScreen, ShowsTheScoreAndTheCodeAndEndsOnEsc) {
    EXPECT_EQ(show(1234, 1), 0);
    EXPECT_TRUE(shows_centred_text(screen, 10, "Press Esc to exit"));
    EXPECT_TRUE(shows_centred_text(screen, 40, "CONGRATULATIONS"));
    EXPECT_TRUE(shows_centred_text(screen, 60, "Your score is:"));
    EXPECT_TRUE(shows_centred_text(screen, 70, "1234"));
    EXPECT_TRUE(shows_centred_text(screen, 80, "The competition code is:"));
    EXPECT_TRUE(shows_centred_text(screen, 130, "Be sure to check upper and lower case. Take s screenshot if neccesary."));
    // Nothing of the playfield is left: boards, meter, separator, help, labels.
    for (const auto &point : {std::pair{26, 26}, {600, 26}, {305, 300}, {316, 300}, {324, 470}, {629, 324},
                              {12, 462}}) {
        EXPECT_EQ(pixel_at(screen, point.first, point.second), kBlack) << point.first << ", " << point.second;
    }
}

TEST_F(ClosingScreen, EscAlreadyHeldEndsItAtOnce) {
    hold_esc(true);
    score = 5;
    closing_screen();
    // No time paused means that Esc was seen before the first wait.
    EXPECT_EQ(paused_ms, 0u);
}

TEST_F(ClosingScreen, WaitsForEscWithoutKeepingACoreBusy) {
    int waits = 0;
    score = 5;
    on_pause = [&](unsigned int milliseconds) {
        // A pause of zero milliseconds would let the waiting loop spin.
        EXPECT_GE(milliseconds, 1u);
        if (++waits == 20) {
            hold_esc(true);
        }
    };
    key[KEY_SPACE] = 1;  // other keys and the mouse do nothing here
    hold_buttons(1);
    closing_screen();
    // The key array is global to the library, so the key is let go by hand.
    key[KEY_SPACE] = 0;
    // Fewer than 20 waits would mean that the space bar or the mouse ended the screen; more, that
    // Esc was not noticed after the pause in which it went down.
    EXPECT_EQ(waits, 20);
}

class CompetitionCode : public ClosingScreen, public ::testing::WithParamInterface<int32_t> {};

TEST_P(CompetitionCode, CarriesTheScoreUnderDifferentFillers) {
    std::set<std::string> codes;
    for (unsigned int seed = 1; seed <= 4; seed++) {
        ASSERT_EQ(show(GetParam(), seed), 0);
        const std::string code = code_on_screen();
        ASSERT_EQ(code.size(), 12u) << "read \"" << code << "\"";
        const ToolResult result = verify(code);
        EXPECT_EQ(result.status, 0) << code;
        EXPECT_EQ(result.output, std::to_string(GetParam()) + "\n") << code;
        codes.insert(code);
    }
    // Two seeds may happen to give the same filler, so only all four codes being equal fails.
    EXPECT_GT(codes.size(), 1u) << "the filler should differ from one game to another";
}

INSTANTIATE_TEST_SUITE_P(Scores, CompetitionCode, ::testing::Values(0, 7, 1003, 123456, 286140));

// Runs code() from a known seed, then makes six draws from the same seed by hand: the next number
// agrees only if code() drew exactly six times. It takes no parameter, so GetParam() must not be
// called here.
TEST_F(CompetitionCode, TakesSixRandomDrawsForItsFiller) {
    std::srand(42);
    code();
    const int after_code = std::rand();
    std::srand(42);
    for (int draw = 0; draw < 6; draw++) {
        std::rand();
    }
    EXPECT_EQ(after_code, std::rand());
}

TEST(CodeTables, EveryDigitTableGivesBackOneDigitPerCharacter) {
    for (const char *table : kDigitTables) {
        // Ten different characters in a set mean no repeats, so a character read from a code
        // stands for a single digit of its table.
        EXPECT_EQ(std::set<char>(table, table + 10).size(), 10u) << table;
        for (int i = 0; i < 10; i++) {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(table[i]))) << table;
        }
    }
    int digits = 0;
    int shared_filler = 0;
    for (const CodePosition &slot : kCodeLayout) {
        digits += slot.carries_digit;
        // Counts the filler positions that use filler table 0.
        shared_filler += !slot.carries_digit && slot.table == 0;
    }
    EXPECT_EQ(digits, 6);
    EXPECT_EQ(shared_filler, 2);
}

// A code as the game would write it for a score, with filler entry 0 throughout.
std::string code_for(int32_t value) {
    std::string code(kCodeLength, ' ');
    for (int position = 0; position < kCodeLength; position++) {
        const CodePosition slot = kCodeLayout[position];
        int digit = value;
        // The table number is also the power of ten the position carries: for 123456 and table 2,
        // two divisions leave 1234, and the remainder by ten is 4.
        for (int i = 0; i < slot.table; i++) {
            digit /= 10;
        }
        code[position] = slot.carries_digit ? kDigitTables[slot.table][digit % 10] : kFillerTables[slot.table][0];
    }
    return code;
}

// The first character that is a letter or digit but not in the table.
char outside(const char *table) {
    for (char c : std::string("ZYXWVUTSRQPONMLKJIHGFEDCBAzyxwvutsrqponmlkjihgfedcba9876543210")) {
        if (std::string(table).find(c) == std::string::npos) {
            return c;
        }
    }
    return '?';
}

int first_position(bool carries_digit) {
    int position = 0;
    // The search has no bound: it relies on the layout holding both digit and filler positions.
    while (kCodeLayout[position].carries_digit != carries_digit) {
        position++;
    }
    return position;
}

TEST(CodeTool, ReadsBackAWellFormedCode) {
    // Six different digits, so reading any two places in the wrong order would change the number.
    const ToolResult result = verify(code_for(123456));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "123456\n");
}

TEST(CodeTool, RefusesWhatTheGameCannotHaveWritten) {
    const std::string good = code_for(123456);
    const int digit_at = first_position(true);
    const int filler_at = first_position(false);
    std::string bad_digit = good;
    bad_digit[digit_at] = outside(kDigitTables[kCodeLayout[digit_at].table]);
    std::string bad_filler = good;
    bad_filler[filler_at] = outside(kFillerTables[kCodeLayout[filler_at].table]);
    std::string wrong_case = good;
    for (int position = 0; position < kCodeLength; position++) {
        const char c = good[position];
        const char swapped = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
        const CodePosition slot = kCodeLayout[position];
        const char *table = slot.carries_digit ? kDigitTables[slot.table] : kFillerTables[slot.table];
        // Digits have no other case, and a letter whose other case is also in the table would
        // still be valid there, so the first position where the swap leaves the table is used.
        if (swapped != c && std::string(table).find(swapped) == std::string::npos) {
            wrong_case[position] = swapped;
            break;
        }
    }
    ASSERT_NE(wrong_case, good);

    const struct {
        const char *name;
        std::string code;
    } cases[] = {
        {"empty", ""},
        {"eleven characters", good.substr(0, 11)},
        {"thirteen characters", good + good[0]},
        {"a character outside its digit table", bad_digit},
        {"a character outside its filler table", bad_filler},
        {"a letter in the wrong case", wrong_case},
        {"punctuation", good.substr(0, 11) + "!"},
    };
    for (const auto &c : cases) {
        const ToolResult result = verify(c.code);
        EXPECT_EQ(result.status, 2) << c.name << ": " << c.code;
        // A refused code must leave standard output empty, so that no score can be taken from it.
        EXPECT_EQ(result.output, "") << c.name;
    }
}

}  // namespace
