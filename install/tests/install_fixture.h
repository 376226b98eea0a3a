#pragma once
// A machine with the demo disk set in drive A: (disk 1 in the drive) and an
// empty C: with room to spare.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/testing/pc_harness.h"

namespace install_test {

std::filesystem::path disk_set();  // the built demo set: disk1/, disk2/

class InstallMachine : public ::testing::Test {
  protected:
    explicit InstallMachine(pc::test::Options options = {});
    // Replaces the machine by a new one (only one exists at a time) with the
    // demo disks in A: and room on C:.
    pc::test::Pc& fresh(pc::test::Options options = {});
    // Copies the demo disks into the machine's folder so a test may damage
    // them, and puts them into drive A:.
    void use_disk_copies();
    // Reads the package's manifest from disk 1 as the installer does at
    // start, for the steps a test runs without install_main.
    void load_package();
    std::filesystem::path disk1() const { return disks_[0]; }
    std::filesystem::path disk2() const { return disks_[1]; }

    pc::test::Pc& machine() { return *pc_; }

  private:
    std::unique_ptr<pc::test::Pc> pc_;
    std::vector<std::filesystem::path> disks_;
};

// The screen row as text without trailing blanks.
std::string trimmed_row(const pc::test::Pc& pc, int row);
// Row 1-3 of the dialog's inner area (columns 10-72), trailing blanks cut.
std::string window_row(const pc::test::Pc& pc, int row);

}  // namespace install_test
