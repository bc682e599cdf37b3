// SPDX-License-Identifier: MIT
// program.h -- one of the game's programs run to its end from a headless
// test, without a display: its exit status and what it wrote; and the files
// and texts the programs leave, read back.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
    int status;  // the exit status, or -1 if it did not exit
    std::string out;
    std::string err;
};

// Runs the program with the arguments, without DISPLAY, with the given
// environment variables ("NAME=value") set or replaced. Its standard output
// goes to a file that is read back, or to `out_path` when one is given
// (/dev/full, say), and then `out` is empty.
ProgramRun run_program(const std::string &program, const std::vector<std::string> &arguments,
                       const std::vector<std::string> &environment = {}, const std::string &out_path = "");

// The whole of a file, byte for byte; empty when it cannot be read.
std::string file_text(const std::string &path);

// The lines of a text, without their newlines; a last line without one
// counts, and a newline at the very end makes no empty line after it.
std::vector<std::string> lines_of(const std::string &text);
