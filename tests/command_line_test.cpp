// SPDX-License-Identifier: MIT
// The command lines of the game and of twinflip-code: what each run prints,
// on which stream, and its exit status. The programs themselves are run,
// without a display, so an answer that needed a window would show.
#include "command_line.h"
#include "game/code_tables.h"
#include "game/ending.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/level.h"
#include "sound/sound.h"
#include "support/headless.h"
#include "support/player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Checks the two programs from the outside and the argument reader they share from the inside. For
// the outside view, a helper forks a child, sends its two output streams into files and hands back
// exit status and texts, which a table of cases, and later the recorded game, compare with what
// they expect. The reader is called directly in the test's own process. The last tests play a
// whole game in this process while its input is recorded, then give the closed file to the
// verifier: whole, cut after a line, and cut inside one. Each of them plays its own game, so one
// may spoil its file without touching another's.
extern char **environ;

namespace {

// What a finished run left behind. The status is the exit status, or -1 for a program that did not
// exit by itself, such as one ended by a signal; 126 and 127 can also come from the child before
// the program starts.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Binary mode keeps every byte as written. A file that cannot be opened reads as an empty text,
// not as an error.
std::string file_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a program with the given arguments and no DISPLAY in its environment.
Outcome run(const std::string &program, const std::vector<std::string> &arguments) {
    // ctest runs the cases side by side, each in a process of its own.
    const std::string stem = ::testing::TempDir() + "twinflip-command-line-" + std::to_string(getpid());
    // One file for each stream, so that a message printed on the wrong one is noticed.
    const std::string out_path = stem + ".out";
    const std::string err_path = stem + ".err";
    std::vector<std::string> environment;
    for (char **entry = environ; *entry != nullptr; entry++) {
        // rfind from position 0 can match only at the very start, so DISPLAY=:0 is dropped while a
        // variable that merely ends in DISPLAY, such as WAYLAND_DISPLAY=, is passed on.
        if (std::string(*entry).rfind("DISPLAY=", 0) != 0) {
            environment.emplace_back(*entry);
        }
    }
    // execve takes pointers to non-const characters, hence the casts. The pointers borrow the
    // caller's strings, which outlive the call.
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char *> envp;
    // Pointers are taken only now that the list is complete: adding to the vector could move its
    // strings and leave earlier pointers dangling. The loop variable is a reference for the same
    // reason, as a copy would be gone after each round.
    for (std::string &variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    // Both lists are built before the fork, so the child has nothing to do but open, redirect and
    // execute, with no memory to allocate in a copied process.
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The files take the places of standard output and standard error, 1 and 2, which the
        // program started by execve inherits. _exit leaves without flushing the stream buffers
        // copied from the test process, whose text would otherwise come out twice.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(126);
        }
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve failed, as it does not return otherwise. No case expects 127,
        // so a program that is not there fails its test.
        _exit(127);
    }
    int status = 0;
    // The child has to be over before its files are read, or their texts could be incomplete.
    waitpid(child, &status, 0);
    Outcome result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, file_text(out_path), file_text(err_path)};
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return result;
}

const std::string kGame = TWINFLIP_GAME;
const std::string kVerifier = TWINFLIP_CODE_TOOL;

struct RunCase {
    const char *name;
    // A reference to kGame or kVerifier, which last as long as the test program, so the copies of
    // a case that the test framework makes stay valid.
    const std::string &program;
    std::vector<std::string> arguments;
    int status;
    std::string out_starts;  // standard output begins with this; the whole of it when exact
    bool exact_out;
    std::string err_has;  // standard error holds this, on one line; nothing when empty
};
// Found by GoogleTest through the argument's type; a failing case is then reported by its name
// instead of its raw bytes.
void PrintTo(const RunCase &c, std::ostream *out) { *out << c.name; }

