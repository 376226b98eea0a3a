// The text-window kit: a full-screen fill and a window opened and closed.
#include <benchmark/benchmark.h>

#include "harness/bench/common/bench_machine.h"
#include "textwin/screen.h"
#include "textwin/window.h"

namespace {

void BM_ScreenFillText(benchmark::State& state) {
    auto pc = bench::install_machine();
    bench::run_program(*pc, [&] {
        for (auto _ : state) screen_fill_text("INSTALL ", 0x7F00);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * SCREEN_COLUMNS * SCREEN_ROWS);
}
BENCHMARK(BM_ScreenFillText);

// The installer's dialog over its backdrop: save beneath, clear, frame and
// title, then the screen put back.
void BM_WindowOpenClose(benchmark::State& state) {
    auto pc = bench::install_machine();
    bench::run_program(*pc, [&] {
        screen_fill_text("INSTALL ", 0x7F00);
        Window* w = win_create(10, 12, 72, 14, WIN_STYLE_DOUBLE, 0x1F00, " KALDRIX INSTALL ", 0x4E00, 1, 15);
        if (w == nullptr) {
            state.SkipWithError("no window");
            return;
        }
        for (auto _ : state) {
            win_open(w);
            win_shadow(w);
            win_close(w);
        }
        win_destroy(w);
    });
}
BENCHMARK(BM_WindowOpenClose);

}  // namespace
