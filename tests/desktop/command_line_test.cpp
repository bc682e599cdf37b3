// SPDX-License-Identifier: MIT
// The command lines of the game and of twinflip-code: what each run prints,
// on which stream, and its exit status. The programs themselves are run,
// without a display, so an answer that needed a window would show.
#include "desktop/command_line.h"
#include "game/code_tables.h"
#include "game/ending.h"
#include "game/frame.h"
#include "game/input.h"
#include "game/level.h"
#include "replay/replay.h"
#include "replay/replay_check.h"
#include "replay/replay_input.h"
#include "sound/sound.h"
#include "support/headless.h"
#include "support/player.h"
#include "support/program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Outcome = ProgramRun;

// A folder of the test program's own, for files the runs read or leave,
// removed when the program ends.
std::string scratch;

// Cleans up once, after the last test has finished, because several tests share the folder and
// gtest runs an environment's TearDown only when all of them are done.
class ScratchFolder : public ::testing::Environment {
public:
    // The string stays empty when no test that was run asked for the folder, for instance under a
    // filter, and then there is nothing to remove.
    void TearDown() override {
        if (!scratch.empty()) {
            std::filesystem::remove_all(scratch);
        }
    }
};
// Registers the environment while globals are initialised, so it is in place before the tests
// start. The pointer exists only to make that call happen; gtest owns the object and deletes it,
// so nothing here may.
const auto *const kScratch = ::testing::AddGlobalTestEnvironment(new ScratchFolder);

// Makes the folder at the first call and hands out the same one afterwards, so the runs of one
// test process share it. Names inside it must therefore differ between tests, or be written anew
// by each test that uses them.
std::string scratch_folder() {
    if (scratch.empty()) {
        // A writable array, not a pointer to a literal, because mkdtemp replaces the six X
        // characters in place, giving for example /tmp/twinflip-command-line-a1B2c3, and creates
        // the folder under that name.
        char pattern[] = "/tmp/twinflip-command-line-XXXXXX";
        scratch = mkdtemp(pattern);
    }
    return scratch;
}

// Runs a program with the given arguments, without a display, its data
// folder in the scratch folder.
Outcome run(const std::string &program, const std::vector<std::string> &arguments,
            const std::string &out_path = "") {
    // Pointing XDG_DATA_HOME into the scratch folder keeps the runs away from the data of whoever
    // runs the tests. An out_path such as /dev/full names where standard output goes; with the
    // default empty one the tests read it from the outcome.
    return run_program(program, arguments, {"XDG_DATA_HOME=" + scratch_folder() + "/data"}, out_path);
}

// These strings are built at start-up, in the order written, and the tables below both copy from
// them and refer to them, so they must stay above kRuns.
const std::string kGame = TWINFLIP_GAME;
const std::string kVerifier = TWINFLIP_CODE_TOOL;
// Ends with a slash so that a file name can be appended directly; by itself it also serves as the
// folder given in the VerifierReplayAFolder row.
const std::string kReplays = TWINFLIP_TEST_SOURCE_DIR "/replays/";

// One run and what it must answer. An empty out_starts with exact_out true demands silence on
// standard output; with exact_out false it would accept any output, since every string begins with
// the empty one.
struct RunCase {
    const char *name;
    // A reference, not a copy, so a row must name a string that outlives it, such as the globals
    // kGame and kVerifier; a temporary would leave it dangling.
    const std::string &program;
    std::vector<std::string> arguments;
    int status;
    std::string out_starts;  // standard output begins with this; the whole of it when exact
    bool exact_out;
    std::string err_has;  // standard error holds this, on one line; nothing when empty
};
// Lets gtest show a failing row by its name instead of dumping the bytes of the struct. It is
// found through the argument's type, so it has to stay in the same namespace as RunCase.
void PrintTo(const RunCase &c, std::ostream *out) { *out << c.name; }

// Just the first line of the help, compared as a prefix, so the text that follows can change
// without touching these tests. The newline is part of it: an option added to the usage line does
// fail here.
const char kGameHelpStart[] = "usage: twinflip [--scale N|auto] [--seed N] [--record FILE] [--no-history]\n";
const char kVerifierHelpStart[] = "usage: twinflip-code [--] CODE\n";

