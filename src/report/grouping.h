// SPDX-License-Identifier: MIT
// grouping.h -- a competition's checked entries grouped: the entries that
// are one game form a group, and what else they share is named beside.
#pragma once

#include "report/row.h"

#include <vector>

// Groups the rows, in the table's order, by the game's fingerprint alone:
// the rows of one game played more than once form a group, whatever their
// verdicts, numbered from 1 in the order of their first lines. Beside each
// row, `same_as` names the other rows of its game, and the kept rows of
// other games that share its seed (unless `one_seed`: every entrant then
// plays one seed) or its code; an entry refused or not checked, which anyone
// can send, relates to nothing through its seed or code.
void group_rows(std::vector<Row> &rows, bool one_seed);

// One entrant with several entries is something to look at in each of them:
// a sign on every one, naming their lines.
void note_entrants(std::vector<Row> &rows);
