// SPDX-License-Identifier: MIT
// processes.cpp -- forking the checking processes, each writing its rows of
// the report into a pipe, and reading the rows back in the table's order.
#include "report/processes.h"

#include "report/report.h"
#include "report/row.h"
#include "text/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <numeric>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A checking process's work: its share of the entries checked, each row
// written whole as a line as soon as it is checked.
void check_share(const std::vector<Entry> &entries, const std::vector<size_t> &share,
                 const CompetitionDates &dates, int pipe_end) {
    for (const size_t i : share) {
        const std::string line = row_text(checked_row(entries[i], dates)) + "\n";
        for (size_t written = 0; written < line.size();) {
            const ssize_t chunk = write(pipe_end, line.data() + written, line.size() - written);
            if (chunk < 0 && errno != EINTR) {
                _exit(1);
            }
            written += chunk > 0 ? static_cast<size_t>(chunk) : 0;
        }
    }
    _exit(0);
}

// Everything a process wrote into its pipe, until it closes it.
std::string all_of(int pipe_end) {
    std::string text;
    char block[65536];
    for (;;) {
        const ssize_t got = read(pipe_end, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        text.append(block, static_cast<size_t>(got));
    }
    return text;
}

// Checks the entries of these indices in `jobs` processes, the n-th process
// taking the n-th, n+jobs-th ... of them; a process's rows come back in the
// order it checked them, each put in `rows` once it reads back as its entry's
// whole row.
void check_in_processes(const std::vector<Entry> &entries, const std::vector<size_t> &indices,
                        const CompetitionDates &dates, int jobs, std::vector<std::string> &rows) {
    std::vector<pid_t> children;
    std::vector<int> pipes;
    std::vector<std::vector<size_t>> shares;
    for (int job = 0; job < jobs; job++) {
        std::vector<size_t> share;
        for (size_t n = static_cast<size_t>(job); n < indices.size(); n += static_cast<size_t>(jobs)) {
            share.push_back(indices[n]);
        }
        int ends[2];
        if (pipe(ends) != 0) {
            break;
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            check_share(entries, share, dates, ends[1]);
        }
        close(ends[1]);
        if (child < 0) {
            close(ends[0]);
            break;
        }
        children.push_back(child);
        pipes.push_back(ends[0]);
        shares.push_back(share);
    }
    for (size_t job = 0; job < pipes.size(); job++) {
        const std::string text = all_of(pipes[job]);
        close(pipes[job]);
        int status = 0;
        while (waitpid(children[job], &status, 0) < 0 && errno == EINTR) {
        }
        // Only lines ended by their line feed: a process that stopped
        // mid-row handed back none of that row.
        std::vector<std::string> lines = split_at(text, '\n');
        lines.pop_back();
        for (size_t n = 0; n < lines.size() && n < shares[job].size(); n++) {
            const size_t i = shares[job][n];
            Row row;
            if (read_row(lines[n], entries[i], row)) {
                rows[i] = lines[n];
            }
        }
    }
}

}  // namespace

std::vector<std::string> check_entries_side_by_side(const std::vector<Entry> &entries,
                                                    const CompetitionDates &dates, int jobs) {
    jobs = std::min(jobs, static_cast<int>(entries.size()));
    if (jobs <= 1) {
        return check_entries_one_by_one(entries, dates);
    }
    std::vector<std::string> rows(entries.size());
    std::vector<size_t> all(entries.size());
    std::iota(all.begin(), all.end(), 0);
    check_in_processes(entries, all, dates, jobs, rows);
    for (size_t i = 0; i < rows.size(); i++) {
        if (rows[i].empty()) {
            check_in_processes(entries, {i}, dates, 1, rows);
        }
    }
    return rows;
}