// clang-format off
const RunCase kRuns[] = {
    {"GameVersion", kGame, {"--version"}, 0, "twinflip " TWINFLIP_VERSION "\n", true, ""},
    {"GameVersionShort", kGame, {"-V"}, 0, "twinflip " TWINFLIP_VERSION "\n", true, ""},
    {"GameHelp", kGame, {"--help"}, 0, kGameHelpStart, false, ""},
    {"GameHelpShort", kGame, {"-h"}, 0, kGameHelpStart, false, ""},
    {"GameUnknownOption", kGame, {"--fullscreen"}, 2, "", true, "twinflip: unknown option '--fullscreen'"},
    {"GameUnknownShortOption", kGame, {"-x"}, 2, "", true, "twinflip: unknown option '-x'"},
    {"GameStrayArgument", kGame, {"level9"}, 2, "", true, "twinflip: unexpected argument 'level9'"},
    // Refused before any window opens: without a display, opening one fails otherwise.
    {"GameRecordWithoutFile", kGame, {"--record"}, 2, "", true, "twinflip: option '--record' needs a file"},
    {"GameRecordTwice", kGame, {"--record=a", "--record", "b"}, 2, "", true, "option '--record' given twice"},
    {"GameRecordIntoNoFolder", kGame, {"--record", "/nonexistent/game.replay"}, 2, "", true,
     "twinflip: cannot create the replay '/nonexistent/game.replay': No such file or directory"},
    {"GameReplayMissing", kGame, {"--replay", "/nonexistent.replay"}, 2, "", true,
     "twinflip: replay '/nonexistent.replay' cannot be read: No such file or directory"},
    {"GameReplayAFolder", kGame, {"--replay", "/tmp"}, 2, "", true, "replay '/tmp' cannot be read: it is a folder"},
    {"GameReplayOfAnotherKind", kGame, {"--replay=" TWINFLIP_TEST_SOURCE_DIR "/desktop/command_line_test.cpp"}, 2, "", true,
     "command_line_test.cpp' is not a twinflip replay"},
    // A scale or speed the game has not is refused before a window opens.
    {"GameScaleZero", kGame, {"--scale", "0"}, 2, "", true, "the scale is a whole number from 1 to 4 or 'auto', not '0'"},
    {"GameScaleFive", kGame, {"--scale=5"}, 2, "", true, "not '5'"},
    {"GameScaleInWords", kGame, {"--scale", "two"}, 2, "", true, "not 'two'"},
    {"GameScaleNegative", kGame, {"--scale", "-1"}, 2, "", true, "not '-1'"},
    {"GameScaleWithASign", kGame, {"--scale", "+2"}, 2, "", true, "not '+2'"},
    {"GameScaleMissing", kGame, {"--scale"}, 2, "", true, "option '--scale' needs a scale"},
    {"GameSpeedWithoutAReplay", kGame, {"--speed", "8"}, 2, "", true, "option '--speed' goes with '--replay'"},
    {"GameNoSkipWithoutAReplay", kGame, {"--no-skip"}, 2, "", true, "option '--no-skip' goes with '--replay'"},
    {"GameSpeedZero", kGame, {"--replay", "x.replay", "--speed", "0"}, 2, "", true, "from 1 to 16, not '0'"},
    {"GameSpeedTooFast", kGame, {"--replay", "x.replay", "--speed", "17"}, 2, "", true, "not '17'"},
    {"GameSpeedInWords", kGame, {"--replay", "x.replay", "--speed", "8x"}, 2, "", true, "not '8x'"},
    {"GameSeedWithAReplay", kGame, {"--seed", "7", "--replay", "x.replay"}, 2, "", true,
     "option '--seed' goes without '--replay': a replay is dealt from its own"},
    {"GameSeedMissing", kGame, {"--seed"}, 2, "", true, "option '--seed' needs a seed"},
    {"GameScoresWithMore", kGame, {"--scores", "--scale", "2"}, 2, "", true, "option '--scores' goes alone"},
    {"VerifierVersion", kVerifier, {"--version"}, 0, "twinflip-code " TWINFLIP_VERSION "\n", true, ""},
    {"VerifierVersionShort", kVerifier, {"-V"}, 0, "twinflip-code " TWINFLIP_VERSION "\n", true, ""},
    {"VerifierHelp", kVerifier, {"--help"}, 0, kVerifierHelpStart, false, ""},
    {"VerifierHelpShort", kVerifier, {"-h"}, 0, kVerifierHelpStart, false, ""},
    {"VerifierReplayWithoutFile", kVerifier, {"--replay"}, 2, "", true, "option '--replay' needs a file"},
    {"VerifierSummaryWithoutReplay", kVerifier, {"--summary", "TcAL2HnaBkvE"}, 2, "", true,
     "option '--summary' goes with '--replay'"},
    {"VerifierUnknownOption", kVerifier, {"-x"}, 2, "", true, "twinflip-code: unknown option '-x'"},
    {"VerifierNoCode", kVerifier, {}, 2, "", true, "twinflip-code: no code given"},
    {"VerifierTwoCodes", kVerifier, {"TcAL2HnaBkvE", "TEAL2HnaBkvE"}, 2, "", true, "unexpected argument"},
    // A code holds (0) or is refused (1).
    {"VerifierRealCode", kVerifier, {"TcAL2HnaBkvE"}, 0, "270589\n", true, ""},
    {"VerifierAboveTheHighestScore", kVerifier, {"TEALFHYaSkUE"}, 1, "", true,
     "'TEALFHYaSkUE' is not a code the game wrote: it reads 999999, more than the 286140"},
    {"VerifierPastedSpace", kVerifier, {" TcAL2HnaBkvE"}, 1, "", true, "' TcAL2HnaBkvE'"},
    {"VerifierWrongCase", kVerifier, {"tcAL2HnaBkvE"}, 1, "", true, "upper and lower case differ"},
    // A replay holds (0), is refused (1), or cannot be read (2).
    {"VerifierFinishedReplay", kVerifier, {"--replay", kReplays + "solved.replay"}, 0,
     "game version: 1.0\nlevels played: 150\nscore: 279693\ncode: 9EmX2GYaBP0E\nfingerprint: 31a90952cb960062\n", true, ""},
    {"VerifierFinishedReplayAndItsCode", kVerifier, {"--replay", kReplays + "solved.replay", "9EmX2GYaBP0E"}, 0,
     "game version: 1.0\nlevels played: 150\n", false, ""},
    {"VerifierFinishedReplayAndAnotherScore", kVerifier, {"--replay", kReplays + "solved.replay", "TcAL2HnaBkvE"}, 1,
     "game version: 1.0\n", false, "'TcAL2HnaBkvE' carries 270589, but replay '"},
    {"VerifierUnfinishedReplay", kVerifier, {"--replay", kReplays + "left_with_esc.replay"}, 1,
     "game version: 1.0\nlevels played: 3\nscore: 0\ncode: none\nfingerprint: ", false,
     "left_with_esc.replay' ends before the closing screen, so it draws no code: the player left during level 3 "
     "(line 22 quits at look 230); 3 of the 3 levels played failed, the first level 0 (its last move at line 10)"},
    {"VerifierUnfinishedReplayAndACode", kVerifier, {"--replay", kReplays + "left_with_esc.replay", "TcAL2HnaBkvE"}, 1,
     "game version: 1.0\n", false, "ends before the closing screen, so it draws no code: the player left during level 3"},
    {"VerifierNotAReplay", kVerifier, {"--replay", kReplays + "outcomes.tsv"}, 1, "", true,
     "outcomes.tsv' is not a twinflip replay"},
    {"VerifierReplayMissing", kVerifier, {"--replay", "/nonexistent.replay"}, 2, "", true,
     "replay '/nonexistent.replay' cannot be read: No such file or directory"},
    {"VerifierReplayNotAFile", kVerifier, {"--replay", "/dev/zero"}, 2, "", true,
     "twinflip-code: replay '/dev/zero' cannot be read: it is a character device, not a regular file"},
    {"VerifierReplayAFolder", kVerifier, {"--replay", kReplays}, 2, "", true, "cannot be read: it is a folder"},
    {"VerifierReplayWithAWrongCode", kVerifier, {"--replay", kReplays + "solved.replay", "9EmX2GYaBP0"}, 1, "", true,
     "'9EmX2GYaBP0' is not a code the game wrote: it has 11 characters"},
    {"VerifierSummary", kVerifier, {"--summary", "--replay", kReplays + "solved.replay"}, 0,
     "level\tsize\tbudget\toutcome\tpoints\tmeter\t", false, ""},
    {"VerifierSummaryAndItsCode", kVerifier, {"--summary", "--replay", kReplays + "solved.replay", "--", "9EmX2GYaBP0E"}, 0,
     "level\tsize\tbudget\toutcome\tpoints\tmeter\t", false, ""},
    {"VerifierCodeAfterDashes", kVerifier, {"--", "TcAL2HnaBkvE"}, 0, "270589\n", true, ""},
    {"VerifierOptionAfterDashes", kVerifier, {"--", "-V"}, 1, "", true, "'-V' begins with '-', as no code does"},
    {"VerifierVersionNotAlone", kVerifier, {"TcAL2HnaBkvE", "-V"}, 2, "", true, "option '-V' goes alone"},
    {"VerifierHelpNotAlone", kVerifier, {"--help", "--replay", kReplays + "solved.replay"}, 2, "", true,
     "option '--help' goes alone"},
    {"VerifierEntriesWithACode", kVerifier, {"--entries", "table.tsv", "TcAL2HnaBkvE"}, 2, "", true,
     "option '--entries' takes the codes from its table"},
    {"VerifierDatesWithoutEntries", kVerifier, {"--from", "2026-12-01", "TcAL2HnaBkvE"}, 2, "", true,
     "go with '--entries'"},
    {"VerifierEntriesMissing", kVerifier, {"--entries", "/nonexistent.tsv"}, 2, "", true,
     "the table of entries '/nonexistent.tsv' cannot be read: No such file or directory"},
    {"VerifierEntriesBadDate", kVerifier, {"--entries", kReplays + "outcomes.tsv", "--until", "2026-02-30"}, 2, "", true,
     "option '--until' takes a date, YYYY-MM-DD (or YYYY-MM-DDTHH:MM:SSZ), not '2026-02-30'"},
};
// clang-format on

