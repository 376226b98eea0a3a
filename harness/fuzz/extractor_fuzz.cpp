// The extractor (xpand -r ARCHIVE DEST) over random and mutated ZIP
// archives on the machine's drive C:. Whatever the archive holds: the run
// ends with 0 and says nothing, or with 1 and one line "xpand: ...";
// nothing is written outside the destination (a file beside it stays, no
// link planted in it is followed, whether it leads off the drive or back up
// into it, nothing appears outside the drive),
// and no temporary file is left anywhere. A refused or damaged archive
// leaves the destination as it was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "harness/fuzz/support/fuzz_machine.h"
#include "platform/host/testing/host_files.h"
#include "tools/xpand/xpand.h"

namespace fs = std::filesystem;

using pc::test::tree_below;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    pc::test::Pc& pc = fuzz::machine();
    const fs::path c = pc.drive_dir('C');
    const fs::path outside = pc.root() / "OUTSIDE";
    fuzz::empty_folder(c);
    fs::remove_all(outside);
    fs::create_directories(outside);
    std::ofstream(outside / "SECRET.TXT") << "outside the machine";
    pc.write_file("C:\\A.XPD", std::string(reinterpret_cast<const char*>(data), size));
    pc.write_file("C:\\KEEP.TXT", "beside the destination");
    fs::create_directories(c / "OUT");
    fs::create_directory_symlink(outside, c / "OUT" / "LNK");
    // Links that stay inside the drive: a folder back up to C:\ and a file
    // name standing for the file beside the destination. Neither may be
    // written through.
    fs::create_directory_symlink("..", c / "OUT" / "UP");
    fs::create_symlink("../KEEP.TXT", c / "OUT" / "TUNESYS.EXE");
    const std::map<std::string, std::string> root_before = tree_below(pc.root() / "OUTSIDE");
    const std::map<std::string, std::string> dest_before = tree_below(c / "OUT");
    pc.clear_out();

    const pc::test::RunResult run = pc.run_main(xpand_main, {"-r", "C:\\A", "C:\\OUT"});
    const std::string out = pc.out();
    if (run.exit_code == 0) {
        fuzz::require(out.empty(), "a successful extraction printed something");
    } else {
        fuzz::require(run.exit_code == 1, "the extractor ended with neither 0 nor 1");
        const bool one_line = out.rfind("xpand: ", 0) == 0 && out.size() > 9 && out.find("\r\n") == out.size() - 2;
        if (!one_line) fuzz::fail("a failure without its one line: \"" + out + "\"");
    }
    fuzz::require(!run.rebooted && !run.keys_ran_out, "the extractor restarted or waited for a key");
    const bool refused = out.find(": refused entry name \"") != std::string::npos ||
                         out.find(": damaged ") != std::string::npos ||
                         out.find(": encrypted entry ") != std::string::npos;
    if (run.exit_code == 1 && refused && tree_below(c / "OUT") != dest_before)
        fuzz::fail("a refused archive changed the destination: \"" + out + "\"");

    for (const auto& entry : tree_below(c)) {
        const std::string& name = entry.first;
        const bool known = name == "A.XPD" || name == "KEEP.TXT" || name == "OUT" || name.rfind("OUT/", 0) == 0;
        if (!known) fuzz::fail("written outside the destination: " + name);
        // The extractor's temporary files are XPDnnnnn.TMP (an archive may
        // hold files of its own that end in .TMP).
        const std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
        if (base.size() == 12 && base.rfind("XPD", 0) == 0 && base.compare(8, 4, ".TMP") == 0) {
            fuzz::fail("temporary file left: " + name);
        }
    }
    fuzz::require(pc::test::slurp(c / "KEEP.TXT") == "beside the destination",
                  "the file beside the destination changed");
    fuzz::require(
        tree_below(outside) == root_before && pc::test::slurp(outside / "SECRET.TXT") == "outside the machine",
        "something was written through the planted link");
    for (const auto& entry : fs::directory_iterator(pc.root())) {
        const std::string name = entry.path().filename().string();
        if (name != "C" && name != "OUTSIDE") fuzz::fail("written beside the machine's drive: " + name);
    }
    return 0;
}
