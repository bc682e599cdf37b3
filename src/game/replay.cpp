// SPDX-License-Identifier: MIT
// replay.cpp -- writing and reading the replay format. A replay is outside
// input: it is read whole, checked line by line and refused with one line at
// the first thing this game cannot have written.
#include "game/replay.h"

#include "render/frame_buffer.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

// No line the game writes is longer; a longer one is not worth reading on.
constexpr size_t kLongestLine = 40;

// Words of a line, split at single spaces.
std::vector<std::string> words_of(const std::string &line) {
    // Starts with one empty word, so back() always has something to append to and the result is
    // never empty: read_event uses words[0] unchecked. Leading, trailing or doubled spaces give
    // empty words ("a  b" becomes "a", "" and "b"), which the callers then refuse.
    std::vector<std::string> words(1);
    for (char c : line) {
        if (c == ' ') {
            words.emplace_back();
        } else {
            words.back() += c;
        }
    }
    return words;
}

// A number written in decimal digits alone, at most `largest`.
bool read_number(const std::string &word, uint32_t largest, uint32_t &value) {
    // Ten digits are enough for any uint32_t, and the largest such word, 9999999999, fits the
    // 64-bit sum, so the loop cannot wrap. Leading zeros count towards the ten.
    if (word.empty() || word.size() > 10) {
        return false;
    }
    uint64_t number = 0;
    for (char c : word) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    if (number > largest) {
        return false;
    }
    // Set only on success. The comparison with largest was made in 64 bits, so this narrowing
    // loses nothing.
    value = static_cast<uint32_t>(number);
    return true;
}

// Digits, lower-case letters, '.', '-' and '+', 1 to 20 of them. A TWINFLIP_VERSION outside this
// set would make replay_header write files that parse_replay refuses.
bool is_version_text(const std::string &word) {
    if (word.empty() || word.size() > 20) {
        return false;
    }
    for (char c : word) {
        const bool fits = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '.' || c == '-' || c == '+';
        if (!fits) {
            return false;
        }
    }
    return true;
}

// The word count is tested first, so the indexing after it stays in range. The problem is worded
// as the end of a sentence whose subject the caller supplies.
bool read_header(const std::string &line, Replay &replay, std::string &problem) {
    const std::vector<std::string> words = words_of(line);
    if (words.size() != 3 || words[0] != "twinflip-replay") {
        problem = "is not a twinflip replay";
        return false;
    }
    uint32_t format = 0;
    if (!read_number(words[1], UINT32_MAX, format) || format == 0) {
        problem = "is not a twinflip replay (its format version is not a number)";
        return false;
    }
    // Only newer formats are refused; the format number is not kept, so lines of any format from 1
    // up to this one go through the same read_event.
    if (format > kReplayFormat) {
        problem = "is in replay format " + std::to_string(format) + ", newer than this twinflip reads (" +
                  std::to_string(kReplayFormat) + ")";
        return false;
    }
    if (!is_version_text(words[2])) {
        problem = "is not a twinflip replay (its game version is not a version)";
        return false;
    }
    replay.game_version = words[2];
    return true;
}

// One event line, checked against the events before it.
bool read_event(const std::string &line, Replay &replay, std::string &problem) {
    const std::vector<std::string> words = words_of(line);
    // Zeroed, so a click or a quit is stored with x and y at 0.
    ReplayEvent event{};
    if (!read_number(words[0], kLastReplayLook, event.look)) {
        problem = "does not start with a look number from 0 to " + std::to_string(kLastReplayLook);
        return false;
    }
    const std::string &kind = words.size() > 1 ? words[1] : "";
    if (kind == "at" && words.size() == 4) {
        uint32_t x = 0;
        uint32_t y = 0;
        // The limits are the last column and row: 639 passes as x, 640 does not. A minus sign is
        // no digit, so negative positions fail here too.
        if (!read_number(words[2], kScreenWidth - 1, x) || !read_number(words[3], kScreenHeight - 1, y)) {
            problem = "puts the pointer outside the 640 by 480 window";
            return false;
        }
        event.kind = ReplayEvent::kPointer;
        event.x = static_cast<int32_t>(x);
        event.y = static_cast<int32_t>(y);
    } else if (kind == "click" && words.size() == 2) {
        event.kind = ReplayEvent::kClick;
    } else if (kind == "quit" && words.size() == 2) {
        event.kind = ReplayEvent::kQuit;
    } else {
        problem = "is not 'at X Y', 'click' or 'quit' after its look number";
        return false;
    }

    // Events are appended only after these tests, so comparing with the last one keeps the whole
    // list in look order, which the binary search in line_of needs.
    if (!replay.events.empty()) {
        const ReplayEvent &last = replay.events.back();
        if (last.kind == ReplayEvent::kQuit) {
            problem = "comes after the quit, which ends a replay";
            return false;
        }
        if (event.look < last.look) {
            problem = "goes back from look " + std::to_string(last.look) + " to look " + std::to_string(event.look);
            return false;
        }
        // Within a look the game reads the pointer, then the click; a look
        // that quits reads neither.
        const bool pointer_then_click = last.kind == ReplayEvent::kPointer && event.kind == ReplayEvent::kClick;
        // "12 at 5 5" followed by "12 click" passes; the same two lines swapped, a second click at
        // look 12, or a quit at a look that already has an event are refused.
        if (event.look == last.look && !pointer_then_click) {
            problem = "repeats or reorders what look " + std::to_string(event.look) + " holds";
            return false;
        }
    }
    replay.events.push_back(event);
    return true;
}

}  // namespace

