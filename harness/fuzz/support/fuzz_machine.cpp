/*
 * Keeps one lazily built machine for the whole process, plus helpers to clear a host folder and
 * abort on a broken invariant.
 */
#include "harness/fuzz/support/fuzz_machine.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace fuzz {

pc::test::Pc& machine(const pc::test::Options& options) {
    // Destroyed at exit, which removes the machine's temporary folder.
    static std::unique_ptr<pc::test::Pc> pc = std::make_unique<pc::test::Pc>(options);
    return *pc;
}

void empty_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an empty loop, not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::filesystem::remove_all(entry.path(), ec);
    }
}

void fail(const std::string& what) {
    std::fprintf(stderr, "\ninvariant broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz
