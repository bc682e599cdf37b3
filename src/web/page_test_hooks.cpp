// SPDX-License-Identifier: MIT
// page_test_hooks.cpp -- the calls only the test build of the page offers
// (the browser tests' page): a whole game fed look by look, `--scores` as the
// desktop prints it, and the history filled at once. The page the players
// get is built without this file, so none of these is in it.
#include "game/competition_code.h"
#include "keeping/history.h"
#include "keeping/scores_report.h"
#include "replay/replay.h"
#include "web/page.h"
#include "web/page_main.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// A test's whole game: a new game played with the replay's seed, the replay's
// pointer places, clicks and quit handed to the page's input one look at a
// time, each just before the look it belongs to, resting speed times less
// (1 to 1024: the game's speed up to 16, the page's clock beyond). False,
// and nothing changed, for a text that is no replay.
extern "C" EMSCRIPTEN_KEEPALIVE int page_feed(const char *text, int length, int speed) {
    Replay replay;
    std::string problem;
    if (!parse_replay(std::string(text, static_cast<size_t>(length)), replay, problem)) {
        page_say("replay to feed " + problem);
        return 0;
    }
    page_feed_game(replay, static_cast<unsigned int>(std::clamp(speed, 1, 1024)));
    return 1;
}

// `twinflip --scores` as the desktop prints it, from the same code, its
// standard output caught in a file of the page's memory.
extern "C" EMSCRIPTEN_KEEPALIVE const char *page_scores() {
    static std::string text;
    constexpr char kCaught[] = "/scores.txt";
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int caught = open(kCaught, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (saved < 0 || caught < 0) {
        text.clear();
        return text.c_str();
    }
    dup2(caught, STDOUT_FILENO);
    close(caught);
    // It closes standard output when done, as the desktop's command does.
    print_scores();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::clearerr(stdout);
    text = page_file_text(kCaught);
    std::remove(kCaught);
    return text.c_str();
}

// Between games, a test's quick way of filling the history: `count` games
// kept by the game's own code, started a second apart from `first`, each
// with only its replay's header; with `finished`, each also leaves a line in
// the scores, its score and failures made from its number. The count kept.
extern "C" EMSCRIPTEN_KEEPALIVE int page_keep_test_games(int count, int first, int finished) {
    if (!page_between_games()) {
        return 0;
    }
    int kept = 0;
    for (int i = 0; i < count; i++) {
        const uint32_t started = static_cast<uint32_t>(first) + static_cast<uint32_t>(i);
        keep_this_game(started, static_cast<std::time_t>(started));
        keep_begun_game();
        if (kept_replay_name().empty()) {
            continue;
        }
        if (finished != 0) {
            const int32_t points = (i * 7919 + 13) % 40 * 1000 + i % 3;
            FillerDraws draws{};
            for (size_t d = 0; d < draws.size(); d++) {
                draws[d] = static_cast<int>((static_cast<size_t>(i) + d) % 10);
            }
            keep_finished_game(points, encode_competition_code(points, draws).c_str(), i % 151);
        }
        stop_keeping();
        reset_history();
        kept++;
    }
    page_save_storage();
    return kept;
}