class CommandLineRun : public ::testing::TestWithParam<RunCase> {};

// Checks each row of kRuns on three points: the status, standard output and standard error. Both
// streams are checked in every row, so an answer that is right but printed on the wrong stream
// fails as well.
TEST_P(CommandLineRun, AnswersOnTheRightStreamWithItsStatus) {
    const RunCase &c = GetParam();
    const Outcome result = run(c.program, c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.exact_out) {
        EXPECT_EQ(result.out, c.out_starts);
    } else {
        // Searching backwards from position 0 can match only at position 0, so this asks whether
        // the output begins with the text, without scanning the rest.
        EXPECT_EQ(result.out.rfind(c.out_starts, 0), 0u) << result.out;
    }
    // A row without an expected message demands an empty standard error, so a stray warning in a
    // successful run fails the test.
    if (c.err_has.empty()) {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_NE(result.err.find(c.err_has), std::string::npos) << result.err;
        // The first newline must also be the last character, so the message is one finished line.
        // An empty string would pass too, because size() - 1 wraps round to npos, but then the
        // search above has already failed.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
    }
}

// The row's name becomes part of the test's name, so gtest requires names that are unique within
// the table and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Programs, CommandLineRun, ::testing::ValuesIn(kRuns),
                         [](const auto &test) { return std::string(test.param.name); });

