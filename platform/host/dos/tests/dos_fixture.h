/*
 * Gives each test its own DOS and checks at the end that nothing stayed open. SetUp counts host
 * descriptors, then builds the Dos and makes it active; TearDown closes the program's files,
 * destroys the Dos and counts again. A derived SetUp must call this one before using root_ or
 * dos_.
 */
#pragma once
// A machine DOS over a fresh temporary folder: C: is <root>/C and current,
// and the platform/dos.h functions act on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/dos.h"
#include "platform/host/dos/dos_machine.h"
#include "platform/host/testing/host_files.h"

namespace pc::dos_test {

namespace fs = std::filesystem;

// The count includes the descriptor the directory iteration itself holds, so only a comparison of
// two calls means anything.
inline int open_descriptors() {
    int n = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

class DosFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = test::make_temp_dir("dos-test");
        fs::create_directory(root_ / "C");
        fds_without_dos_ = open_descriptors();  // the drives hold their folders open
        dos_ = std::make_unique<Dos>(std::vector<DriveConfig>{{'C', {root_ / "C"}, std::nullopt}});
        Dos::set_active(dos_.get());
        fds_before_ = open_descriptors();
    }
    void TearDown() override {
        dos_->close_files_of(current_program_id());
        EXPECT_EQ(dos_->open_count(), 0);
        // The active pointer is raw, so it is cleared before reset() destroys the object behind
        // it.
        Dos::set_active(nullptr);
        dos_.reset();
        EXPECT_EQ(open_descriptors(), fds_without_dos_) << "a host descriptor leaked";
        std::error_code ec;
        // Errors land in ec, so a failed cleanup does not fail the test.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    fs::path c() const { return root_ / "C"; }
    fs::path add_drive(char letter) {
        fs::path dir = root_ / std::string(1, letter);
        fs::create_directories(dir);
        dos_->map_drive({letter, {dir}, std::nullopt});
        return dir;
    }
    static void put(const fs::path& p, const std::string& bytes) { test::put_file(p, bytes); }
    static std::string get(const fs::path& p) { return test::slurp(p); }
    // Looks at the owner's write bit alone: mode 0464 counts as read-only.
    static bool host_read_only(const fs::path& p) {
        return (fs::status(p).permissions() & fs::perms::owner_write) == fs::perms::none;
    }

    fs::path root_;
    std::unique_ptr<Dos> dos_;
    int fds_without_dos_ = 0;
    int fds_before_ = 0;
};

}  // namespace pc::dos_test
