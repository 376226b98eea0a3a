// bench_floor DISKS TARGET: the demo installation as one plain process
// with libdeflate, the floor the installer is measured against: the
// folders made, the program files copied, every archive unpacked in one
// pass. DISKS holds disk1/ and disk2/. Exit 0 done, 1 with one line on
// standard error.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "harness/bench/common/bench_zip.h"
#include "harness/bench/common/demo_layout.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "/?") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf(
            "usage: bench_floor DISKS TARGET\n"
            "The demo installation from DISKS/disk1 and DISKS/disk2 into TARGET, in one process.\n");
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_floor DISKS TARGET\n");
        return 1;
    }
    const fs::path disks = argv[1];
    const fs::path target = argv[2];
    try {
        for (const char* folder : bench::kDemoFolders) fs::create_directories(target / folder);
        for (const bench::DemoCopy& c : bench::kDemoCopies)
            fs::copy_file(disks / "disk1" / c.file, target / c.folder / c.file, fs::copy_options::overwrite_existing);
        for (const bench::DemoUnpack& u : bench::kDemoArchives)
            bench::unpack_zip(disks / u.disk / u.archive, target / u.folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_floor: %s\n", e.what());
        return 1;
    }
    return 0;
}
