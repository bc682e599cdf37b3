// SPDX-License-Identifier: MIT
// claim.h -- one claim checked: an entrant's code against their replay, to a
// verdict and the reason for it in plain words. `twinflip-code --replay`,
// every entry of a competition's report and the server's check of an entry
// all come here, so they give the same verdicts and reasons.
#pragma once

#include "replay/replay.h"
#include "replay/replay_check.h"

#include <string>
#include <vector>

// What checking an entry comes to, and the exit status each stands for.
enum class Verdict {
    kKept,         // the replay reached the closing screen and draws exactly the code
    kRefused,      // the code or the replay cannot be the entrant's game
    kCannotCheck,  // the file cannot be read here, or only a newer twinflip reads it
};

// The verdict as the report writes it: "kept", "refused" or "cannot check".
const char *verdict_word(Verdict verdict);

// One claim checked: an entrant's code (or none) against a replay file.
struct Claim {
    Verdict verdict = Verdict::kCannotCheck;
    std::string reason;               // in plain words when not kept; the names as the caller gave them
    bool code_refused = false;        // refused for the code alone, whatever the replay holds
    bool played = false;              // the replay was read and played: `replay` and `check` hold it
    std::vector<std::string> damage;  // what carrying the file did to it, read through, in plain words
    Replay replay;
    ReplayCheck check;
};

// Why a code cannot be one the game wrote, naming it as `code_name`, or
// nothing: one that begins with '-' (an option where a code goes), one that
// is right but for a space pasted before or after it, one the decoder
// refuses.
std::string code_problem(const std::string &code, const std::string &code_name);

// Checks the code against the replay at the path. The code is refused as a
// code, before the file is looked at, when the game cannot have written it
// (one that begins with '-' among them: an option where a code goes); the
// replay is still read and played when it can be, so its fingerprint and
// seed are known. `replay_name` and `code_name` are how reasons name them
// ("replay 'x.replay'" or "the replay"). Without a code, a finished replay
// is kept. A file damaged only in transport is checked as the game it holds,
// the damage named in `damage`.
Claim check_claim(const std::string &path, const std::string *code, const std::string &replay_name,
                  const std::string &code_name);
