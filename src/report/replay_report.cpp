// SPDX-License-Identifier: MIT
// replay_report.cpp -- a checked replay told to an organiser: the summary of
// its levels and totals, and the reasons, each pointing at a line or a level.
#include "report/replay_report.h"

#include "game/frame.h"
#include "report/pace.h"
#include "text/text.h"

#include <algorithm>

namespace {

// The line of the file (counted from 1) that holds the replay's event at
// this look of this kind, or 0 when there is none.
int line_of(const Replay &replay, uint32_t look, ReplayEvent::Kind kind) {
    // Events come in the order of their looks; the header takes two lines.
    const auto first =
        std::lower_bound(replay.events.begin(), replay.events.end(), look,
                         [](const ReplayEvent &event, uint32_t at) { return event.look < at; });
    // Several events can share one look, such as a pointer move and a click, so the walk goes on
    // through all of them until the kind matches. A look with no event at all ends the loop at
    // once.
    for (auto event = first; event != replay.events.end() && event->look == look; ++event) {
        if (event->kind == kind) {
            return static_cast<int>(event - replay.events.begin()) + 3;
        }
    }
    return 0;
}

std::string line_text(int line) { return "line " + std::to_string(line); }

// The look the last move was made at: the closing screen showed in that
// frame, and every look after it is one of the closing screen's waits.
uint32_t closing_look(const ReplayCheck &check) {
    // With no taken click the answer is 0.
    return check.clicks.empty() ? 0 : check.clicks.back().look;
}

}  // namespace

// A look can hold both a click and a pointer move; the click is the one named, and the pointer's
// line is used only when there is no click there.
std::string parting_reason(const Replay &replay, const ReplayCheck &check) {
    const uint32_t look = check.parting_look;
    const int click = line_of(replay, look, ReplayEvent::kClick);
    const int pointer = line_of(replay, look, ReplayEvent::kPointer);
    const std::string at = " at look " + std::to_string(look);
    // Tested before the plain click case: a click after the closing screen is also one the game
    // takes nowhere, and would otherwise get the less telling reason below.
    if (check.finished && look > closing_look(check)) {
        return line_text(click != 0 ? click : pointer) + (click != 0 ? " clicks" : " moves the pointer") +
               at + ", after the closing screen showed (at look " + std::to_string(closing_look(check)) +
               "), where the game waits for Esc and reads nothing else: the file was edited after the game";
    }
    if (click != 0) {
        // No click was taken before this look, so the game had not left the title. With the first
        // taken click at look 9, a parting at look 4 is on the title and one at look 12 is not.
        const bool on_the_title = check.clicks.empty() || check.clicks.front().look >= look;
        return line_text(click) + " clicks" + at +
               (on_the_title ? ", while the title takes no click yet (it takes one from its sixth frame on)"
                             : ", where the game takes no click");
    }
    return line_text(pointer) + " moves the pointer" + at + ", where the game does not read it";
}

// Builds the sentence from the last event of the file and the last level in check.levels, then
// lets failed_levels add its clause, which is empty when no level failed.
std::string unfinished_reason(const Replay &replay, const ReplayCheck &check) {
    std::string where;
    // Null for a replay without events; the text below then gives look 0.
    const ReplayEvent *last = replay.events.empty() ? nullptr : &replay.events.back();
    const int last_line = static_cast<int>(replay.events.size()) + 2;
    const std::string during = check.levels.empty()
                                   ? "on the title, before the first level"
                                   : "during level " + std::to_string(check.levels.back().level);
    if (last != nullptr && last->kind == ReplayEvent::kQuit) {
        where = "the player left " + during + " (" + line_text(last_line) + " quits at look " +
                std::to_string(last->look) + ")";
    } else {
        where = "the file ends " + during + " (its last line, " + std::to_string(last_line) + ", at look " +
                std::to_string(last != nullptr ? last->look : 0) + ")";
    }
    return where + failed_levels(replay, check);
}

std::string failed_levels(const Replay &replay, const ReplayCheck &check) {
    // The first failed level ends the search, since the totals in the text come from check and
    // need no counting here.
    for (const PlayedLevel &played : check.levels) {
        // A level still in play when the replay ended has no outcome, so judged has to hold before
        // solved means anything.
        if (played.judged && !played.solved) {
            const int line =
                played.moves_at.empty() ? 0 : line_of(replay, played.moves_at.back(), ReplayEvent::kClick);
            return "; " + std::to_string(check.failures) + " of the " + std::to_string(check.levels_played) +
                   " levels played failed, the first level " + std::to_string(played.level) +
                   (line != 0 ? " (its last move at " + line_text(line) + ")" : "");
        }
    }
    return "";
}