// An answer that cannot be written is no answer: a full disk or a closed
// pipe is reported in one line, and the status says the program failed.
struct FullCase {
    // Names the test, as in RunCase. There is no expected status or text here, because every row
    // must fail in the same way.
    const char *name;
    // Bound to a global for the same reason as in RunCase: the rows keep a reference to the path.
    const std::string &program;
    std::vector<std::string> arguments;
};
// Needed beside the one for RunCase, since gtest picks the printer by the type of the parameter.
void PrintTo(const FullCase &c, std::ostream *out) { *out << c.name; }

// A fixture of its own because a parameterised fixture is tied to one parameter type, and these
// rows are FullCase.
class WrittenToAFullDevice : public ::testing::TestWithParam<FullCase> {};

TEST_P(WrittenToAFullDevice, FailsWithTheReason) {
    // Opening /dev/full succeeds and every write to it fails with "no space left", which stands in
    // for a full disk. With buffered output the failure may appear only at the final flush, so a
    // program that does not check that flush would exit with 0 here.
    const Outcome result = run(GetParam().program, GetParam().arguments, "/dev/full");
    // The status must be 2 even for VerifierCode and VerifierReplay, whose code and replay hold
    // and give 0 in kRuns: a verdict nobody could read must not count as one, and 1 would say the
    // entry was refused.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("cannot write to standard output: No space left on device"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
}

