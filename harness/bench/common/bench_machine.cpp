/*
 * Supplies the machines, programs and test data that the benchmarks share. An in-process run goes
 * through install_machine and run_program, while a run in a separate process gets the same two
 * disks through the environment strings of machine_env. FarBlock takes its memory from DOS, so it
 * must live inside a body that run_program is running. The sample generators draw from a xorshift
 * sequence with a fixed start, which keeps the content equal from run to run.
 */
#include "bench_machine.h"

#include <cstdio>
#include <stdexcept>

#include "hoardix/hx_ext.h"
#include "hoardix/hx_query.h"
#include "hoardix/hx_store.h"
#include "hoardix/hx_swap.h"
#include "hoardix/hx_xms.h"
#include "hoardix/tests/hx_fresh_state.h"
#include "platform/dos.h"
#include "platform/host/runtime/program_table.h"
#include "platform/host/testing/host_files.h"

namespace fs = std::filesystem;

namespace bench {

fs::path demo_disks() { return fs::path(KALDRIX_DISK_SET); }

std::unique_ptr<pc::test::Pc> install_machine(pc::test::Options options) {
    // A function-local static is initialised once, so the registration happens on the first call
    // and later machines skip it.
    static const bool kRegistered = [] {
        pc::register_builtin_programs();
        return true;
    }();
    (void)kRegistered;
    auto pc = std::make_unique<pc::test::Pc>(options);
    pc->map_drive('A', {demo_disks() / "disk1", demo_disks() / "disk2"});
    pc->set_free_kb('C', 20000);
    pc->write_file("C:\\CONFIG.SYS", "BUFFERS=20\r\nFILES=30\r\n");
    return pc;
}

void run_program(pc::test::Pc& pc, const std::function<void()>& body) {
    const pc::test::RunResult r = pc.run(body);
    // Running out of keys counts as a failure too, even with exit status 0.
    if (r.exit_code != 0 || r.rebooted || r.keys_ran_out)
        throw std::runtime_error("the benchmark's program did not end by itself (exit status " +
                                 std::to_string(r.exit_code) + ")");
}

std::vector<pc::test::Input> install_keys() {
    using namespace pc::test;
    return {key(KEY_ENTER), swap_disk('A'), key(KEY_ENTER)};
}

// DOS hands out memory in 16-byte paragraphs, so the size is rounded up: 16 bytes take 1
// paragraph, 17 take 2.
FarBlock::FarBlock(uint32_t bytes) : segment_(dos_allocmem(static_cast<uint16_t>((bytes + 15) / 16))) {
    // Throwing here means the destructor does not run, so segment 0 is not passed to dos_freemem.
    if (segment_ == 0) throw std::runtime_error("no conventional memory for a benchmark buffer");
}

FarBlock::~FarBlock() { dos_freemem(segment_); }

void write_sample_file(const fs::path& path, std::size_t bytes) {
    static const char kProse[] = "The quick lines of a made-up manual, repeated with small changes. ";
    std::string data(bytes, '\0');
    // The start value must not be zero, because xorshift would then yield zeros forever.
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < bytes; ++i) {
        // Blocks of 4096 bytes alternate: bytes 0 to 4095 are text, 4096 to 8191 noise, and so on.
        if ((i / 4096) % 2 == 0) {
            data[i] = kProse[i % (sizeof kProse - 1)];
        } else {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            data[i] = static_cast<char>(x);
        }
    }
    pc::test::put_file(path, data);
}

namespace {
[[noreturn]] void throwing_store_hook() { throw std::runtime_error("a store operation failed"); }
}  // namespace

void fresh_store() { hx_test::fresh_store_state(throwing_store_hook); }

}  // namespace bench

namespace bench {

fs::path built_program(const std::string& name) {
    const fs::path bin = fs::path(KALDRIX_BIN_DIR) / name;
    // The bin folder wins when both hold the name; the fallback path is returned without checking
    // that it exists.
    if (fs::exists(bin)) return bin;
    return fs::path(KALDRIX_BENCH_DIR) / name;
}

std::vector<std::string> machine_env(const fs::path& c_folder, uint32_t free_kb, const std::string& keys) {
    std::vector<std::string> env = {
        "PC_A=" + (demo_disks() / "disk1").string() + ":" + (demo_disks() / "disk2").string(),
        "PC_C=" + c_folder.string(),
        "PC_FREE_C=" + std::to_string(free_kb),
    };
    if (!keys.empty()) env.push_back("PC_KEYS_TEXT=" + keys);
    return env;
}

// Spells out the same steps as install_keys, so a change to one belongs in the other.
const char* const kInstallKeysText = "key Enter\nswap A\nkey Enter\n";

}  // namespace bench

namespace bench {

std::string sample_content(int kind, std::size_t size, uint32_t seed) {
    static const char* const kWords[] = {"the",  "dungeon", "gate",   "of", "Vexa",  "opens", "when",  "three",
                                         "keys", "are",     "turned", "by", "night", "and",   "torch", "light"};
    uint64_t x = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) * 0xBF58476D1CE4E5B9ull);
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    std::string out;
    out.reserve(size + 64);
    while (out.size() < size) {
        switch (kind) {
        case 0:
            out += kWords[next() % 16];
            out += next() % 11 == 0 ? ".\r\n" : " ";
            break;
        case 1: {
            char line[64];
            const uint64_t r = next();
            std::snprintf(line, sizeof line, "%08zu %6u %6u %4u\r\n", out.size() / 26,
                          static_cast<unsigned>(r % 100000), static_cast<unsigned>((r >> 20) % 1000),
                          static_cast<unsigned>((r >> 40) % 256));
            out += line;
            break;
        }
        case 2: {
            const uint64_t r = next();
            out.append(reinterpret_cast<const char*>(&r), sizeof r);
            break;
        }
        default:
            // Each run is 16 to 255 bytes long and repeats one value from 0 to 3.
            out.append(16 + next() % 240, static_cast<char>(next() % 4));
            break;
        }
    }
    // The last item appended may pass the requested size, so the excess is cut off here.
    out.resize(size);
    return out;
}

}  // namespace bench
