// SPDX-License-Identifier: MIT
// replay_bench.cpp -- how long twinflip-code takes to check a replay, the way
// organisers check a code: a whole game of 150 levels, the largest file it
// accepts (a day of looks, 8 MiB of pointer moves), a file that parts from
// the game at once, and a competition's table of two thousand entries.
//
//   ./replay_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "replay/replay.h"
#include "replay/replay_check.h"
#include "report/processes.h"
#include "report/report.h"
#include "report/signs.h"
#include "report/table.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A player who thinks for a while before every move, the pointer wandering
// over the board as a hand's does, through the title start, 360 moves and Esc
// on the closing screen: looks_per_move frames a move.
std::string whole_game(int looks_per_move) {
    std::string text = replay_header(1765800000) + replay_line({ReplayEvent::kPointer, 0, 10, 10});
    uint32_t look = 1;
    for (int click = 0; click < 361; click++) {
        const uint32_t moving_until = look + static_cast<uint32_t>(looks_per_move) - 1;
        for (; look < moving_until; look++) {
            text += replay_line({ReplayEvent::kPointer, look, static_cast<int32_t>(20 + look % 240),
                                 static_cast<int32_t>(20 + look * 7 % 240)});
        }
        // The title takes its click from its sixth frame on.
        look = std::max<uint32_t>(look, 5);
        text += replay_line({ReplayEvent::kClick, look, 0, 0});
        look++;
    }
    return text + replay_line({ReplayEvent::kQuit, look + 20, 0, 0});
}

// The largest file the game accepts: the title start, then the pointer moved
// on and on until the file holds 8 MiB, over a day of looks, and nothing else.
std::string largest_file() {
    std::string text = replay_header(1765800000) + replay_line({ReplayEvent::kPointer, 0, 20, 20}) +
                       replay_line({ReplayEvent::kClick, 5, 0, 0});
    const std::string sample = replay_line({ReplayEvent::kPointer, 1000000, 100, 100});
    const uint32_t moves = static_cast<uint32_t>((kLargestReplay - text.size() - 64) / sample.size());
    for (uint32_t move = 0; move < moves; move++) {
        const uint32_t look = 6 + move * ((kLastReplayLook - 10) / moves);
        text += replay_line({ReplayEvent::kPointer, look, static_cast<int32_t>(100 + move % 2), 100});
    }
    return text + replay_line({ReplayEvent::kQuit, kLastReplayLook, 0, 0});
}

// A whole game with a click the title cannot take before its sixth frame:
// the replay parts from the game there, and the check stops.
std::string parting_file() {
    const std::string text = whole_game(40);
    const size_t look_3 = text.find("\n3 at ") + 1;
    return text.substr(0, look_3) + "2 click\n" + text.substr(look_3);
}

void check(benchmark::State &state, const std::string &text, bool finished) {
    Replay replay;
    std::string problem;
    if (!parse_replay(text, replay, problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    ReplayCheck result;
    for (auto _ : state) {
        if (!check_replay(replay, result) || result.finished != finished) {
            state.SkipWithError("the replay did not come to the end expected");
            return;
        }
    }
    state.counters["looks"] = static_cast<double>(result.last_look + 1);
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_CheckWholeGame(benchmark::State &state) {
    check(state, whole_game(static_cast<int>(state.range(0))), true);
}

// Every move at the earliest frame, and a thoughtful game of about twenty
// minutes (two seconds a move, and the verdicts).
BENCHMARK(BM_CheckWholeGame)->Arg(1)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_CheckLargestFile(benchmark::State &state) { check(state, largest_file(), false); }
BENCHMARK(BM_CheckLargestFile)->Unit(benchmark::kMillisecond);

void BM_CheckPartingFile(benchmark::State &state) { check(state, parting_file(), false); }
BENCHMARK(BM_CheckPartingFile)->Unit(benchmark::kMillisecond);

// Reading a file's text, as twinflip-code does before it plays it.
void time_reading(benchmark::State &state, const std::string &text) {
    Replay replay;
    std::string problem;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse_replay(text, replay, problem));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ReadLargestFile(benchmark::State &state) { time_reading(state, largest_file()); }
BENCHMARK(BM_ReadLargestFile)->Unit(benchmark::kMillisecond);

void BM_ReadReplay(benchmark::State &state) { time_reading(state, whole_game(40)); }
BENCHMARK(BM_ReadReplay)->Unit(benchmark::kMillisecond);

// A thousand entries, as twinflip-code --entries checks them: four whole
// games of different paces, each sent by 250 entrants, in files of a scratch
// folder; checked in as many processes as the argument says.
void BM_EntriesReport(benchmark::State &state) {
    char pattern[] = "/tmp/twinflip-entries-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string folder = pattern;
    std::string table = "entrant\tcode\treplay\n";
    const int paces[] = {1, 10, 40, 80};
    for (int pace : paces) {
        std::ofstream(folder + "/" + std::to_string(pace) + ".replay") << whole_game(pace);
    }
    for (int entrant = 0; entrant < 2000; entrant++) {
        table += "entrant " + std::to_string(entrant) + "\tTcAL2HnaBkvE\t" +
                 std::to_string(paces[entrant % 4]) + ".replay\n";
    }
    std::vector<Entry> entries;
    std::string problem;
    read_entries(table, folder, entries, problem);
    std::string report;
    for (auto _ : state) {
        competition_report(
            entries,
            check_entries_side_by_side(entries, CompetitionDates{}, static_cast<int>(state.range(0))),
            ReportOptions{}, report);
    }
    state.counters["entries"] = static_cast<double>(entries.size());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_EntriesReport)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