// One row for each kind of answer, from a single line to a whole summary, since each may be
// written by its own piece of code. A new option that prints something belongs here too.
INSTANTIATE_TEST_SUITE_P(
    Answers, WrittenToAFullDevice,
    ::testing::Values(
        FullCase{"GameHelp", kGame, {"--help"}}, FullCase{"GameVersion", kGame, {"-V"}},
        FullCase{"GameScores", kGame, {"--scores"}}, FullCase{"VerifierHelp", kVerifier, {"-h"}},
        FullCase{"VerifierCode", kVerifier, {"TcAL2HnaBkvE"}},
        FullCase{"VerifierReplay", kVerifier, {"--replay", kReplays + "solved.replay"}},
        FullCase{"VerifierSummary", kVerifier, {"--summary", "--replay", kReplays + "solved.replay"}},
        FullCase{"VerifierEntries", kVerifier, {"--entries", kReplays + "entries.tsv"}}),
    [](const auto &test) { return std::string(test.param.name); });

// --record makes a new file, or nothing: a file there is left as it was,
// and a file made for a game that then cannot start (no display here) goes.
TEST(Record, NeverWritesOverAFileNorLeavesOneForAGameThatDidNotStart) {
    const std::string existing = scratch_folder() + "/existing.replay";
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the program starts. The other files written this way in these tests rely on the same thing.
    std::ofstream(existing) << "the player's own\n";
    const Outcome refused = run(kGame, {"--record", existing});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "twinflip: cannot create the replay '" + existing +
                               "': File exists (a replay is never written over a file)\n");
    // The message alone would not prove the file untouched: opening it for writing could have
    // emptied it before the refusal, so the content is read back.
    EXPECT_EQ(file_text(existing), "the player's own\n");

    const std::string fresh = scratch_folder() + "/fresh.replay";
    const Outcome no_display = run(kGame, {"--record", fresh});
    // A status other than the 2 of a refused command line shows that the arguments were accepted
    // and the run failed later, when the game needed its display. Only such a run tests that the
    // new file is taken away again.
    EXPECT_EQ(no_display.status, 255) << no_display.err;
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

// A code sent in is read as a code wherever it stands: an option put in its
// place never answers for the file, which is checked or refused, never
// passed over with status 0.
TEST(CodePlace, AnOptionWhereTheCodeGoesNeverPassesUnchecked) {
    const std::string junk = scratch_folder() + "/junk.replay";
    std::string bytes;
    // A fixed seed gives the same bytes on every run with the same C library, so a failure can be
    // repeated.
    std::srand(5);
    for (int i = 0; i < 3000; i++) {
        bytes += static_cast<char>(std::rand() % 256);
    }
    std::ofstream(junk, std::ios::binary) << bytes;
    // Two files, six words and two forms make 24 runs. The junk must not pass because an option
    // was answered instead; the good replay shows that the word itself is refused, as the file
    // would hold on its own.
    for (const std::string &file : {junk, kReplays + "solved.replay"}) {
        for (const std::string &code :
             std::vector<std::string>{"-V", "--help", "-h", "--", "--summary", "-x"}) {
            // Each word is tried bare and after "--". With the dashes it can only be an operand;
            // without them it stands where the code goes, directly after the file, and must not be
            // obeyed as an option.
            for (const bool dashes : {false, true}) {
                std::vector<std::string> arguments{"--replay", file};
                if (dashes) {
                    arguments.push_back("--");
                }
                arguments.push_back(code);
                const Outcome result = run(kVerifier, arguments);
                // Adds the full argument list to any failure below, since the loops would
                // otherwise leave unclear which of the runs failed.
                SCOPED_TRACE(::testing::PrintToString(arguments));
                EXPECT_NE(result.status, 0) << result.out;
                // An empty standard output rules out the version, the help and the summary, any of
                // which could be taken for an answer about the file.
                EXPECT_EQ(result.out, "");
                EXPECT_NE(result.err, "");
                // A code the game cannot write is "no" (1); a bare "--" with
                // no code after it is a command line to mend (2).
                EXPECT_EQ(result.status, code == "--" && !dashes ? 2 : 1) << result.err;
            }
        }
    }
}

