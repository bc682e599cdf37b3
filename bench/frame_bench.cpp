// SPDX-License-Identifier: MIT
// frame_bench.cpp -- the cost of one frame's picture: the view gathered,
// the playfield, the highlight and pointer, and presenting it, on the
// smallest and the largest board, at the colour depths a desktop may have,
// and at 32 bits per pixel at each window scale (the picture scaled up into
// a screen of the window's size).
//
//   ./frame_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <allegro.h>
#include <benchmark/benchmark.h>

#include "board/board.h"
#include "desktop/library_without_display.h"
#include "game/frame.h"
#include "game/held_pointer.h"
#include "game/level.h"
#include "render/frame_buffer.h"
#include "render/playfield.h"
#include "render/pointer.h"

namespace {

// Two catalogue patterns written out, rows from the top: the 4 by 4 frame and
// the 8 by 8 ring, the smallest and the largest board the game shows.
const char *const kSmallPattern[] = {"1111", "1001", "1001", "1111"};
const char *const kLargePattern[] = {"00111100", "01111110", "11100111", "11000011",
                                     "11000011", "11100111", "01111110", "00111100"};

// A level in progress: the target from the pattern, the play board two moves
// away from it, some time already spent and a score to print.
void set_up_level(int board_size) {
    reset_game();
    const char *const *rows = board_size == 4 ? kSmallPattern : kLargePattern;
    NumCas = static_cast<int8_t>(board_size);
    for (int column = 0; column < board_size; column++) {
        for (int row = 0; row < board_size; row++) {
            level[column][row] = rows[row][column] == '1' ? 1 : 0;
            // Flipped around (1, 1) and around the far corner.
            const bool flipped =
                (column <= 2 && row <= 2) || (column >= board_size - 2 && row >= board_size - 2);
            juego[column][row] = flipped ? 1 - level[column][row] : level[column][row];
        }
    }
    nivel = board_size == 4 ? 13 : 97;
    movleft = 2;
    score = 48230;
    lives = 3;
    timer = 300;
    mouse_x = 16 * board_size;  // over the middle of the play board
    mouse_y = 16 * board_size + 5;
}

// Arguments: board size, colour depth in bits per pixel, window scale.
void BM_Frame(benchmark::State &state) {
    const int board_size = static_cast<int>(state.range(0));
    const int depth = static_cast<int>(state.range(1));
    const int scale = static_cast<int>(state.range(2));
    set_color_depth(depth);  // makecol packs for this depth
    use_window_scale(scale);
    BITMAP *back = create_bitmap_ex(depth, kScreenWidth, kScreenHeight);
    BITMAP *front = create_bitmap_ex(depth, kScreenWidth * scale, kScreenHeight * scale);
    if (back == nullptr || front == nullptr) {
        state.SkipWithError("no bitmap at this depth");
        return;
    }
    buffer = back;
    screen = front;
    set_up_level(board_size);

    for (auto _ : state) {
        hold_pointer();
        const View view = current_view();
        clear_bitmap(buffer);
        create_table(view);
        dibujar_cursor(view);
        present();
    }
    benchmark::DoNotOptimize(getpixel(screen, 26, 26));

    buffer = nullptr;
    screen = nullptr;
    destroy_bitmap(back);
    destroy_bitmap(front);
    reset_window_scale();
}
BENCHMARK(BM_Frame)
    ->ArgNames({"board", "bpp", "scale"})
    // Every depth at scale 1, then every scale at 32 bpp.
    ->ArgsProduct({{4, 8}, {32, 16, 24}, {1}})
    ->ArgsProduct({{4, 8}, {32}, {2, 3, 4}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    // The library with no display: memory bitmaps stand in for the window.
    if (!start_library_without_display()) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
