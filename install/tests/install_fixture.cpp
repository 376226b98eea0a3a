/*
 * Builds the PC the installer tests run on and reads its screen rows back as text. Each new
 * machine gets the disk set in A:, room on C: and a loaded package. Switching to disk copies
 * remaps A: and loads again, until the next fresh machine.
 */
#include "install_fixture.h"

#include <algorithm>

#include "install/inst_package.h"
#include "platform/host/runtime/program_table.h"

namespace fs = std::filesystem;

namespace install_test {

fs::path disk_set() { return fs::path(KALDRIX_DISK_SET); }

InstallMachine::InstallMachine(pc::test::Options options) {
    // The installer starts the directory tool and the extractor from disk.
    pc::register_builtin_programs();
    fresh(options);
}

pc::test::Pc& InstallMachine::fresh(pc::test::Options options) {
    // Assignment alone would construct the new machine while the old one still lived.
    pc_.reset();
    pc_ = std::make_unique<pc::test::Pc>(options);
    disks_ = {disk_set() / "disk1", disk_set() / "disk2"};
    pc_->map_drive('A', disks_);
    pc_->set_free_kb('C', 20000);
    load_package();
    return *pc_;
}

void InstallMachine::use_disk_copies() {
    std::vector<fs::path> copies;
    for (const char* name : {"disk1", "disk2"}) {
        fs::path copy = pc_->root() / "floppies" / name;
        fs::create_directories(copy);
        fs::copy(disk_set() / name, copy, fs::copy_options::recursive);
        copies.push_back(copy);
    }
    disks_ = copies;
    pc_->map_drive('A', disks_);
    load_package();
}

void InstallMachine::load_package() {
    // Starts non-null, so the assertion also fails if the lambda never runs.
    const char* why = "not read";
    pc_->run([&] { why = inst_load_package(); });
    ASSERT_EQ(why, nullptr) << why;
}

std::string trimmed_row(const pc::test::Pc& pc, int row) {
    std::string text = pc.row_text(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string window_row(const pc::test::Pc& pc, int row) {
    // Row 2 is screen row 13; offset 9 is column 10, and 63 characters reach column 72.
    std::string text = pc.row_text(11 + row).substr(9, 63);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace install_test
