// SPDX-License-Identifier: MIT
// scores_report.h -- `twinflip --scores`: the list of finished games that
// the history appends to scores.tsv, read back as a table of the best.
#pragma once

// The ten best finished games and the latest, as an aligned table on
// standard output (or a line saying there is none yet); lines of scores.tsv
// that are not a game's are skipped and counted on standard error. The exit
// status.
int print_scores();
