// SPDX-License-Identifier: MIT
// replay.cpp -- writing and reading the replay format. A replay is outside
// input: it is read whole, checked line by line and refused with one line at
// the first thing this game cannot have written.
#include "replay/replay.h"

#include "render/frame_buffer.h"
#include "text/text.h"

namespace {

// No line the game writes is longer; a longer one is not worth reading on.
constexpr size_t kLongestLine = 40;

// The versions of twinflip that wrote replays in this format. A version
// that writes replays of another meaning starts a new format instead.
const char *const kVersionsWritingThisFormat[] = {"1.0", "1.1"};

// Words of a line, split at single spaces.
std::vector<std::string> words_of(const std::string &line) { return split_at(line, ' '); }

// A number as twinflip writes it, at most `largest`. Otherwise false, with
// what is wrong with it.
bool read_number(const std::string &word, uint32_t largest, uint32_t &value, std::string &wrong) {
    switch (read_plain_number(word, largest, value)) {
        case PlainNumber::kRead: return true;
        case PlainNumber::kNotANumber: wrong = quoted(word) + " is not a number"; break;
        case PlainNumber::kLeadingZero:
            wrong = quoted(word) + " has a leading zero, which twinflip never writes";
            break;
        case PlainNumber::kTooLarge: wrong = quoted(word) + " is more than " + std::to_string(largest); break;
    }
    return false;
}

// A version's numbers, for telling a newer version from one that never was.
std::vector<uint32_t> version_numbers(const std::string &version) {
    std::vector<uint32_t> numbers;
    std::string part;
    for (char c : version + ".") {
        if (c == '.') {
            std::string wrong;
            uint32_t number = 0;
            if (!read_number(part, UINT32_MAX, number, wrong)) {
                return {};
            }
            numbers.push_back(number);
            part.clear();
        } else {
            part += c;
        }
    }
    return numbers;
}

// Set by read_header for a file of a newer version or format.
bool header_too_new;

bool read_header(const std::string &line, Replay &replay, std::string &problem) {
    const std::vector<std::string> words = words_of(line);
    if (words.size() != 3 || words[0] != "twinflip-replay") {
        problem = "is not a twinflip replay";
        return false;
    }
    uint32_t format = 0;
    std::string wrong;
    if (!read_number(words[1], UINT32_MAX, format, wrong) || format == 0) {
        problem = "is not a twinflip replay as written (its format version: " +
                  (wrong.empty() ? "'0' is none" : wrong) + ")";
        return false;
    }
    if (format > kReplayFormat) {
        header_too_new = true;
        problem = "is in replay format " + std::to_string(format) + ", newer than this twinflip reads (" +
                  std::to_string(kReplayFormat) + ")";
        return false;
    }
    for (const char *version : kVersionsWritingThisFormat) {
        if (words[2] == version) {
            replay.game_version = words[2];
            return true;
        }
    }
    const std::vector<uint32_t> named = version_numbers(words[2]);
    if (!named.empty() && named > version_numbers(TWINFLIP_VERSION)) {
        header_too_new = true;
        problem = "was written by twinflip " + words[2] +
                  ", newer than this one (" TWINFLIP_VERSION "): check it with that version or a later one";
    } else {
        problem = "names twinflip " + quoted(words[2].substr(0, 20)) +
                  ", which never wrote replays in format " + std::to_string(kReplayFormat);
    }
    return false;
}

// One event line, checked against the events before it.
bool read_event(const std::string &line, Replay &replay, std::string &problem) {
    const std::vector<std::string> words = words_of(line);
    ReplayEvent event{};
    std::string wrong;
    if (!read_number(words[0], kLastReplayLook, event.look, wrong)) {
        problem =
            "does not start with a look number from 0 to " + std::to_string(kLastReplayLook) + ": " + wrong;
        return false;
    }
    const std::string &kind = words.size() > 1 ? words[1] : "";
    if (kind == "at" && words.size() == 4) {
        uint32_t x = 0;
        uint32_t y = 0;
        if (!read_number(words[2], kScreenWidth - 1, x, wrong) ||
            !read_number(words[3], kScreenHeight - 1, y, wrong)) {
            problem = "does not put the pointer in the 640 by 480 picture: " + wrong;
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

    if (replay.events.empty()) {
        // The game reads the pointer at its first look, and writes where it
        // is, unless the player leaves at once.
        if (event.look != 0 || event.kind == ReplayEvent::kClick) {
            problem = "is not the pointer's place at look 0 (or the quit), with which every replay begins";
            return false;
        }
    } else {
        const ReplayEvent &last = replay.events.back();
        if (last.kind == ReplayEvent::kQuit) {
            problem = "comes after the quit, which ends a replay";
            return false;
        }
        if (event.look < last.look) {
            problem =
                "goes back from look " + std::to_string(last.look) + " to look " + std::to_string(event.look);
            return false;
        }
        // Within a look the game reads the pointer, then the click; a look
        // that quits reads neither.
        const bool pointer_then_click =
            last.kind == ReplayEvent::kPointer && event.kind == ReplayEvent::kClick;
        if (event.look == last.look && !pointer_then_click) {
            const std::string look = "look " + std::to_string(event.look);
            if (event.kind == last.kind) {
                problem =
                    event.kind == ReplayEvent::kClick
                        ? "clicks a second time at " + look + ", where the game takes one click at most"
                        : "places the pointer a second time at " + look + ", where the game reads it once";
            } else if (event.kind == ReplayEvent::kPointer) {
                problem = "places the pointer at " + look +
                          " after that look's click, but the game reads the pointer first";
            } else {
                problem = "quits at " + look +
                          ", which already holds a move of the pointer or a click, but "
                          "a look that quits reads nothing else";
            }
            return false;
        }
    }
    if (event.kind == ReplayEvent::kPointer) {
        for (auto earlier = replay.events.rbegin(); earlier != replay.events.rend(); ++earlier) {
            if (earlier->kind == ReplayEvent::kPointer) {
                if (earlier->x == event.x && earlier->y == event.y) {
                    problem = "puts the pointer where it already is, which twinflip never writes";
                    return false;
                }
                break;
            }
        }
    }
    replay.events.push_back(event);
    return true;
}

// What is wrong with one line as twinflip writes lines, if anything.
bool plain_line(const std::string &line, int number, std::string &problem) {
    if (!line.empty() && line.back() == '\r') {
        problem = "line " + std::to_string(number) +
                  " ends in a carriage return: its line ends are Windows's, and twinflip ends a line with "
                  "a line feed alone";
        return false;
    }
    bool plain = line.size() <= kLongestLine && !line.empty();
    for (char c : line) {
        plain = plain && c >= ' ' && c <= '~';
    }
    if (!plain) {
        problem = number == 1 ? "is not a twinflip replay"
                              : "line " + std::to_string(number) + " is not a line twinflip writes";
    }
    return plain;
}

// One line of the text, whatever its place.
bool read_line(const std::string &line, int number, Replay &replay, std::string &problem) {
    if (!plain_line(line, number, problem)) {
        return false;
    }
    if (number == 1) {
        return read_header(line, replay, problem);
    }
    const std::string where = "line " + std::to_string(number) + " ";
    if (number == 2) {
        const std::vector<std::string> words = words_of(line);
        std::string wrong;
        if (words.size() != 2 || words[0] != "seed" ||
            !read_number(words[1], UINT32_MAX, replay.seed, wrong)) {
            problem = where + "is not 'seed' and a number from 0 to " + std::to_string(UINT32_MAX) +
                      (wrong.empty() ? "" : ": " + wrong);
            return false;
        }
        return true;
    }
    if (!read_event(line, replay, problem)) {
        problem = where + problem;
        return false;
    }
    return true;
}

bool parse_replay_text(const std::string &text, Replay &replay, std::string &problem);

}  // namespace

std::string replay_header(uint32_t seed) {
    return "twinflip-replay " + std::to_string(kReplayFormat) + " " + TWINFLIP_VERSION + "\nseed " +
           std::to_string(seed) + "\n";
}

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

bool parse_replay(const std::string &text, Replay &replay, std::string &problem, bool *too_new) {
    replay = Replay{};
    header_too_new = false;
    const bool read = parse_replay_text(text, replay, problem);
    if (too_new != nullptr) {
        *too_new = !read && header_too_new;
    }
    return read;
}

namespace {

bool parse_replay_text(const std::string &text, Replay &replay, std::string &problem) {
    if (text.empty()) {
        problem = "is empty";
        return false;
    }
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        problem = "begins with a byte-order mark, which twinflip never writes (saved by an editor?)";
        return false;
    }
    size_t start = 0;
    int number = 1;
    for (; start < text.size(); number++) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            // A whole line without its line feed was edited or cut just
            // there; anything else was cut in the middle of a line.
            Replay whole_lines = replay;
            std::string unused;
            const bool whole = read_line(text.substr(start), number, whole_lines, unused);
            problem = whole
                          ? "line " + std::to_string(number) +
                                " has no line feed at its end, as every line twinflip writes has (edited, or "
                                "cut short just there?)"
                          : "ends in the middle of line " + std::to_string(number) + " (cut short?)";
            return false;
        }
        if (!read_line(text.substr(start, end - start), number, replay, problem)) {
            return false;
        }
        start = end + 1;
    }
    if (number <= 2) {
        problem = "has no seed";
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> undo_transport_damage(std::string &text) {
    std::vector<std::string> damage;
    const std::string bom = "\xEF\xBB\xBF";
    if (text.compare(0, bom.size(), bom) == 0) {
        text.erase(0, bom.size());
        damage.push_back("the file came with a byte-order mark");
    }
    // Windows line ends on every line and no carriage return elsewhere, as
    // a conversion leaves them; a file with some of them was written so.
    size_t returns = 0, feeds = 0, pairs = 0;
    for (size_t i = 0; i < text.size(); i++) {
        returns += text[i] == '\r' ? 1 : 0;
        feeds += text[i] == '\n' ? 1 : 0;
        pairs += text[i] == '\n' && i > 0 && text[i - 1] == '\r' ? 1 : 0;
    }
    const bool last_unended = !text.empty() && text.back() != '\n';
    const bool last_returned = last_unended && text.back() == '\r';
    if (feeds > 0 && pairs == feeds && returns == pairs + (last_returned ? 1 : 0)) {
        std::string lines;
        lines.reserve(text.size());
        for (char c : text) {
            if (c != '\r') {
                lines += c;
            }
        }
        text = lines + (last_returned ? "\n" : "");
        damage.push_back("the file came with Windows line ends");
    }
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
        damage.push_back("the file came without a line feed after its last line");
    }
    return damage;
}

ReplayFile read_replay_file(const char *path, Replay &replay, std::string &problem,
                            std::vector<std::string> *damage) {
    std::string text;
    switch (read_regular_file(path, kLargestReplay, text, problem)) {
        case FileRead::kRead: break;
        case FileRead::kUnreadable: problem = "cannot be read: " + problem; return ReplayFile::kUnreadable;
        case FileRead::kTooLarge:
            problem = "is larger than any replay (" + std::to_string(kLargestReplay >> 20) + " MiB at most)";
            return ReplayFile::kUnreadable;
    }
    bool too_new = false;
    if (parse_replay(text, replay, problem, &too_new)) {
        return ReplayFile::kRead;
    }
    // Read through transport damage only when it is all that is wrong: then
    // the file holds the game it held, and it is named; else the canonical
    // form's own reason stands.
    if (damage != nullptr && !too_new) {
        std::string undone = text;
        std::vector<std::string> found = undo_transport_damage(undone);
        Replay carried;
        std::string carried_problem;
        if (!found.empty() && parse_replay(undone, carried, carried_problem, &too_new)) {
            replay = carried;
            *damage = found;
            return ReplayFile::kRead;
        }
        if (too_new) {
            problem = carried_problem;
            return ReplayFile::kTooNew;
        }
    }
    return too_new ? ReplayFile::kTooNew : ReplayFile::kNotAReplay;
}
