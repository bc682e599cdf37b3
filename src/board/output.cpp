// SPDX-License-Identifier: MIT
// output.cpp -- the output seam, bound to standard output.
#include "board/output.h"

#include <cstdio>

namespace {

void write_to_standard_output(const char *text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

}  // namespace

void (*write_output)(const char *text) = write_to_standard_output;
