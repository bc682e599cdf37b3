// SPDX-License-Identifier: MIT
// text.h -- the small pieces the game's own files and messages are written
// in: a line as fields between one separator, a plain number, hundredths and
// a play time, a moment as UTC text and read back, a name quoted, a regular
// file read without waiting, and a file made new.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// The fields of a line between single separators: "a\tb" is {"a", "b"}, and
// an empty line one empty field.
std::vector<std::string> split_at(const std::string &line, char separator);

// Decimal digits alone, from one to `most_digits` (at most 19) of them,
// leading zeros and all: "007" reads as 7. False for anything else.
bool read_digits(const std::string &text, size_t most_digits, uint64_t &value);

// A number as the game writes one, in its files and on its command lines:
// decimal digits alone, at most ten of them, no sign, no leading zero ("0"
// itself is one), and here at most `largest`. Otherwise what is wrong with
// it, for the reader to say in its own words.
enum class PlainNumber { kRead, kNotANumber, kLeadingZero, kTooLarge };
PlainNumber read_plain_number(const std::string &text, uint32_t largest, uint32_t &value);

// Hundredths as a number with two decimals: 153 as "1.53".
std::string hundredths(int number);

// A length of time as h:mm:ss, the hours as many as there are: 3723000 ms
// as "1:02:03".
std::string clock_time(uint64_t milliseconds);

// Whether the text begins as the shape does, a digit for each '0' of it and
// its other characters as they stand: "0000-00-00" for a date.
bool has_shape(const std::string &text, const std::string &shape);

// The moment in UTC, in strftime's `format`; empty for a moment the system
// cannot put into a calendar.
std::string utc_text(std::time_t when, const char *format);

// The moment as every file and report of the game writes it, to the second:
// "2026-12-16T17:57:25Z".
std::string utc_stamp(std::time_t when);

// Reads a date, "YYYY-MM-DD", or a moment, "YYYY-MM-DDTHH:MM:SSZ", in UTC.
// With `end_of_day`, a date stands for its last second. False for anything
// else, and for a day the calendar has not.
bool read_utc_date(const std::string &text, bool end_of_day, std::time_t &when);

// A name or a value as messages quote it, between single quotes, so that a
// space pasted with it shows: 'x.replay'.
std::string quoted(const std::string &text);

// Reading a file that may be hostile (a replay or a table sent in): read
// whole, or why not.
enum class FileRead {
    kRead,
    kUnreadable,  // missing, no permission, a folder, not a regular file
    kTooLarge,    // larger than the reader takes
};

// Reads the regular file at `path` whole, never waiting on it: opening a
// named pipe would wait for a writer and reading a device might never end,
// so what is not a regular file is refused before a byte is read, and so is
// one larger than `largest` bytes. The text is what the file held when it was
// looked at, and not a byte more. Otherwise `problem` says why, to follow
// "cannot be read: ": the system's reason, "it is a folder", "it is a named
// pipe, not a regular file", "it is larger than 64 MiB".
FileRead read_regular_file(const char *path, uint64_t largest, std::string &text, std::string &problem);

// A new file to write at `path`, never one that is there already: null, with
// the reason's errno value in `error` (EEXIST for a file in the way), when it
// cannot be made; a file made but not opened is removed again.
FILE *create_new_file(const std::string &path, int &error);
