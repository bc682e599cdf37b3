// SPDX-License-Identifier: MIT
// text.cpp -- fields, plain numbers, UTC moments and new files, each written
// once for every file the game reads or writes.
#include "game/text.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

// Gives one field more than there are separators: "a,,b" split at ',' is "a", "" and "b", and an
// empty line is one empty field.
std::vector<std::string> split_at(const std::string &line, char separator) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == separator) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The cap of 19 holds whatever most_digits says: nineteen nines still fit a uint64_t, twenty would
// not. Value is set only on success.
bool read_digits(const std::string &text, size_t most_digits, uint64_t &value) {
    if (text.empty() || text.size() > most_digits || text.size() > 19) {
        return false;
    }
    uint64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    value = number;
    return true;
}

// Leading zeros are tested before size, so "0099" with largest 50 is kLeadingZero; "0" alone is
// read. More than ten digits comes back as kNotANumber.
PlainNumber read_plain_number(const std::string &text, uint32_t largest, uint32_t &value) {
    uint64_t number = 0;
    if (!read_digits(text, 10, number)) {
        return PlainNumber::kNotANumber;
    }
    if (text.size() > 1 && text[0] == '0') {
        return PlainNumber::kLeadingZero;
    }
    if (number > largest) {
        return PlainNumber::kTooLarge;
    }
    value = static_cast<uint32_t>(number);
    return PlainNumber::kRead;
}

// A '0' in shape stands for any digit, other characters for themselves. Only the start of text is
// compared: "0000-00" also matches "2024-05-01".
bool has_shape(const std::string &text, const std::string &shape) {
    if (text.size() < shape.size()) {
        return false;
    }
    for (size_t i = 0; i < shape.size(); i++) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == '0' ? !digit : text[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

// Empty if the moment cannot be converted. The formatted text must fit 39 characters and the
// terminator.
std::string utc_text(std::time_t when, const char *format) {
    std::tm parts{};
    char text[40] = "";
    if (gmtime_r(&when, &parts) != nullptr) {
        std::strftime(text, sizeof text, format, &parts);
    }
    return text;
}

std::string utc_stamp(std::time_t when) { return utc_text(when, "%Y-%m-%dT%H:%M:%SZ"); }

FILE *create_new_file(const std::string &path, int &error) {
    // O_EXCL makes open fail if the path already exists, so an existing file is never overwritten.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        error = errno;
        return nullptr;
    }
    FILE *file = fdopen(descriptor, "w");
    if (file == nullptr) {
        // Saved before close and unlink, which may change errno. The unlink leaves no empty file
        // behind.
        error = errno;
        close(descriptor);
        unlink(path.c_str());
    }
    return file;
}