// Two shapes of answer: status 0 with nothing on standard error, or status 2 with nothing on
// standard output and one line on standard error. The help texts are compared by their first line
// alone. The names become parts of test names, so they must be unique and hold only letters,
// digits and underscores.
const RunCase kRuns[] = {
    {"GameVersion", kGame, {"--version"}, 0, "twinflip " TWINFLIP_VERSION "\n", true, ""},
    {"GameHelp", kGame, {"--help"}, 0, "usage: twinflip [--scale N|auto] [--record FILE] [--no-history]\n", false, ""},
    {"GameUnknownOption", kGame, {"--fullscreen"}, 2, "", true, "twinflip: unknown option '--fullscreen'"},
    {"GameStrayArgument", kGame, {"level9"}, 2, "", true, "twinflip: unexpected argument 'level9'"},
    // Refused before any window opens: without a display, opening one fails otherwise.
    {"GameRecordWithoutFile", kGame, {"--record"}, 2, "", true, "twinflip: option '--record' needs a file"},
    {"GameRecordTwice", kGame, {"--record=a", "--record", "b"}, 2, "", true, "option '--record' given twice"},
    {"GameRecordIntoNoFolder", kGame, {"--record", "/nonexistent/game.replay"}, 2, "", true,
     "twinflip: cannot create the replay '/nonexistent/game.replay': No such file or directory"},
    {"GameReplayMissing", kGame, {"--replay", "/nonexistent.replay"}, 2, "", true,
     "twinflip: replay '/nonexistent.replay' cannot be read"},
    {"GameReplayOfAnotherKind", kGame, {"--replay=" TWINFLIP_TEST_SOURCE_DIR "/command_line_test.cpp"}, 2, "", true,
     "command_line_test.cpp' is not a twinflip replay"},
    // A scale or speed the game has not is refused before a window opens.
    {"GameScaleZero", kGame, {"--scale", "0"}, 2, "", true, "the scale is a whole number from 1 to 4 or 'auto', not '0'"},
    {"GameScaleFive", kGame, {"--scale=5"}, 2, "", true, "not '5'"},
    {"GameScaleInWords", kGame, {"--scale", "two"}, 2, "", true, "not 'two'"},
    {"GameScaleNegative", kGame, {"--scale", "-1"}, 2, "", true, "not '-1'"},
    {"GameScaleWithASign", kGame, {"--scale", "+2"}, 2, "", true, "not '+2'"},
    {"GameScaleMissing", kGame, {"--scale"}, 2, "", true, "option '--scale' needs a scale"},
    {"GameSpeedWithoutAReplay", kGame, {"--speed", "8"}, 2, "", true, "option '--speed' goes with '--replay'"},
    {"GameSpeedZero", kGame, {"--replay", "x.replay", "--speed", "0"}, 2, "", true, "from 1 to 16, not '0'"},
    {"GameSpeedTooFast", kGame, {"--replay", "x.replay", "--speed", "17"}, 2, "", true, "not '17'"},
    {"GameSpeedInWords", kGame, {"--replay", "x.replay", "--speed", "8x"}, 2, "", true, "not '8x'"},
    {"VerifierVersion", kVerifier, {"--version"}, 0, "twinflip-code " TWINFLIP_VERSION "\n", true, ""},
    {"VerifierHelp", kVerifier, {"--help"}, 0, "usage: twinflip-code CODE\n", false, ""},
    {"VerifierReplayWithoutFile", kVerifier, {"--replay"}, 2, "", true, "option '--replay' needs a file"},
    {"VerifierReplayNotAFile", kVerifier, {"--replay", "/dev/zero"}, 2, "", true,
     "twinflip-code: replay '/dev/zero' cannot be read"},
    {"VerifierUnknownOption", kVerifier, {"-x"}, 2, "", true, "twinflip-code: unknown option '-x'"},
    {"VerifierRealCode", kVerifier, {"TcAL2HnaBkvE"}, 0, "270589\n", true, ""},
    {"VerifierAboveTheHighestScore", kVerifier, {"TEALFHYaSkUE"}, 2, "", true,
     "'TEALFHYaSkUE' is not a code the game wrote: it reads 999999, more than the 286140"},
    {"VerifierPastedSpace", kVerifier, {" TcAL2HnaBkvE"}, 2, "", true, "' TcAL2HnaBkvE'"},
    {"VerifierNoCode", kVerifier, {}, 2, "", true, "twinflip-code: no code given"},
    {"VerifierTwoCodes", kVerifier, {"TcAL2HnaBkvE", "TEAL2HnaBkvE"}, 2, "", true, "unexpected argument"},
};

class CommandLineRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(CommandLineRun, AnswersOnTheRightStreamWithItsStatus) {
    const RunCase &c = GetParam();
    const Outcome result = run(c.program, c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.exact_out) {
        EXPECT_EQ(result.out, c.out_starts);
    } else {
        // Position 0 is the only place rfind may look, so the result is 0 exactly when the output
        // begins with the expected text.
        EXPECT_EQ(result.out.rfind(c.out_starts, 0), 0u) << result.out;
    }
    if (c.err_has.empty()) {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_NE(result.err.find(c.err_has), std::string::npos) << result.err;
        // The first line break must also be the last character. An empty text would pass here,
        // since npos equals 0 - 1 in size_t, but the search above has already failed for it.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLineRun, ::testing::ValuesIn(kRuns),
                         [](const auto &info) { return std::string(info.param.name); });

// How the arguments are read, whichever program reads them.
TEST(CommandLine, ReadsOptionsAndOperandsInAnyOrder) {
    // The rows also fix which argument decides: --help before an unknown option gives help, after
    // it a mistake. Behind a bare -- even --help is an operand.
    const struct {
        std::vector<const char *> arguments;
        Request request;
        std::vector<std::string> operands;
        const char *replay = nullptr;  // the file given with --replay
    } cases[] = {
        {{}, Request::kRun, {}},
        {{"CODE"}, Request::kRun, {"CODE"}},
        {{"CODE", "--version"}, Request::kVersion, {"CODE"}},
        {{"--help", "--bogus"}, Request::kHelp, {}},
        {{"--bogus", "--help"}, Request::kMistake, {}},
        {{"--", "--help"}, Request::kRun, {"--help"}},
        {{"-"}, Request::kRun, {"-"}},
        {{"--replay", "game", "CODE"}, Request::kRun, {"CODE"}, "game"},
        {{"CODE", "--replay=game"}, Request::kRun, {"CODE"}, "game"},
        {{"--replay", "--help"}, Request::kRun, {}, "--help"},  // a file may be called anything
        {{"--replay="}, Request::kMistake, {}},
        {{"--replay"}, Request::kMistake, {}},
        {{"--replay", "a", "--replay", "b"}, Request::kMistake, {}},
        {{"--record", "game"}, Request::kMistake, {}},  // not an option of this program
    };
    for (const auto &c : cases) {
        std::vector<const char *> argv{"program"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        // Only --replay is offered as an option with a value, which is why --record counts as a
        // mistake here. The list has no closing null pointer; its length goes along as the count.
        const CommandLine line = read_command_line(static_cast<int>(argv.size()), argv.data(), 1, {{"--replay", "a file"}});
        EXPECT_EQ(line.request, c.request) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(line.operands, c.operands) << ::testing::PrintToString(c.arguments);
        // The option's value is compared only for a line that is to be run; a row without a file
        // expects a null pointer, which EXPECT_STREQ tells apart from an empty text.
        if (line.request == Request::kRun) {
            EXPECT_STREQ(line.value("--replay"), c.replay) << ::testing::PrintToString(c.arguments);
        }
    }
}

// A whole game played headless and recorded into a file, the code it drew,
// and twinflip-code checking claims against that file.
class RecordedGame : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        // The same 31 seeds the random numbers and goes to record_input with the file. The two
        // must agree, or a replay would not meet the boards this game was played on.
        std::srand(31);
        load_samples();
        FILE *file = std::fopen(path_.c_str(), "w");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(record_input(file, 31));
        // Esc is held only once all levels are played, so it cannot break off the game earlier.
        on_pause = [](unsigned int) {
            if (all_levels_played()) {
                hold_esc(true);
            }
        };
        ::testing::internal::CaptureStdout();
        bool going_on = run_frames(6) && click_cell({0, 0});
        // One round a level: the moves are worked out from the board as it stands and must be
        // exactly as many as the level allows. Once a click returns false, the && keeps the
        // remaining moves from being clicked and the loop ends.
        while (going_on) {
            const std::vector<Centre> moves = solving_moves(movleft);
            ASSERT_EQ(static_cast<int>(moves.size()), movleft) << "level " << nivel / 2 << " cannot be solved";
            for (const Centre &move : moves) {
                going_on = going_on && click_cell(move);
            }
        }
        ::testing::internal::GetCapturedStdout();
        // Closing writes out what is still buffered; the verifier, a separate process, reads the
        // file from disk and would otherwise miss the end of the game.
        std::fclose(file);
        ASSERT_TRUE(all_levels_played());
        code_ = drawn_code();
        score_ = score;
    }
    // Runs even when an assertion in SetUp failed; removing a file that was never made is no
    // error.
    void TearDown() override {
        std::filesystem::remove(path_);
        HeadlessGame::TearDown();
    }

