// SPDX-License-Identifier: MIT
// replay_bench.cpp -- how long twinflip-code takes to play a whole game from
// its replay: 150 levels, without a window, the way organisers check a code.
//
//   ./replay_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "game/replay.h"
#include "game/replay_check.h"

#include <string>

namespace {

// A player who thinks for a while before every move, the pointer wandering
// over the board as a hand's does, through the title start, 360 moves and Esc
// on the closing screen: looks_per_move frames a move.
std::string whole_game(int looks_per_move) {
    std::string text = replay_header(1765800000);
    uint32_t look = 0;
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

void BM_CheckWholeGame(benchmark::State &state) {
    Replay replay;
    std::string problem;
    if (!parse_replay(whole_game(static_cast<int>(state.range(0))), replay, problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    ReplayCheck check;
    for (auto _ : state) {
        if (!check_replay(replay, check) || !check.finished || !check.kept_pace) {
            state.SkipWithError("the replay did not reach the closing screen");
            return;
        }
    }
    state.counters["looks"] = static_cast<double>(replay.events.back().look);
}

// Every move at the earliest frame, and a thoughtful game of about twenty
// minutes (two seconds a move, and the verdicts).
BENCHMARK(BM_CheckWholeGame)->Arg(1)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_ReadReplay(benchmark::State &state) {
    const std::string text = whole_game(40);
    Replay replay;
    std::string problem;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse_replay(text, replay, problem));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadReplay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
