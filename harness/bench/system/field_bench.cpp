// One keystroke in the installer's 55-character path field: the time the
// editor takes, and the bytes the terminal is sent for it.
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "harness/bench/common/bench_machine.h"
#include "harness/bench/common/keystroke_frontend.h"
#include "field/field.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "textwin/screen.h"
#include "textwin/window.h"

namespace {

constexpr int kKeysPerEdit = 54;

// An edit of kKeysPerEdit typed characters (overwriting) and Enter; the
// counters give the time and the bytes per keystroke.
void BM_FieldKeystroke(benchmark::State& state) {
    auto pc = bench::install_machine();
    bench::KeystrokeFrontend frontend;
    std::vector<uint16_t> keys;
    for (int k = 0; k < kKeysPerEdit; ++k) keys.push_back(pc::test::key_of(static_cast<char>('a' + k % 26)));
    keys.push_back(KEY_ENTER);
    std::size_t key_bytes = 0;
    std::size_t repaint = 0;
    bench::run_program(*pc, [&] {
        screen_fill_text("INSTALL ", 0x7F00);
        Window* w = win_create(10, 12, 72, 14, WIN_STYLE_DOUBLE, 0x1F00, " KALDRIX INSTALL ", 0x4E00, 1, 15);
        win_open(w);
        con_puts("\n PATH: ");
        con_textattr(0x4F);
        for (auto _ : state) {
            frontend.forget_frames();
            frontend.script(keys);
            char* text = field_edit("C:\\KALDRIX", 8, 2, 55, FIELD_MODE_CONFIRM);
            heap_free(text);
            // The first frame shows the field drawn; each key's follows.
            const auto& frames = frontend.frame_bytes();
            key_bytes += std::accumulate(frames.begin() + 1, frames.end(), std::size_t{0});
        }
        repaint = frontend.full_repaint_bytes();
        win_destroy(w);
    });
    const double keystrokes = static_cast<double>(state.iterations()) * kKeysPerEdit;
    state.counters["keystrokes"] =
        benchmark::Counter(keystrokes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_key"] = static_cast<double>(key_bytes) / keystrokes;
    state.counters["repaint_bytes"] = static_cast<double>(repaint);
}
BENCHMARK(BM_FieldKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
