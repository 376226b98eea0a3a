// The FILES rule on a 1 MB CONFIG.SYS: the check, and the rewrite.
#include <benchmark/benchmark.h>

#include <string>

#include "harness/bench/common/bench_machine.h"
#include "config/cfg_files.h"

namespace {

// About 1 MB of driver lines with the FILES line last, so the check reads
// the whole file; its value is too low, so the rewrite has work to do.
std::string big_config() {
    std::string text;
    for (int i = 0; text.size() < (1u << 20); ++i)
        text += "DEVICE=C:\\DOS\\DRIVER" + std::to_string(i) + ".SYS /option rem padding text\r\n";
    return text + "files=10\r\n";
}

void BM_FilesCheck(benchmark::State& state) {
    auto pc = bench::install_machine();
    const std::string text = big_config();
    pc->write_file("C:\\CONFIG.SYS", text);
    bench::run_program(*pc, [&] {
        for (auto _ : state) benchmark::DoNotOptimize(cfg_files_ok());
    });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FilesCheck)->Unit(benchmark::kMillisecond);

void BM_FilesRewrite(benchmark::State& state) {
    auto pc = bench::install_machine();
    const std::string text = big_config();
    for (auto _ : state) {
        state.PauseTiming();
        pc->write_file("C:\\CONFIG.SYS", text);
        state.ResumeTiming();
        bench::run_program(*pc, [] { cfg_set_files(true); });
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FilesRewrite)->Unit(benchmark::kMillisecond);

}  // namespace
