/*
 * Works out the install prefix from the running program's own path, read through /proc/self/exe,
 * and settles for the fallback when that fails.
 */
#include "packaging/disks/mkd_kit.h"

namespace fs = std::filesystem;

fs::path mkd_kit_path(const fs::path& relative, const fs::path& fallback) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.parent_path().filename() != "bin") return fallback;
    const fs::path installed = self.parent_path().parent_path() / relative;
    return fs::exists(installed, ec) ? installed : fallback;
}
