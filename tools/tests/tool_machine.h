#pragma once
// A machine for the tools' tests: drive A: holds the two demo disks (built
// once per test binary from the checked-in manifest), C: is empty, and the
// tools are started from their program files with dos_spawn, as the
// installer starts them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "packaging/disks/mkd_build.h"
#include "packaging/disks/mkd_manifest.h"
#include "platform/host/testing/pc_harness.h"

// The demo disk set as mkdisks makes it (with the host build's package
// manifest of KALDRIX), in a folder that lives as long as the process.
struct DemoDisks {
    MkdManifest manifest;
    MkdSet set;
    std::filesystem::path dir;  // dir/disk1, dir/disk2
    // The list entry of a path in the game directory (any case), or null.
    const ToolListEntry* installed(const std::string& game_path) const;
};
const DemoDisks& demo_disks();

// CRC-32 of a host file's bytes, and whether it exists as a regular file.
struct HostSum {
    bool exists = false;
    uint64_t size = 0;
    uint32_t crc = 0;
};
HostSum host_sum(const std::filesystem::path& file);

class ToolMachine {
  public:
    ToolMachine();
    pc::test::Pc pc;

    // Runs the program file at dos_path with args; its exit status, or -1
    // when it cannot be started.
    int spawn(const std::string& dos_path, const std::vector<std::string>& args);
    // Makes dos_path the current directory and its drive current.
    void go_to(const std::string& dos_path);
    // Current drive (0 = A:) and the current directory of a drive.
    int16_t current_drive();
    std::string cwd(char drive);
    // Regular files below a host folder, paths relative to it ("/" separated).
    static std::vector<std::string> files_below(const std::filesystem::path& dir);
};
