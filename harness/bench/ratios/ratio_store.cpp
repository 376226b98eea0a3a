// Block transfers of the store against the host's own: memcpy for the
// memory backends, pread / pwrite for the swap file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "harness/bench/common/bench_machine.h"
#include "harness/bench/common/peer_command.h"
#include "hoardix/hx_query.h"
#include "hoardix/hx_store.h"
#include "hoardix/hx_swap.h"
#include "ratios.h"

namespace fs = std::filesystem;

namespace bench {

namespace {

constexpr uint16_t kBlockBytes = 65534;
constexpr uint16_t kStoreKb = 1024;
constexpr int kTransfers = 200;  // of each direction per repetition
constexpr int16_t kDriveC = 2;

pc::test::Options options_for(int kind) {
    pc::test::Options o;
    if (kind == HX_EXTMEM) {
        o.xms = false;
        o.ext_kb = 3072;
    }
    return o;
}

// Seconds for kTransfers writes and as many reads of one block.
double our_transfers(pc::test::Pc& pc, int kind) {
    double seconds = 0;
    run_program(pc, [&] {
        fresh_store();
        hx_open(static_cast<int16_t>(kind), kDriveC, kStoreKb);
        const int16_t block = hx_alloc(kBlockBytes);
        FarBlock buffer(kBlockBytes);
        seconds = seconds_of([&] {
            for (int i = 0; i < kTransfers; ++i) {
                hx_write(block, buffer.ptr());
                hx_read(buffer.ptr(), block);
            }
        });
        hx_free(block);
        hx_close();
    });
    return seconds;
}

// The peer's buffers, page-aligned: the host's copies at their best.
struct PageBuffer {
    PageBuffer() : bytes(static_cast<uint8_t*>(std::aligned_alloc(4096, 65536))) {
        if (bytes == nullptr) throw std::bad_alloc();
        std::memset(bytes, 0x5A, 65536);
    }
    ~PageBuffer() { std::free(bytes); }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    uint8_t* bytes;
};

double memcpy_transfers(PageBuffer& near, PageBuffer& region) {
    return seconds_of([&] {
        for (int i = 0; i < kTransfers; ++i) {
            std::memcpy(region.bytes, near.bytes, kBlockBytes);
            asm volatile("" : : "r"(region.bytes) : "memory");
            std::memcpy(near.bytes, region.bytes, kBlockBytes);
            asm volatile("" : : "r"(near.bytes) : "memory");
        }
    });
}

// The same life as the store's swap file: made and written out in full in
// pieces of the store's fill chunk (the page cache keeps the file in pieces
// of that shape), then the transfers (timed), then deleted.
double file_transfers(const fs::path& path, PageBuffer& near) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool made = fd >= 0;
    for (uint32_t left = kStoreKb * 1024u; made && left > 0;) {
        const uint32_t piece = left < HX_SWAP_FILL_CHUNK ? left : HX_SWAP_FILL_CHUNK;
        made = ::write(fd, near.bytes, piece) == static_cast<ssize_t>(piece);
        left -= piece;
    }
    if (!made) throw std::runtime_error("cannot make the peer's file");
    const double seconds = seconds_of([&] {
        for (int i = 0; i < kTransfers; ++i) {
            if (::pwrite(fd, near.bytes, kBlockBytes, 0) != kBlockBytes ||
                ::pread(fd, near.bytes, kBlockBytes, 0) != kBlockBytes)
                throw std::runtime_error("pread / pwrite failed");
        }
    });
    ::close(fd);
    fs::remove(path);
    return seconds;
}

}  // namespace

Comparison compare_store_transfers(const RatioRun& run, int kind) {
    auto pc = install_machine(options_for(kind));
    PageBuffer near, region;
    const fs::path peer_file = run.work / "store.bin";
    std::vector<double> ours, theirs;
    for (int i = 0; i < run.repetitions; ++i) {
        ours.push_back(our_transfers(*pc, kind));
        theirs.push_back(kind == HX_SWAP ? file_transfers(peer_file, near) : memcpy_transfers(near, region));
    }
    const char* name = kind == HX_XMS      ? "store transfers, XMS"
                       : kind == HX_EXTMEM ? "store transfers, extended memory"
                                           : "store transfers, swap file";
    const double per_transfer_us = 1e6 / (2.0 * kTransfers);
    return {std::string(name) + " (64 KB block, µs each)",
            kind == HX_SWAP ? "pread / pwrite" : "memcpy",
            median(ours) * per_transfer_us,
            median(theirs) * per_transfer_us,
            "µs",
            kind == HX_SWAP ? 1.2 : 3.0};
}

}  // namespace bench
