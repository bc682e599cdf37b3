// SPDX-License-Identifier: MIT
// entry_check.cpp -- the game's own check of an entry, one at a time, on the
// replay's bytes written to a folder of the server's own; the report made
// from the rows those checks left.
#include "server/entry_check.h"

#include "report/claim.h"
#include "report/report.h"
#include "report/row.h"
#include "report/signs.h"
#include "report/table.h"
#include "text/text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The check plays the game, whose state is global: one check at a time.
std::mutex check_lock;
// A folder of this process's own for the replays being checked, and the
// descriptor that holds its lock while the process lives.
std::string check_folder;
int check_folder_lock = -1;

const char kFolderPrefix[] = "twinflip-server.";

std::string temporary_folder() {
    const char *tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// Holds the folder for this process: another server starting sees it held.
bool lock_folder(const std::string &folder) {
    if (check_folder_lock >= 0) {
        close(check_folder_lock);
    }
    check_folder_lock = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return check_folder_lock >= 0 && flock(check_folder_lock, LOCK_EX | LOCK_NB) == 0;
}

void remove_folder(const std::string &folder) {
    if (DIR *listing = opendir(folder.c_str())) {
        while (const dirent *item = readdir(listing)) {
            const std::string name = item->d_name;
            if (name != "." && name != "..") {
                std::remove((folder + "/" + name).c_str());
            }
        }
        closedir(listing);
    }
    rmdir(folder.c_str());
}

// The folders of server processes that ended (a SIGKILL leaves one behind):
// no process holds their lock any longer.
void remove_abandoned_folders(const std::string &parent) {
    DIR *listing = opendir(parent.c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent *item = readdir(listing)) {
        const std::string name = item->d_name;
        if (name.rfind(kFolderPrefix, 0) != 0 || name.size() != sizeof kFolderPrefix - 1 + 6) {
            continue;
        }
        const std::string folder = parent + "/" + name;
        const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (held < 0) {
            continue;
        }
        if (flock(held, LOCK_EX | LOCK_NB) == 0) {
            remove_folder(folder);
        }
        close(held);
    }
    closedir(listing);
}

// The folder as it should be: made again when something took it away (a
// cleaner of temporary folders), or a ServerFault when it cannot be.
void remake_folder() {
    struct stat seen {};
    if (stat(check_folder.c_str(), &seen) == 0 && S_ISDIR(seen.st_mode)) {
        return;
    }
    if (mkdir(check_folder.c_str(), 0700) != 0) {
        throw ServerFault("cannot make the folder for the checks again, " + check_folder + ": " +
                          std::strerror(errno));
    }
    lock_folder(check_folder);
}

bool write_file(const std::string &path, const std::string &bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return static_cast<bool>(file);
}

// The entry as the report's check takes it: a row of a table whose line and
// replay path the report gives it later.
Entry as_checked(const std::string &name, const std::string &code, const std::string &replay_file) {
    Entry entry;
    entry.entrant = name;
    entry.code = code;
    entry.replay_file = replay_file;
    return entry;
}

// One attempt at the check; a ServerFault when the server's own file fails it.
SentReplay check_once(const Competition &competition, const std::string &code, const std::string &replay,
                      std::time_t now, StoredEntry &entry) {
    const std::string path = check_folder + "/entry.replay";
    remake_folder();
    if (!write_file(path, replay)) {
        std::remove(path.c_str());
        throw ServerFault("cannot write the replay to check it in " + check_folder);
    }
    const Entry checked = as_checked(entry.name, code, path);
    const Row row = checked_row(checked, competition_dates(competition, now));
    entry.code = code;
    entry.verdict = verdict_word(row.verdict);
    entry.reason = row.reason;
    entry.report_row = row_text(row);
    // What the body was: a game, when the check played it; else the file,
    // read once more, says whether it is no replay (its own fault named,
    // whatever the code's) or one only a newer twinflip reads. A file of the
    // server's own it cannot read is the server's fault.
    SentReplay sent = SentReplay::kGame;
    if (!row.played) {
        Replay read;
        std::string problem;
        std::vector<std::string> damage;
        const ReplayFile kind = read_replay_file(path.c_str(), read, problem, &damage);
        if (kind != ReplayFile::kNotAReplay && kind != ReplayFile::kTooNew) {
            std::remove(path.c_str());
            throw ServerFault("the replay written to check it cannot be read back: " + problem);
        }
        sent = kind == ReplayFile::kTooNew ? SentReplay::kTooNew : SentReplay::kNotAReplay;
        entry.reason = sent == SentReplay::kNotAReplay ? "the replay " + problem : entry.reason;
    }
    std::remove(path.c_str());
    if (sent == SentReplay::kNotAReplay) {
        return sent;
    }
    entry.signs.clear();
    if (row.played) {
        entry.seed = row.seed;
        entry.fingerprint = row.fingerprint;
        if (row.scored) {
            entry.score = row.score;
        }
        for (const std::string &sign : row.signs) {
            entry.signs += (entry.signs.empty() ? "" : "; ") + sign;
        }
    }
    // The competition's terms: one seed dealt for everyone, and no other game.
    if (row.verdict == Verdict::kKept && competition.one_seed &&
        (!competition.seed || static_cast<long long>(row.seed) != *competition.seed)) {
        entry.verdict = verdict_word(Verdict::kRefused);
        entry.reason = "the replay's game was dealt seed " + std::to_string(row.seed) +
                       ", not the competition's one seed" +
                       (competition.seed ? " " + std::to_string(*competition.seed) : std::string());
    }
    return sent;
}

}  // namespace

