// Reading and writing a 1 MB CONFIG.SYS-like text through the text streams.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/host/dos/dos_machine.h"
#include "platform/host/testing/host_files.h"

namespace {

namespace fs = std::filesystem;

// Sets up the drive for one benchmark run. root is built from dir, so dir must be declared first;
// dos comes last and is filled in the constructor body, once the host directory exists.
struct BenchDrive {
    BenchDrive() {
        dos = std::make_unique<pc::Dos>(std::vector<pc::DriveConfig>{{'C', {root}, std::nullopt}});
        pc::Dos::set_active(dos.get());
        std::ofstream out(root / "BIG.TXT", std::ios::binary);
        for (int i = 0; i < 13000; ++i) out << "DEVICE=C:\\DOS\\SOMETHING.SYS /OPTION:" << i << " REM padding text\r\n";
    }
    ~BenchDrive() {
        // The active pointer does not own the machine, so it is cleared before the machine it
        // points to is destroyed.
        pc::Dos::set_active(nullptr);
        dos.reset();
    }
    pc::test::TempDir dir{"dos-bench"};
    const fs::path root = dir.path();
    std::unique_ptr<pc::Dos> dos;
};

void BM_TextRead1MB(benchmark::State& state) {
    BenchDrive drive;
    char buf[256];
    for (auto _ : state) {
        TextStream* s = text_open("C:\\BIG.TXT", "rt");
        int lines = 0;
        while (text_gets(buf, 255, s)) ++lines;
        text_close(s);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(drive.root / "BIG.TXT")));
}
BENCHMARK(BM_TextRead1MB);

void BM_TextWrite1MB(benchmark::State& state) {
    BenchDrive drive;
    const std::string line = "DEVICE=C:\\DOS\\SOMETHING.SYS /OPTION:1234 REM padding text\n";
    for (auto _ : state) {
        TextStream* s = text_open("C:\\OUT.TXT", "wt");
        for (int i = 0; i < 18000; ++i) text_puts(line.c_str(), s);
        // Closing belongs to the timed work because it writes out whatever is still buffered.
        benchmark::DoNotOptimize(text_close(s));
    }
    // The line has 58 characters and its LF goes to disk as CR LF, hence the + 1: 59 bytes times
    // 18000 is 1,062,000 bytes per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 18000 * static_cast<int64_t>(line.size() + 1));
}
BENCHMARK(BM_TextWrite1MB);

}  // namespace

BENCHMARK_MAIN();
