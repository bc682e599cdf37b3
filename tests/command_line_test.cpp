// SPDX-License-Identifier: MIT
// The command lines of the game and of twinflip-code: what each run prints,
// on which stream, and its exit status. The programs themselves are run,
// without a display, so an answer that needed a window would show.
#include "command_line.h"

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

extern char **environ;

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string file_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a program with the given arguments and no DISPLAY in its environment.
Outcome run(const std::string &program, const std::vector<std::string> &arguments) {
    // ctest runs the cases side by side, each in a process of its own.
    const std::string stem = ::testing::TempDir() + "twinflip-command-line-" + std::to_string(getpid());
    const std::string out_path = stem + ".out";
    const std::string err_path = stem + ".err";
    std::vector<std::string> environment;
    for (char **entry = environ; *entry != nullptr; entry++) {
        if (std::string(*entry).rfind("DISPLAY=", 0) != 0) {
            environment.emplace_back(*entry);
        }
    }
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(126);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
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
    const std::string &program;
    std::vector<std::string> arguments;
    int status;
    std::string out_starts;  // standard output begins with this; the whole of it when exact
    bool exact_out;
    std::string err_has;  // standard error holds this, on one line; nothing when empty
};
void PrintTo(const RunCase &c, std::ostream *out) { *out << c.name; }

const RunCase kRuns[] = {
    {"GameVersion", kGame, {"--version"}, 0, "twinflip " TWINFLIP_VERSION "\n", true, ""},
    {"GameHelp", kGame, {"--help"}, 0, "usage: twinflip [--help | --version]\n", false, ""},
    {"GameUnknownOption", kGame, {"--fullscreen"}, 2, "", true, "twinflip: unknown option '--fullscreen'"},
    {"GameStrayArgument", kGame, {"level9"}, 2, "", true, "twinflip: unexpected argument 'level9'"},
    {"VerifierVersion", kVerifier, {"--version"}, 0, "twinflip-code " TWINFLIP_VERSION "\n", true, ""},
    {"VerifierHelp", kVerifier, {"--help"}, 0, "usage: twinflip-code [--help | --version] CODE\n", false, ""},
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
        EXPECT_EQ(result.out.rfind(c.out_starts, 0), 0u) << result.out;
    }
    if (c.err_has.empty()) {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_NE(result.err.find(c.err_has), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLineRun, ::testing::ValuesIn(kRuns),
                         [](const auto &info) { return std::string(info.param.name); });

// How the arguments are read, whichever program reads them.
TEST(CommandLine, ReadsOptionsAndOperandsInAnyOrder) {
    const struct {
        std::vector<const char *> arguments;
        Request request;
        std::vector<std::string> operands;
    } cases[] = {
        {{}, Request::kRun, {}},
        {{"CODE"}, Request::kRun, {"CODE"}},
        {{"CODE", "--version"}, Request::kVersion, {"CODE"}},
        {{"--help", "--bogus"}, Request::kHelp, {}},
        {{"--bogus", "--help"}, Request::kMistake, {}},
        {{"--", "--help"}, Request::kRun, {"--help"}},
        {{"-"}, Request::kRun, {"-"}},
    };
    for (const auto &c : cases) {
        std::vector<const char *> argv{"program"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const CommandLine line = read_command_line(static_cast<int>(argv.size()), argv.data(), 1);
        EXPECT_EQ(line.request, c.request) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(line.operands, c.operands) << ::testing::PrintToString(c.arguments);
    }
}

}  // namespace
