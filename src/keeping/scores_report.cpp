// SPDX-License-Identifier: MIT
// scores_report.cpp -- `twinflip --scores`: scores.tsv read line by line,
// each line checked as the game writes it, and the best and the latest of
// the finished games printed as a table.
#include "keeping/scores_report.h"

#include "desktop/command_line.h"
#include "game/competition_code.h"
#include "keeping/history.h"
#include "text/text.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A line of scores.tsv as the game writes it.
struct FinishedGame {
    std::string finished;  // "2026-12-15T20:31:07Z"
    int32_t score;
    std::string code;
    int32_t failures;
    std::string replay;
    size_t line;  // its place in the file, for the latest of one second
};

bool read_finished_game(const std::string &line, FinishedGame &game) {
    const std::vector<std::string> fields = split_at(line, '\t');
    if (fields.size() != 5) {
        return false;
    }
    const std::string &when = fields[0];
    const std::string shape = "0000-00-00T00:00:00Z";
    if (when.size() != shape.size() || !has_shape(when, shape)) {
        return false;
    }
    // The game writes no leading zeros here, but its reader has always let
    // them by ("007" levels failed are 7), and a player's file may have them.
    uint64_t score = 0;
    uint64_t failures = 0;
    if (!read_digits(fields[1], 6, score) || !read_digits(fields[3], 3, failures)) {
        return false;
    }
    const DecodedCode decoded = decode_competition_code(fields[2]);
    game = {when, static_cast<int32_t>(score), fields[2], static_cast<int32_t>(failures), fields[4], 0};
    // The code carries the score: a line whose two disagree is no game's.
    return decoded.valid && decoded.score == game.score && game.failures <= 150 &&
           is_kept_replay_name(fields[4]);
}

// A game's row as `--scores` prints it: the replay's path when it is kept.
std::string printed_row(const ScoresRow &row, const std::string &games) {
    char text[96];
    std::snprintf(text, sizeof text, "%4d  %s %s  %6d  %6d  %s  ", row.rank,
                  row.finished.substr(0, 10).c_str(), row.finished.substr(11, 8).c_str(),
                  static_cast<int>(row.score), static_cast<int>(row.failures), row.code.c_str());
    return text + (row.kept ? games + "/" + row.replay : row.replay + " (no longer kept)") + "\n";
}

ScoresRow row_of(int rank, const FinishedGame &game, const std::string &games) {
    const bool there = access((games + "/" + game.replay).c_str(), F_OK) == 0;
    return {rank, game.finished, game.score, game.failures, game.code, game.replay, there};
}

}  // namespace

bool read_scores_list(ScoresList &list) {
    list = ScoresList{};
    std::string note;
    const std::string kept_in = data_folder(note);
    if (!note.empty()) {
        say("twinflip", note + "; reading scores from " + kept_in);
    }
    if (kept_in.empty()) {
        say("twinflip", "cannot find the scores: neither XDG_DATA_HOME nor HOME names a folder");
        return false;
    }
    list.file = kept_in + "/scores.tsv";
    list.games_folder = kept_in + "/games";
    std::vector<FinishedGame> games;
    FILE *in = std::fopen(list.file.c_str(), "r");
    std::string line;
    // A line without its line feed; the last may have none.
    const auto next_line = [in, &line]() {
        line.clear();
        int c = EOF;
        while (in != nullptr && (c = std::fgetc(in)) != EOF && c != '\n') {
            line += static_cast<char>(c);
        }
        return c == '\n' || !line.empty();
    };
    // The names of the columns come first, or after the format in a file
    // that has one.
    size_t columns_at = 1;
    for (size_t number = 1; next_line(); number++) {
        FinishedGame game{};
        if (number == 1 && line + "\n" == kScoresFormatLine) {
            columns_at = 2;
            continue;
        }
        if (number == columns_at && line + "\n" == kScoresColumns) {
            continue;
        }
        if (read_finished_game(line, game)) {
            game.line = number;
            games.push_back(game);
        } else {
            list.skipped++;
        }
    }
    if (in != nullptr) {
        std::fclose(in);
    }
    list.finished_games = games.size();
    if (games.empty()) {
        return true;
    }
    std::vector<FinishedGame> ranked = games;
    std::stable_sort(ranked.begin(), ranked.end(), [](const FinishedGame &a, const FinishedGame &b) {
        return a.score != b.score ? a.score > b.score : a.finished < b.finished;
    });
    const FinishedGame latest =
        *std::max_element(games.begin(), games.end(), [](const FinishedGame &a, const FinishedGame &b) {
            return a.finished != b.finished ? a.finished < b.finished : a.line < b.line;
        });
    for (size_t i = 0; i < ranked.size() && i < 10; i++) {
        list.best.push_back(row_of(static_cast<int>(i) + 1, ranked[i], list.games_folder));
    }
    for (size_t i = 0; i < ranked.size(); i++) {
        if (ranked[i].line == latest.line) {
            list.latest = row_of(static_cast<int>(i) + 1, ranked[i], list.games_folder);
        }
    }
    return true;
}

int print_scores() {
    ScoresList list;
    if (!read_scores_list(list)) {
        return kUsageStatus;
    }
    if (list.finished_games == 0) {
        std::printf("No finished game yet: a game is listed here once it reaches its closing screen.\n");
    } else {
        const std::string header = "rank  finished (UTC)        score  failed  code          replay\n";
        std::printf("The best of %zu finished games, from %s:\n%s", list.finished_games, list.file.c_str(),
                    header.c_str());
        for (const ScoresRow &row : list.best) {
            std::fputs(printed_row(row, list.games_folder).c_str(), stdout);
        }
        std::printf("\nThe latest:\n%s%s", header.c_str(),
                    printed_row(list.latest, list.games_folder).c_str());
    }
    if (list.skipped > 0) {
        say("twinflip", "skipped " + std::to_string(list.skipped) + (list.skipped == 1 ? " line" : " lines") +
                            " of " + list.file + " that " + (list.skipped == 1 ? "is" : "are") +
                            " not a finished game's");
    }
    return standard_output_written("twinflip") ? 0 : kUsageStatus;
}
