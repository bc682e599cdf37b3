// SPDX-License-Identifier: MIT
// replay_names.cpp -- a replay's file name from the moment its game began,
// and the title shown while a replay plays.
#include "replay/replay_names.h"

#include "text/text.h"

std::string replay_file_name(std::time_t started, int suffix) {
    const std::string stamp = utc_text(started, "%Y-%m-%dT%H-%M-%SZ");
    return stamp + (suffix == 1 ? "" : "-" + std::to_string(suffix)) + ".replay";
}

std::string replay_title(const std::string &path, unsigned int speed) {
    std::string title = "twinflip: replay of " + path.substr(path.find_last_of('/') + 1);
    if (speed > 1) {
        title += " at " + std::to_string(speed) + " times speed";
    }
    return title;
}
