// SPDX-License-Identifier: MIT
// entry_check.cpp -- the game's own check of an entry, one at a time, on the
// replay's bytes written to a file of the server's own.
#include "server/entry_check.h"

#include "report/claim.h"
#include "report/report.h"
#include "report/signs.h"
#include "report/table.h"
#include "text/text.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include <unistd.h>

namespace {

// The check plays the game, whose state is global: one check at a time.
std::mutex check_lock;
// A folder of this process's own (mkdtemp) for the replays being checked.
std::string check_folder;

bool write_file(const std::string &path, const std::string &bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace

bool start_checking(std::string &problem) {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/twinflip-server.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        problem = "cannot make a folder for the checks in " + pattern;
        return false;
    }
    check_folder = pattern;
    return true;
}

void stop_checking() {
    if (!check_folder.empty()) {
        std::remove((check_folder + "/entry.replay").c_str());
        rmdir(check_folder.c_str());
        check_folder.clear();
    }
}

CompetitionDates competition_dates(const Competition &competition, std::time_t now) {
    CompetitionDates dates;
    dates.has_from = read_utc_date(competition.from, false, dates.from);
    dates.has_until = read_utc_date(competition.until, true, dates.until);
    dates.now = now;
    return dates;
}

void check_entry(const Competition &competition, const std::string &code, const std::string &replay,
                 std::time_t now, StoredEntry &entry) {
    std::lock_guard<std::mutex> hold(check_lock);
    const std::string path = check_folder + "/entry.replay";
    if (!write_file(path, replay)) {
        entry.verdict = verdict_word(Verdict::kCannotCheck);
        entry.reason = "the server cannot write the replay to check it";
        return;
    }
    const Claim claim = check_claim(path, &code, "the replay", "the code");
    entry.verdict = verdict_word(claim.verdict);
    entry.reason = claim.reason;
    if (claim.played) {
        entry.seed = claim.replay.seed;
        entry.fingerprint = claim.check.fingerprint;
        if (claim.check.kept_pace) {
            entry.score = claim.check.score;
        }
        const WarningSigns signs =
            warning_signs(claim.replay, claim.check, competition_dates(competition, now));
        for (const std::string &sign : signs.shown) {
            entry.signs += (entry.signs.empty() ? "" : "; ") + sign;
        }
    }
    // The competition's terms: one seed dealt for everyone, and no other game.
    if (claim.verdict == Verdict::kKept && competition.one_seed &&
        (!competition.seed || static_cast<long long>(claim.replay.seed) != *competition.seed)) {
        entry.verdict = verdict_word(Verdict::kRefused);
        entry.reason = "the replay's game was dealt seed " + std::to_string(claim.replay.seed) +
                       ", not the competition's one seed" +
                       (competition.seed ? " " + std::to_string(*competition.seed) : std::string());
    }
    std::remove(path.c_str());
}

std::string entries_report(Database &database, const Competition &competition,
                           const std::vector<StoredEntry> &entries, std::time_t now) {
    std::lock_guard<std::mutex> hold(check_lock);
    std::vector<Entry> table;
    for (const StoredEntry &stored : entries) {
        Entry entry;
        entry.line = static_cast<int>(table.size()) + 2;
        entry.entrant = stored.name;
        entry.code = stored.code;
        entry.replay_path = "entry-" + std::to_string(stored.id) + ".replay";
        entry.replay_file = check_folder + "/" + entry.replay_path;
        const std::optional<std::string> bytes = entry_replay(database, stored.id);
        write_file(entry.replay_file, bytes.value_or(""));
        table.push_back(entry);
    }
    std::string report;
    ReportOptions options;
    options.one_seed = competition.one_seed;
    competition_report(table, check_entries_one_by_one(table, competition_dates(competition, now)), options,
                       report);
    for (const Entry &entry : table) {
        std::remove(entry.replay_file.c_str());
    }
    return report;
}