    // The code with one character at the position changed to another that
    // can stand there: the same digit table for a digit, the same filler table
    // for a filler.
    std::string edited_at(int position) const {
        const CodePosition slot = kCodeLayout[position];
        const char *table = slot.carries_digit ? kDigitTables[slot.table] : kFillerTables[slot.table];
        std::string edited = code_;
        // Tries the table's entries in turn until the code differs. If the position already holds
        // table[0], the first pass changes nothing and the second puts table[1] there. The table
        // must therefore hold at least one other character.
        for (int entry = 0; edited == code_; entry++) {
            edited[position] = table[entry];
        }
        return edited;
    }

    // The process number keeps cases that ctest runs side by side from writing to the same file.
    const std::string path_ = ::testing::TempDir() + "twinflip-recorded-" + std::to_string(getpid()) + ".replay";
    std::string code_;
    int32_t score_ = 0;
};

TEST_F(RecordedGame, TheVerifierPlaysItToTheCodeTheGameDrew) {
    const std::string shown = "levels played: 150\nscore: " + std::to_string(score_) + "\ncode: " + code_ + "\n";
    const int units = 2;   // the code's position of the score's units
    const int filler = 0;  // one of its filler positions
    // Guards the two positions above: should the code's layout change, the test stops here instead
    // of editing a character of the wrong kind.
    ASSERT_TRUE(kCodeLayout[units].carries_digit && kCodeLayout[units].table == 0);
    ASSERT_FALSE(kCodeLayout[filler].carries_digit);
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err_has;
    } cases[] = {
        {"the replay alone", {"--replay", path_}, 0, shown, ""},
        {"the code it drew", {"--replay", path_, code_}, 0, shown, ""},
        {"another score", {code_.substr(0, units) + edited_at(units).substr(units), "--replay=" + path_}, 2, "",
         "but replay '" + path_ + "' scores " + std::to_string(score_)},
        {"other fillers", {"--replay", path_, edited_at(filler)}, 2, "",
         "other filler characters than the code it draws, '" + code_ + "'"},
        {"a pasted space", {"--replay", path_, " " + code_}, 2, "", "' " + code_ + "' is not a code the game wrote"},
    };
    for (const auto &c : cases) {
        const Outcome result = run(kVerifier, c.arguments);
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.name;
        if (c.err_has.empty()) {
            EXPECT_EQ(result.err, "") << c.name;
        } else {
            EXPECT_NE(result.err.find(c.err_has), std::string::npos) << c.name << ": " << result.err;
        }
    }
}

TEST_F(RecordedGame, CutShortItEndsBeforeTheClosingScreen) {
    // The file as a game that crashed at level 10 would have left it.
    std::string text = file_text(path_);
    // A fifteenth of the file stands for 10 of 150 levels, moved on to the next line break. With
    // 30000 bytes the search starts at 2000; a break found at 2010 leaves 2011 bytes, ending in a
    // whole line. The share is only rough, so the level in the message is not compared.
    const size_t level_ten = text.find("\n", text.size() / 15);
    text.resize(level_ten + 1);
    // The temporary stream closes at the end of this statement, so the shortened file is complete
    // before the verifier opens it.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;

    // With no code to check, a replay that stops early is still an answer: status 0, and the
    // reason for the missing code on standard output.
    const Outcome alone = run(kVerifier, {"--replay", path_});
    EXPECT_EQ(alone.status, 0);
    EXPECT_NE(alone.out.find("code: none: replay '" + path_ + "' ends before the closing screen, at level "),
              std::string::npos)
        << alone.out;
    // With a code claimed, the same file cannot bear it out, so the reason moves to standard error
    // and the status is 2.
    const Outcome claimed = run(kVerifier, {"--replay", path_, code_});
    EXPECT_EQ(claimed.status, 2);
    EXPECT_NE(claimed.err.find("ends before the closing screen, at level "), std::string::npos) << claimed.err;

    text.resize(text.size() - 3);  // and cut inside a line
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    // A replay torn inside a line gets a different message from one that merely stops early after
    // a whole line.
    const Outcome torn = run(kVerifier, {"--replay", path_, code_});
    EXPECT_EQ(torn.status, 2);
    EXPECT_NE(torn.err.find("(cut short?)"), std::string::npos) << torn.err;
}

}  // namespace
