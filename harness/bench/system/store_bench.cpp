// The Hoardix store per backend: allocation churn over the table, and block
// transfers between conventional memory and the backing region.
#include <benchmark/benchmark.h>

#include "harness/bench/common/bench_machine.h"
#include "hoardix/hx_query.h"
#include "hoardix/hx_store.h"

namespace {

constexpr int16_t kDriveC = 2;
constexpr uint16_t kStoreKb = 2048;

pc::test::Options options_for(int16_t kind) {
    pc::test::Options o;
    if (kind == HX_EXTMEM) {
        o.xms = false;
        o.ext_kb = 3072;
    }
    return o;
}

const char* kind_label(int16_t kind) {
    return kind == HX_XMS ? "xms" : kind == HX_EXTMEM ? "extended memory" : "swap file";
}

// Fills the table with blocks of varied sizes, then frees every other one
// and allocates into the gaps again: first fit along the chain.
void BM_StoreChurn(benchmark::State& state) {
    const auto kind = static_cast<int16_t>(state.range(0));
    state.SetLabel(kind_label(kind));
    auto pc = bench::install_machine(options_for(kind));
    int64_t operations = 0;
    bench::run_program(*pc, [&] {
        bench::fresh_store();
        hx_open(kind, kDriveC, kStoreKb);
        int16_t blocks[128];
        for (int i = 0; i < 128; ++i) blocks[i] = hx_alloc(static_cast<uint16_t>(1024 + (i % 7) * 2048));
        for (auto _ : state) {
            for (int i = 0; i < 128; i += 2) hx_free(blocks[i]);
            for (int i = 0; i < 128; i += 2) blocks[i] = hx_alloc(static_cast<uint16_t>(1024 + (i % 5) * 1024));
            operations += 128;
        }
        for (int16_t b : blocks) hx_free(b);
        hx_close();
    });
    state.SetItemsProcessed(operations);
}
BENCHMARK(BM_StoreChurn)->ArgName("kind")->Arg(HX_XMS)->Arg(HX_EXTMEM)->Arg(HX_SWAP);

// One block written and read back.
void BM_StoreTransfer(benchmark::State& state) {
    const auto kind = static_cast<int16_t>(state.range(0));
    const auto bytes = static_cast<uint16_t>(state.range(1));
    state.SetLabel(kind_label(kind));
    auto pc = bench::install_machine(options_for(kind));
    bench::run_program(*pc, [&] {
        bench::fresh_store();
        hx_open(kind, kDriveC, kStoreKb);
        const int16_t block = hx_alloc(bytes);
        bench::FarBlock buffer(bytes);
        for (auto _ : state) {
            hx_write(block, buffer.ptr());
            hx_read(buffer.ptr(), block);
        }
        hx_free(block);
        hx_close();
    });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * bytes);
}
BENCHMARK(BM_StoreTransfer)
    ->ArgNames({"kind", "bytes"})
    ->ArgsProduct({{HX_XMS, HX_EXTMEM, HX_SWAP}, {1024, 16384, 65534}});

}  // namespace
