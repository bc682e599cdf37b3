// SPDX-License-Identifier: MIT
// text.cpp -- fields, plain numbers, times, UTC moments, quoting, files read
// and made, each written once for every file and message of the game.
#include "text/text.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Splits lines, reads and writes numbers, times and UTC dates, and opens files for reading or for
// making new. The readers build on one another: plain numbers go through the digit reader, and
// dates through the shape check before any digit is converted. Failure comes back as a result or a
// null pointer, with a reason beside it for files, and no state is kept between calls.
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

bool read_digits(const std::string &text, size_t most_digits, uint64_t &value) {
    // The cap of 19 keeps the sum from wrapping: nineteen nines are still below 2^64, while twenty
    // digits could exceed it.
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

PlainNumber read_plain_number(const std::string &text, uint32_t largest, uint32_t &value) {
    uint64_t number = 0;
    // Ten digits are enough for every uint32_t, whose largest is 4294967295, and the 64-bit number
    // lets 9999999999 be compared with the limit instead of wrapping. Eleven digits are reported
    // as not a number, even when all are zeros.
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

std::string hundredths(int number) {
    char text[32];
    // The remainder is padded to two digits, so 105 gives "1.05" and not "1.5".
    std::snprintf(text, sizeof text, "%d.%02d", number / 100, number % 100);
    return text;
}

std::string clock_time(uint64_t milliseconds) {
    const uint64_t seconds = milliseconds / 1000;
    char text[32];
    // 3723000 ms is 3723 seconds: 3723 / 3600 is 1 hour, 3723 / 60 is 62 and leaves 2 minutes, and
    // 3723 % 60 leaves 3 seconds.
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

bool has_shape(const std::string &text, const std::string &shape) {
    // Only the beginning is compared, so longer text passes; a caller that wants an exact match
    // checks the size too, as read_utc_date does.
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

std::string utc_text(std::time_t when, const char *format) {
    std::tm parts{};
    char text[40] = "";
    if (gmtime_r(&when, &parts) != nullptr) {
        std::strftime(text, sizeof text, format, &parts);
    }
    return text;
}

std::string utc_stamp(std::time_t when) { return utc_text(when, "%Y-%m-%dT%H:%M:%SZ"); }

bool read_utc_date(const std::string &text, bool end_of_day, std::time_t &when) {
    const bool date_only = text.size() == 10 && has_shape(text, "0000-00-00");
    const bool moment = text.size() == 20 && has_shape(text, "0000-00-00T00:00:00Z");
    if (!date_only && !moment) {
        return false;
    }
    // The digits stand where the shape says (a scan of the text would bring
    // the C library's whole reading of numbers into the page's program).
    const auto number = [&text](size_t at, size_t digits) {
        int value = 0;
        for (size_t i = at; i < at + digits; i++) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    const int hour = moment ? number(11, 2) : 0;
    const int minute = moment ? number(14, 2) : 0;
    const int second = moment ? number(17, 2) : 0;
    // The day has no upper bound here because it depends on month and year; timegm settles that
    // below. A second of 60 is refused, so leap seconds cannot be entered.
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm also normalises parts in place, which the next check relies on: April 31 comes back
    // as day 1 of month 4, not day 31 of month 3. The result is stored before that check, so it
    // means nothing when false is returned.
    when = timegm(&parts);
    // The calendar rolls a day it has not (the 31st of April) into the next month.
    if (parts.tm_mday != day || parts.tm_mon != month - 1) {
        return false;
    }
    // Adds 86399 seconds to midnight, giving 23:59:59; a full moment is never shifted.
    if (date_only && end_of_day) {
        when += 24 * 60 * 60 - 1;
    }
    return true;
}

std::string quoted(const std::string &text) { return "'" + text + "'"; }

FileRead read_regular_file(const char *path, uint64_t largest, std::string &text, std::string &problem) {
    // O_NONBLOCK lets the open of a pipe return at once, and O_NOCTTY keeps a terminal from
    // becoming the program's controlling one.
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        problem = std::strerror(errno);
        return FileRead::kUnreadable;
    }
    struct stat facts {};
    FileRead result = FileRead::kRead;
    // Asks about the open descriptor, not the path, so the file checked is the one read even if
    // the name is replaced meanwhile.
    if (fstat(descriptor, &facts) != 0) {
        problem = std::strerror(errno);
        result = FileRead::kUnreadable;
    } else if (S_ISDIR(facts.st_mode)) {
        problem = "it is a folder";
        result = FileRead::kUnreadable;
    } else if (!S_ISREG(facts.st_mode)) {
        const char *kind = S_ISFIFO(facts.st_mode)   ? "a named pipe"
                           : S_ISCHR(facts.st_mode)  ? "a character device"
                           : S_ISBLK(facts.st_mode)  ? "a block device"
                           : S_ISSOCK(facts.st_mode) ? "a socket"
                                                     : "no ordinary file";
        problem = std::string("it is ") + kind + ", not a regular file";
        result = FileRead::kUnreadable;
    } else if (static_cast<uint64_t>(facts.st_size) > largest) {
        // Shifting by 20 turns bytes into whole MiB: 67108864 gives 64.
        problem = "it is larger than " + std::to_string(largest >> 20) + " MiB";
        result = FileRead::kTooLarge;
    } else {
        text.resize(static_cast<size_t>(facts.st_size));
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t chunk = read(descriptor, &text[got], text.size() - got);
            // A signal can interrupt a read before any byte arrives; that is tried again, not
            // reported.
            if (chunk < 0 && errno == EINTR) {
                continue;
            }
            if (chunk < 0) {
                problem = std::strerror(errno);
                result = FileRead::kUnreadable;
                break;
            }
            // The file has shrunk since its size was taken. This still counts as read, with the
            // shorter text.
            if (chunk == 0) {
                break;
            }
            got += static_cast<size_t>(chunk);
        }
        // Cuts off the zero bytes that resize put beyond what was really read.
        text.resize(got);
    }
    close(descriptor);
    return result;
}

FILE *create_new_file(const std::string &path, int &error) {
    // O_EXCL makes the test for an existing file and the creation one step, so no other program
    // can slip a file in between.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        error = errno;
        return nullptr;
    }
    FILE *file = fdopen(descriptor, "w");
    if (file == nullptr) {
        // Saved before close and unlink, either of which may change errno.
        error = errno;
        close(descriptor);
        unlink(path.c_str());
    }
    return file;
}
