// SPDX-License-Identifier: MIT
// scores_report.h -- `twinflip --scores`: the list of finished games that
// the history appends to scores.tsv, read back as a table of the best.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One finished game as the list shows it: its rank among all finished games,
// the time it finished ("2026-12-15T20:31:07Z"), its score, failed levels and
// code, and the name of its replay within games/, which may be kept no longer.
struct ScoresRow {
    int rank;
    std::string finished;
    int32_t score;
    int32_t failures;
    std::string code;
    std::string replay;
    bool kept;
};

// The list read back: where from, how many finished games it holds, the ten
// best (best first), the latest, and how many lines were no game's.
struct ScoresList {
    std::string file;
    std::string games_folder;
    size_t finished_games;
    std::vector<ScoresRow> best;
    ScoresRow latest;
    int skipped;
};

// Reads scores.tsv from the player's folder into `list`; a folder that needed
// explaining is said on standard error. False, said there too, when no folder
// can be found.
bool read_scores_list(ScoresList &list);

// The ten best finished games and the latest, as an aligned table on
// standard output (or a line saying there is none yet); lines of scores.tsv
// that are not a game's are skipped and counted on standard error. The exit
// status.
int print_scores();