// A replay only a newer twinflip reads cannot be checked here: trouble (2),
// never a refusal (1), so "keep what exits 0, drop what exits 1" drops no
// genuine entry.
TEST(NewerReplay, CannotBeCheckedHere) {
    const std::string solved = file_text(kReplays + "solved.replay");
    // Starts at the first newline and keeps it, so a new header can be put straight in front and
    // the remaining lines stay exactly as they were.
    const std::string body = solved.substr(solved.find('\n'));
    // Each header raises a different one of the two numbers, 9.9 in one and 2 in the other, so
    // either alone must be enough to give status 2.
    for (const std::string &header :
         std::vector<std::string>{"twinflip-replay 1 9.9", "twinflip-replay 2 1.0"}) {
        const std::string path = scratch_folder() + "/newer.replay";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << header + body;
        // The code is the one solved.replay draws, so nothing but the header gives a reason to
        // stop: with the original header this claim exits 0 in kRuns.
        const Outcome result = run(kVerifier, {"--replay", path, "--", "9EmX2GYaBP0E"});
        EXPECT_EQ(result.status, 2) << header << ": " << result.err;
        EXPECT_NE(result.err.find("newer than this"), std::string::npos) << result.err;
    }
}

// How the arguments are read, whichever program reads them.
TEST(CommandLine, ReadsOptionsAndOperandsInAnyOrder) {
    // Each row gives the arguments after the program name and what must be read from them. Rows
    // that leave out the last two members expect no replay file and no summary.
    const struct {
        std::vector<const char *> arguments;
        Request request;
        std::vector<std::string> operands;
        const char *replay = nullptr;  // the file given with --replay
        bool summary = false;
    } cases[] = {
        {{}, Request::kRun, {}},
        {{"CODE"}, Request::kRun, {"CODE"}},
        {{"CODE", "--version"}, Request::kVersion, {"CODE"}},
        {{"-V"}, Request::kVersion, {}},
        {{"-h", "--bogus"}, Request::kHelp, {}},
        {{"--help", "--bogus"}, Request::kHelp, {}},
        {{"--bogus", "--help"}, Request::kMistake, {}},
        {{"--", "--help"}, Request::kRun, {"--help"}},
        {{"--", "-h"}, Request::kRun, {"-h"}},
        {{"-"}, Request::kRun, {"-"}},
        {{"--replay", "game", "CODE"}, Request::kRun, {"CODE"}, "game"},
        {{"CODE", "--replay=game"}, Request::kRun, {"CODE"}, "game"},
        {{"--replay", "--help"}, Request::kRun, {}, "--help"},  // a file may be called anything
        {{"--summary", "--replay", "game"}, Request::kRun, {}, "game", true},
        {{"--summary=yes"}, Request::kMistake, {}},  // a flag takes no value
        {{"--replay="}, Request::kMistake, {}},
        {{"--replay"}, Request::kMistake, {}},
        {{"--replay", "a", "--replay", "b"}, Request::kMistake, {}},
        {{"--record", "game"}, Request::kMistake, {}},  // not an option of this program
    };
    for (const auto &c : cases) {
        // A name goes first, as in the argv of main, because reading starts after it. Unlike
        // main's, this array has no null pointer at its end, so the reader has to stop by the
        // count.
        std::vector<const char *> argv{"program"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        // The option with a description, "a file", takes a value; the one without is a flag. That
        // is why "--replay --help" reads "--help" as the file, while "--summary=yes" is a mistake.
        const CommandLine line = read_command_line(static_cast<int>(argv.size()), argv.data(), 1,
                                                   {{"--replay", "a file"}, {"--summary"}});
        // Order decides when help meets a mistake: "-h --bogus" asks for help because reading ends
        // at the first, while "--bogus --help" is a mistake.
        EXPECT_EQ(line.request, c.request) << ::testing::PrintToString(c.arguments);
        // Operands are compared for every kind of request. For "CODE --version" the code is kept
        // beside kVersion, so a program can still see that the option did not stand alone.
        EXPECT_EQ(line.operands, c.operands) << ::testing::PrintToString(c.arguments);
        // The options are compared only for a command line that is to be run; with help, the
        // version or a mistake, the rows say nothing about them.
        if (line.request == Request::kRun) {
            // EXPECT_STREQ takes two null pointers as equal and a null and a string as different,
            // so rows without a replay need no case of their own.
            EXPECT_STREQ(line.value("--replay"), c.replay) << ::testing::PrintToString(c.arguments);
            EXPECT_EQ(line.has("--summary"), c.summary) << ::testing::PrintToString(c.arguments);
        }
    }
}

// A whole game played headless and recorded into a file, the code it drew,
// and twinflip-code checking claims against that file.
class RecordedGame : public HeadlessGame {
protected:
    // Plays and records the game anew for each test, so one test may cut the file without
    // affecting the other. A failed ASSERT here ends the set-up, and gtest then skips the test
    // body but still calls TearDown.
    void SetUp() override {
        HeadlessGame::SetUp();
        draw_into_one_pixel();
        // The same number seeds the generator and goes into the recording. They must agree: a
        // replay is dealt from its own seed, and with another one the recorded input would meet
        // different levels.
        std::srand(31);
        load_samples();
        FILE *file = std::fopen(path_.c_str(), "w");
        ASSERT_NE(file, nullptr);
        // Recording has to start before the first level is played, or the file would lack the
        // beginning of the game.
        ASSERT_TRUE(record_input(file, 31));
        ASSERT_TRUE(play_solving_every_level());
        // Closing writes out what is still buffered. The verifier is another process and reads the
        // file from disk, so it would otherwise find the end missing.
        std::fclose(file);
        ASSERT_TRUE(all_levels_played());
        // The code and score are taken from the game just played, not from a replay of it, so the
        // tests compare the verifier with an independent result.
        code_ = drawn_code();
        score_ = score;
    }
    // The file goes before the base class takes down the game; removing one that was never made is
    // no error, so this also works after a set-up that failed early.
    void TearDown() override {
        std::filesystem::remove(path_);
        HeadlessGame::TearDown();
    }

    // The code with one character at the position changed to another that
    // can stand there: the same digit table for a digit, the same filler table
    // for a filler.
    std::string edited_at(int position) const {
        // Tries the table's entries in order until one changes the code. If the table began with
        // 'a', 'b' and the code had 'a' there, entry 0 would change nothing and entry 1 would give
        // 'b'. The loop has no other end, so the table must hold a character different from the
        // one in the code.
        const CodePosition slot = kCodeLayout[position];
        const char *table = slot.carries_digit ? kDigitTables[slot.table] : kFillerTables[slot.table];
        std::string edited = code_;
        for (int entry = 0; edited == code_; entry++) {
            edited[position] = table[entry];
        }
        return edited;
    }

    // Initialised when gtest constructs the fixture, before SetUp, so this is also where the
    // scratch folder gets made if no earlier test asked for it.
    const std::string path_ = scratch_folder() + "/recorded-" + std::to_string(getpid()) + ".replay";
    std::string code_;
    int32_t score_ = 0;
};

// Plays the recording twice, once in this process through check_replay and once through
// twinflip-code, and compares the printed report with the score and code the live game left. Only
// the fingerprint is taken from the check, as the game itself gives none here.
TEST_F(RecordedGame, TheVerifierPlaysItToTheCodeTheGameDrew) {
    ReplayCheck check;
    std::string problem;
    Replay replay;
    ASSERT_EQ(read_replay_file(path_.c_str(), replay, problem), ReplayFile::kRead) << problem;
    ASSERT_TRUE(check_replay(replay, check));
    // The version is that of this build, since the file was recorded a moment ago; the stored
    // replays in kRuns have 1.0 written out instead.
    const std::string shown =
        "game version: " TWINFLIP_VERSION "\nlevels played: 150\nscore: " + std::to_string(score_) +
        "\ncode: " + code_ + "\nfingerprint: " + check.fingerprint + "\n";
    const int units = 2;   // the code's position of the score's units
    const int filler = 0;  // one of its filler positions
    // The two positions are plain numbers, so the layout is checked first. If it changed, the
    // cases below would edit the wrong kind of character, and this stops the test with a clear
    // cause.
    ASSERT_TRUE(kCodeLayout[units].carries_digit && kCodeLayout[units].table == 0);
    ASSERT_FALSE(kCodeLayout[filler].carries_digit);
    // A claim that differs in score or fillers still gets the full report, because the replay
    // itself holds and only the claim is refused. The code with a space prints nothing, as it is
    // refused as a code before any report.
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err_has;
    } cases[] = {
        {"the replay alone", {"--replay", path_}, 0, shown, ""},
        {"the code it drew", {"--replay", path_, code_}, 0, shown, ""},
        {"another score",
         {code_.substr(0, units) + edited_at(units).substr(units), "--replay=" + path_},
         1,
         shown,
         "but replay '" + path_ + "' scores " + std::to_string(score_)},
        {"other fillers",
         {"--replay", path_, edited_at(filler)},
         1,
         shown,
         "other filler characters than the code it draws, '" + code_ + "'"},
        {"a pasted space", {"--replay", path_, " " + code_}, 1, "", "' " + code_ + "' has a space before it"},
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

// Covers two kinds of short file: one that ends after a complete line, which can be played up to
// there, and one that ends inside a line, which is reported as cut. Both give status 1.
TEST_F(RecordedGame, CutShortItEndsBeforeTheClosingScreen) {
    // The file as a game that crashed at level 10 would have left it.
    std::string text = file_text(path_);
    // The search starts a fifteenth of the way in, as 10 is to 150 levels, and goes on to the end
    // of that line. In a text of 150000 bytes with the next newline at 10012, the resize below
    // keeps 10013 bytes, newline included.
    const size_t level_ten = text.find("\n", text.size() / 15);
    text.resize(level_ten + 1);
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;

    const Outcome alone = run(kVerifier, {"--replay", path_});
    EXPECT_EQ(alone.status, 1);
    // The report ends without a code; the reason is said once, on standard error.
    EXPECT_NE(alone.out.find("code: none\nfingerprint: "), std::string::npos) << alone.out;
    const std::string reason =
        "replay '" + path_ +
        "' ends before the closing screen, so it draws no code: the file ends during level ";
    EXPECT_NE(alone.err.find(reason), std::string::npos) << alone.err;
    // The first and the last occurrence are at the same place, so the reason appears exactly once.
    EXPECT_EQ(alone.err.find(reason), alone.err.rfind(reason)) << alone.err;
    EXPECT_EQ(alone.out.find("ends before"), std::string::npos) << alone.out;
    // Even the code the full game really drew is refused, because a file without an ending draws
    // no code to compare it with.
    const Outcome claimed = run(kVerifier, {"--replay", path_, code_});
    EXPECT_EQ(claimed.status, 1);
    EXPECT_NE(
        claimed.err.find("ends before the closing screen, so it draws no code: the file ends during level "),
        std::string::npos)
        << claimed.err;

    // Takes off the final newline and the two characters before it, so the last line is no longer
    // whole. The message must then speak of the cut and not of the missing closing screen.
    text.resize(text.size() - 3);  // and cut inside a line
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    const Outcome torn = run(kVerifier, {"--replay", path_, code_});
    EXPECT_EQ(torn.status, 1);
    EXPECT_NE(torn.err.find("(cut short?)"), std::string::npos) << torn.err;
}

}  // namespace
