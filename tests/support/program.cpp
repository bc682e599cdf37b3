// SPDX-License-Identifier: MIT
// program.cpp -- running a program to its end from a headless test.
#include "support/program.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program as a child process and gathers its exit status and output. Both streams go to
// temporary files, not pipes, so the child cannot block on a full pipe while the parent waits; the
// files are read and removed once it has ended. Arguments and environment are laid out before the
// fork, leaving the child only to redirect its output and start the program.
extern char **environ;

namespace {

std::string read_and_remove(const std::string &path) {
    const std::string text = file_text(path);
    std::remove(path.c_str());
    return text;
}

// "DISPLAY=:0" gives "DISPLAY"; an entry without an equals sign is returned whole.
std::string name_of(const std::string &variable) { return variable.substr(0, variable.find('=')); }

}  // namespace

std::string file_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

ProgramRun run_program(const std::string &program, const std::vector<std::string> &arguments,
                       const std::vector<std::string> &environment, const std::string &out_path) {
    char out_pattern[] = "/tmp/twinflip-run-out-XXXXXX";
    char err_pattern[] = "/tmp/twinflip-run-err-XXXXXX";
    // mkstemp writes the real name over the X's, so these arrays are the paths read back later.
    const int out_file = mkstemp(out_pattern);
    const int err_file = mkstemp(err_pattern);

    std::vector<std::string> variables;
    for (char **entry = environ; *entry != nullptr; entry++) {
        const std::string variable = *entry;
        // Only the inherited DISPLAY is dropped; one passed in `environment` would still be added.
        bool replaced = name_of(variable) == "DISPLAY";
        for (const std::string &given : environment) {
            replaced = replaced || name_of(given) == name_of(variable);
        }
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char *> envp;
    // The pointers refer into the strings in `variables`, so the list must not grow from here on.
    for (std::string &variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        // Opened without O_CREAT, so a given path has to exist already.
        const int out = out_path.empty() ? out_file : open(out_path.c_str(), O_WRONLY);
        if (out < 0 || dup2(out, 1) < 0 || dup2(err_file, 2) < 0) {
            // _exit leaves the parent's buffered output and exit handlers, copied by the fork,
            // alone. Status 126 means the redirection failed, 127 that the program could not be
            // started.
            _exit(126);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(out_file);
    close(err_file);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status and gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_and_remove(out_pattern),
            read_and_remove(err_pattern)};
}
