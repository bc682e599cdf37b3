// SPDX-License-Identifier: MIT
// text.h -- the small pieces the game's own files are written in: a line as
// fields between one separator, and a moment as UTC text.
#pragma once

#include <ctime>
#include <string>
#include <vector>

// The fields of a line between single separators: "a\tb" is {"a", "b"}, and
// an empty line one empty field.
std::vector<std::string> split_at(const std::string &line, char separator);

// The moment in UTC, in strftime's `format`; empty for a moment the system
// cannot put into a calendar.
std::string utc_text(std::time_t when, const char *format);

// The moment as every file and report of the game writes it, to the second:
// "2026-12-16T17:57:25Z".
std::string utc_stamp(std::time_t when);
