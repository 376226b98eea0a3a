#pragma once
// What the benchmarks share: the demo disk set, a machine with it in drive
// A:, programs run to their end, a buffer in conventional memory, and a
// frontend that counts the bytes the terminal would be sent.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/far.h"
#include "platform/host/testing/pc_harness.h"

namespace bench {

// The built demo set: disk1/ and disk2/.
std::filesystem::path demo_disks();

// A machine whose drive A: holds the two demo disks (disk 1 in the drive),
// with room on C: and a CONFIG.SYS that needs no rewrite. The programs of
// the build are registered once per process.
std::unique_ptr<pc::test::Pc> install_machine(pc::test::Options options = {});

// Runs body as a program on pc; throws std::runtime_error unless it ends by
// itself with exit status 0.
void run_program(pc::test::Pc& pc, const std::function<void()>& body);

// The keys of a whole demo installation into C:\KALDRIX: Enter on the
// default path, then disk 2 and a key at its prompt.
std::vector<pc::test::Input> install_keys();

// A block of DOS memory in conventional memory for the running program
// (released at its end at the latest).
class FarBlock {
  public:
    explicit FarBlock(uint32_t bytes);
    ~FarBlock();
    FarBlock(const FarBlock&) = delete;
    FarBlock& operator=(const FarBlock&) = delete;
    FarPtr ptr() const { return far_ptr(segment_, 0); }

  private:
    uint16_t segment_ = 0;
};

// A host file of bytes bytes of mixed content (text runs and noise), the
// same for the same size.
void write_sample_file(const std::filesystem::path& path, std::size_t bytes);

// The store's program-wide state as a program starts with it, with a hook
// that throws instead of ending the program, so a failing store operation
// stops the benchmark loudly.
void fresh_store();

}  // namespace bench

namespace bench {

// A program the build made: a host executable in bin/ (pcrun, tunesys) or
// a benchmark program beside bench_ratios (bench_floor).
std::filesystem::path built_program(const std::string& name);

// The settings of a machine for a whole process (pcrun, a program's host
// executable): the demo disks in A: (disk 1 first), C: at c_folder with
// free_kb reported free, and the key script keys (empty: none).
std::vector<std::string> machine_env(const std::filesystem::path& c_folder, uint32_t free_kb,
                                     const std::string& keys = "");

// The key script of a whole demo installation, as PC_KEYS_TEXT takes it.
extern const char* const kInstallKeysText;

}  // namespace bench

namespace bench {

// size bytes of one of four kinds of content, the same for the same kind,
// size and seed: 0 prose with varied words, 1 fixed-width records of
// numbers, 2 noise, 3 long runs of few values. The first two compress well,
// noise not at all.
std::string sample_content(int kind, std::size_t size, uint32_t seed);

}  // namespace bench