bool start_checking(std::string &problem) {
    const std::string parent = temporary_folder();
    remove_abandoned_folders(parent);
    std::string pattern = parent + "/" + kFolderPrefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        problem = "cannot make a folder for the checks in " + parent + ": " + std::strerror(errno);
        return false;
    }
    check_folder = pattern;
    if (!lock_folder(check_folder)) {
        problem = "cannot hold the folder for the checks, " + check_folder;
        return false;
    }
    return true;
}

void stop_checking() {
    if (!check_folder.empty()) {
        remove_folder(check_folder);
        check_folder.clear();
    }
    if (check_folder_lock >= 0) {
        close(check_folder_lock);
        check_folder_lock = -1;
    }
}

std::string checking_folder() { return check_folder; }

CompetitionDates competition_dates(const Competition &competition, std::time_t now) {
    CompetitionDates dates;
    dates.has_from = read_utc_date(competition.from, false, dates.from);
    dates.has_until = read_utc_date(competition.until, true, dates.until);
    dates.now = now;
    return dates;
}

SentReplay check_entry(const Competition &competition, const std::string &code, const std::string &replay,
                       std::time_t now, StoredEntry &entry) {
    std::lock_guard<std::mutex> hold(check_lock);
    try {
        return check_once(competition, code, replay, now, entry);
    } catch (const ServerFault &) {
        // Once more, in a folder made again: a cleaner may have taken it
        // between the write and the read.
        return check_once(competition, code, replay, now, entry);
    }
}

std::string entries_report(const Competition &competition, const std::vector<StoredEntry> &entries) {
    std::vector<Entry> table(entries.size());
    std::vector<std::string> rows(entries.size());
    for (size_t i = 0; i < entries.size(); i++) {
        const StoredEntry &stored = entries[i];
        table[i].line = static_cast<int>(i) + 2;
        table[i].entrant = stored.name;
        table[i].code = stored.code;
        table[i].replay_path = "entry-" + std::to_string(stored.id) + ".replay";
        // The row as it was checked, moved to its line and file in this table;
        // a row that cannot be read back is one whose check stopped.
        const Entry checked = as_checked(stored.name, stored.code, "");
        Row row;
        if (read_row(stored.report_row, checked, row)) {
            row.entry = &table[i];
            rows[i] = row_text(row);
        }
    }
    std::string report;
    ReportOptions options;
    options.one_seed = competition.one_seed;
    competition_report(table, rows, options, report);
    return report;
}

void complete_report_rows(Database &database) {
    for (const long long id : entries_without_row(database)) {
        const std::optional<StoredEntry> stored = find_entry(database, id);
        const std::optional<std::string> replay = entry_replay(database, id);
        const std::optional<Competition> competition =
            stored ? find_competition(database, stored->competition) : std::nullopt;
        if (!stored || !replay || !competition) {
            continue;
        }
        StoredEntry checked = *stored;
        check_entry(*competition, stored->code, *replay, static_cast<std::time_t>(stored->received), checked);
        set_report_row(database, id, checked.report_row);
    }
}