namespace {

// The dash keeps a cell from being empty, and {6, 2} gives "6,2".
std::string joined(const std::vector<uint32_t> &numbers) {
    if (numbers.empty()) {
        return "-";
    }
    std::string text;
    for (uint32_t number : numbers) {
        text += (text.empty() ? "" : ",") + std::to_string(number);
    }
    return text;
}

}  // namespace

// One pass over the levels builds the table and gathers the totals written under it. The events
// are walked once alongside, so the levels and their moves have to come in the order of their
// looks.
std::string replay_summary(const Replay &replay, const ReplayCheck &check) {
    std::string table =
        "level\tsize\tbudget\toutcome\tpoints\tmeter\tlooks_to_first_move\tlooks_between_moves\t"
        "pointer_moves_before_each_move\n";
    // Kept outside the level loop: each move goes on from where the one before stopped, and no
    // event is counted twice.
    size_t next_pointer = 0;
    uint64_t moves = 0;
    int quick_first_moves = 0;
    int solved = 0;
    for (const PlayedLevel &played : check.levels) {
        std::vector<uint32_t> between;
        std::vector<uint32_t> pointer_moves;
        // The look that the next move is measured from: first the level's showing, then each move
        // in turn. Shown at 10 with moves at 14 and 20, the level has 4 looks to its first move
        // and 6 between.
        uint32_t since = played.shown_at;
        for (uint32_t move : played.moves_at) {
            // The first move's wait goes into looks_to_first_move, so it is left out of this list.
            if (move != played.moves_at.front()) {
                between.push_back(move - since);
            }
            uint32_t count = 0;
            // Passes every event up to and including the move's own look. Pointer moves at or
            // before since are skipped without counting, so those made before the level showed are
            // not put down to its first move.
            while (next_pointer < replay.events.size() && replay.events[next_pointer].look <= move) {
                count += replay.events[next_pointer].kind == ReplayEvent::kPointer &&
                                 replay.events[next_pointer].look > since
                             ? 1
                             : 0;
                next_pointer++;
            }
            pointer_moves.push_back(count);
            since = move;
        }
        moves += played.moves_at.size();
        const bool moved = !played.moves_at.empty();
        // The 0 for a level without moves is only a filler: moved keeps it out of the quick count
        // and turns its cell into a dash.
        const uint32_t to_first = moved ? played.moves_at.front() - played.shown_at : 0;
        quick_first_moves += moved && to_first <= kQuickFirstMove ? 1 : 0;
        solved += played.judged && played.solved ? 1 : 0;
        const char *outcome = !played.judged ? "unfinished" : played.solved ? "solved" : "failed";
        table += std::to_string(played.level) + "\t" + std::to_string(played.size) + "\t" +
                 std::to_string(played.budget) + "\t" + outcome + "\t" + std::to_string(played.points) +
                 "\t" + (played.judged ? std::to_string(played.meter) : "-") + "\t" +
                 (moved ? std::to_string(to_first) : "-") + "\t" + joined(between) + "\t" +
                 joined(pointer_moves) + "\n";
    }
    // Every look the game took, up to and with the one it ended at.
    const uint64_t looks = static_cast<uint64_t>(check.last_look) + 1;
    // Looks count from 0, so a last look of 99 makes 100 looks. The cast comes before the addition
    // so that the sum is made in 64 bits and cannot wrap.
    table += "\nplay_time\t" + clock_time(time_at_pace_ms(looks, moves, check.levels_played)) + "\n";
    table += "levels_solved\t" + std::to_string(solved) + "\n";
    table += "levels_failed\t" + std::to_string(check.failures) + "\n";
    table += "score\t" + std::to_string(check.score) + "\n";
    // The seed is shown as a number and also read as a moment in UTC.
    table += "seed\t" + std::to_string(replay.seed) + " (" + utc_stamp(replay.seed) + ")\n";
    table += "game_version\t" + replay.game_version + "\n";
    table += "quick_first_moves\t" + std::to_string(quick_first_moves) + "\n";
    // The solved levels with a move sooner than a person can make it, and
    // the score had none come sooner.
    const PersonPace pace = person_pace(check);
    table += "first_moves_too_soon\t" + std::to_string(pace.first_moves_too_soon) + "\n";
    table += "later_moves_too_soon\t" + std::to_string(pace.later_moves_too_soon) + "\n";
    table += "person_pace_score\t" + std::to_string(pace.score) + "\n";
    return table;
}
