// SPDX-License-Identifier: MIT
#include "game/text.h"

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

std::string utc_text(std::time_t when, const char *format) {
    std::tm parts{};
    char text[40] = "";
    if (gmtime_r(&when, &parts) != nullptr) {
        std::strftime(text, sizeof text, format, &parts);
    }
    return text;
}

std::string utc_stamp(std::time_t when) { return utc_text(when, "%Y-%m-%dT%H:%M:%SZ"); }