std::string replay_header(uint32_t seed) {
    return "twinflip-replay " + std::to_string(kReplayFormat) + " " + TWINFLIP_VERSION + "\nseed " +
           std::to_string(seed) + "\n";
}

// The counterpart of read_event: any change to the wording or spacing here needs the same change
// there. Nothing is checked, and x and y are written for a pointer only.
std::string replay_line(const ReplayEvent &event) {
    std::string line = std::to_string(event.look);
    switch (event.kind) {
        case ReplayEvent::kPointer:
            line += " at " + std::to_string(event.x) + " " + std::to_string(event.y);
            break;
        case ReplayEvent::kClick: line += " click"; break;
        case ReplayEvent::kQuit: line += " quit"; break;
    }
    return line + "\n";
}

// Fills replay as the lines pass, so after a refusal it may hold the events before the bad line;
// use it only when this returns true.
bool parse_replay(const std::string &text, Replay &replay, std::string &problem) {
    replay = Replay{};
    if (text.empty()) {
        problem = "is empty";
        return false;
    }
    size_t start = 0;
    int number = 1;
    for (; start < text.size(); number++) {
        const size_t end = text.find('\n', start);
        // Every line must end in a newline, the last one included, so a file cut off inside "57
        // click" is refused and not read as a shorter number or word.
        if (end == std::string::npos) {
            problem = "ends in the middle of line " + std::to_string(number) + " (cut short?)";
            return false;
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::string where = "line " + std::to_string(number) + " ";
        bool plain = line.size() <= kLongestLine && !line.empty();
        for (char c : line) {
            plain = plain && c >= ' ' && c <= '~';
        }
        if (!plain) {
            problem = number == 1 ? "is not a twinflip replay" : where + "is not a line twinflip writes";
            return false;
        }
        if (number == 1) {
            if (!read_header(line, replay, problem)) {
                return false;
            }
        } else if (number == 2) {
            const std::vector<std::string> words = words_of(line);
            if (words.size() != 2 || words[0] != "seed" || !read_number(words[1], UINT32_MAX, replay.seed)) {
                problem = where + "is not 'seed' and a number from 0 to " + std::to_string(UINT32_MAX);
                return false;
            }
        } else if (!read_event(line, replay, problem)) {
            // read_event does not know its line number, so its message gets it here.
            problem = where + problem;
            return false;
        }
    }
    // The counter is one past the last line read: 2 after a header alone, 3 once the seed was
    // read.
    if (number <= 2) {
        problem = "has no seed";
        return false;
    }
    return true;
}

bool read_replay_file(const char *path, Replay &replay, std::string &problem) {
    FILE *file = std::fopen(path, "rb");
    struct stat facts {};
    // The null test must come first, as fileno needs an open file. Only a regular file has a size
    // that tells how much there is to read.
    if (file == nullptr || fstat(fileno(file), &facts) != 0 || !S_ISREG(facts.st_mode)) {
        problem = "cannot be read";
        if (file != nullptr) {
            std::fclose(file);
        }
        return false;
    }
    // Decided before the buffer is sized, so an oversized file costs no memory.
    const bool too_large = facts.st_size > kLargestReplay;
    std::string text;
    if (!too_large) {
        // What the file held when it was looked at, and not a byte more.
        text.resize(static_cast<size_t>(facts.st_size));
        // Cut to what fread delivered: after a short read the text would otherwise end in zero
        // bytes.
        text.resize(std::fread(&text[0], 1, text.size(), file));
    }
    std::fclose(file);
    if (too_large) {
        problem = "is larger than any replay (" + std::to_string(kLargestReplay >> 20) + " MiB at most)";
        return false;
    }
    return parse_replay(text, replay, problem);
}
