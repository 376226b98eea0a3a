// inst_copy_file throughput through the machine's DOS, 32768 bytes a read.
#include <benchmark/benchmark.h>

#include "harness/bench/common/bench_machine.h"
#include "install/inst_procedure.h"

namespace {

// Times repeated copies of one sample file, written before the timed loop, onto the same
// destination name. Machine set-up stays outside the timing. A nonzero result from inst_copy_file
// marks the benchmark as failed, and throughput counts the source bytes once per iteration.
void BM_InstCopyFile(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    auto pc = bench::install_machine();
    bench::write_sample_file(pc->host_path("C:\\SOURCE.BIN"), bytes);
    bench::run_program(*pc, [&] {
        for (auto _ : state) {
            if (inst_copy_file("C:\\SOURCE.BIN", "C:\\DEST.BIN") != 0) state.SkipWithError("inst_copy_file failed");
        }
    });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_InstCopyFile)->ArgName("bytes")->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
