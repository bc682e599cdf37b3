// SPDX-License-Identifier: MIT
// claim.cpp -- a code checked against the replay that should draw it: the
// code first, then the file, then the game it holds, to the first reason
// that refuses it.
#include "report/claim.h"

#include "game/competition_code.h"
#include "report/replay_report.h"
#include "text/text.h"

// Turns an entrant's code and replay file into one verdict with a reason in words. The code is
// judged on its text first, then the file is read and its game played, and the results are weighed
// in a fixed order in which the first failing test supplies the reason. A code refused on its text
// outranks whatever the file turns out to be, though the replay and its check are still filled in
// for the caller.
const char *verdict_word(Verdict verdict) {
    switch (verdict) {
        case Verdict::kKept: return "kept";
        case Verdict::kRefused: return "refused";
        case Verdict::kCannotCheck: return "cannot check";
    }
    return "";
}

// An empty result means the code passed, and check_claim relies on that to tell the two cases
// apart.
std::string code_problem(const std::string &code, const std::string &code_name) {
    if (!code.empty() && code[0] == '-') {
        return code_name + " begins with '-', as no code does: an option where the code goes?";
    }
    const DecodedCode decoded = decode_competition_code(code);
    if (decoded.valid) {
        return "";
    }
    // A code copied with the space beside it is the commonest slip of all.
    const size_t first = code.find_first_not_of(" \t");
    const size_t last = code.find_last_not_of(" \t");
    // An empty or all-blank code gives npos and skips this test, so substr never gets a bad start.
    // For " AB", first is 1, last is 2 and the size is 3: the trimmed text is "AB" and the space
    // is named as "before it".
    if (first != std::string::npos && (first > 0 || last + 1 < code.size()) &&
        decode_competition_code(code.substr(first, last + 1 - first)).valid) {
        const char *where = first > 0 && last + 1 < code.size() ? "before and after it"
                            : first > 0                         ? "before it"
                                                                : "after it";
        return code_name + " has a space " + where + ": without it, it is a code the game can write";
    }
    return code_name + " is not a code the game wrote: " + decoded.reason;
}

Claim check_claim(const std::string &path, const std::string *code, const std::string &replay_name,
                  const std::string &code_name) {
    Claim claim;
    std::string refused_code;
    int32_t claimed = 0;
    if (code != nullptr) {
        refused_code = code_problem(*code, code_name);
        // This score is compared only after the code has passed code_problem, so what a refused
        // code decodes to never matters.
        claimed = decode_competition_code(*code).score;
    }

    std::string problem;
    const ReplayFile read = read_replay_file(path.c_str(), claim.replay, problem, &claim.damage);
    if (read == ReplayFile::kRead) {
        claim.played = check_replay(claim.replay, claim.check);
    }
    // The code first: one no game can have written is refused whatever the file.
    if (!refused_code.empty()) {
        claim.verdict = Verdict::kRefused;
        claim.code_refused = true;
        claim.reason = refused_code;
        return claim;
    }
    // From here a refusal is the default; only the branches that cannot check or that keep the
    // claim overwrite it.
    claim.verdict = Verdict::kRefused;
    switch (read) {
        case ReplayFile::kUnreadable:
        case ReplayFile::kTooNew:
            claim.verdict = Verdict::kCannotCheck;
            claim.reason = replay_name + " " + problem;
            return claim;
        case ReplayFile::kNotAReplay: claim.reason = replay_name + " " + problem; return claim;
        case ReplayFile::kRead: break;
    }
    const ReplayCheck &check = claim.check;
    if (!claim.played) {
        claim.verdict = Verdict::kCannotCheck;
        claim.reason = "cannot start the game's library to play " + replay_name;
    } else if (!check.kept_pace) {
        claim.reason = replay_name + " does not fit the game: " + parting_reason(claim.replay, check);
    } else if (!check.finished) {
        claim.reason = replay_name + " ends before the closing screen, so it draws no code: " +
                       unfinished_reason(claim.replay, check);
    } else if (code != nullptr && claimed != check.score) {
        // Scores are compared before the text, so a code with another score is told both numbers
        // rather than that its filler differs.
        claim.reason = code_name + " carries " + std::to_string(claimed) + ", but " + replay_name +
                       " scores " + std::to_string(check.score) + failed_levels(claim.replay, check);
    } else if (code != nullptr && *code != check.code) {
        claim.reason = code_name + " carries the score of " + replay_name + ", " +
                       std::to_string(check.score) +
                       ", but other filler characters than the code it draws, " + quoted(check.code);
    } else {
        // Without a code, both comparisons above are skipped, so a replay that kept pace and
        // finished arrives here, its reason left empty.
        claim.verdict = Verdict::kKept;
    }
    return claim;
}
