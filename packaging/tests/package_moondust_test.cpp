// The second package installed end to end in the headless machine: its
// disks made from its folder by the packaging tool, the installer and the
// check the same programs as KALDRIX's, each reading the package's manifest
// (disk 1's, and the end of the check's own file); three disk prompts, and
// the installed-program check confirms every file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "install/inst_package.h"
#include "install/inst_procedure.h"
#include "install/install.h"
#include "tools/kaldrix/kaldrix.h"
#include "tools/hopto/hopto.h"
#include "packaging/disks/mkd_build.h"
#include "packaging/package/pkg_description.h"
#include "packaging/package/pkg_set.h"
#include "platform/dos.h"
#include "platform/formats/program_file.h"
#include "platform/host/testing/pc_harness.h"
#include "platform/host/testing/host_files.h"
#include "tools/xpand/xpand.h"

namespace fs = std::filesystem;
using namespace pc::test;

namespace {

constexpr const char* TARGET = "C:\\GAMES\\MOONDUST";

class MoondustPackage : public ::testing::Test {
  protected:
    void SetUp() override {
        std::ifstream in(PACKAGE_DESCRIPTION);
        std::string error;
        ASSERT_TRUE(pkg_parse(in, desc_, error)) << error;
        ASSERT_TRUE(pkg_make_set(desc_, PACKAGE_GAME, pc::program_file_contents, set_, layout_, error)) << error;
        ASSERT_TRUE(mkd_write_set(set_, pc_.root() / "floppies", error)) << error;
        pc_.register_program("hopto", hopto_main);
        pc_.register_program("xpand", xpand_main);
        pc_.register_program("kaldrix", kaldrix_main);
        std::vector<fs::path> disks;
        for (const MkdDiskImage& d : set_.disks)
            disks.push_back(pc_.root() / "floppies" / ("disk" + std::to_string(d.number)));
        pc_.map_drive('A', disks);
        pc_.set_free_kb('C', 20000);
        pc_.write_file("C:\\CONFIG.SYS", "FILES=30\r\n");
    }

    // Runs the installed check from its program file, as its user would.
    int check(const std::vector<std::string>& args) {
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        int status = -1;
        pc_.run([&] { status = dos_spawn((std::string(TARGET) + "\\MOONCHK.EXE").c_str(), argv.data()); });
        return status;
    }

    PkgDescription desc_;
    MkdSet set_;
    PkgLayout layout_;
    Pc pc_;
};

TEST_F(MoondustPackage, InstallsFromThreeDisksAndTheCheckConfirmsEveryFile) {
    // The prompts as the installer reads them from disk 1's manifest.
    const char* why = "not read";
    pc_.run([&] { why = inst_load_package(); });
    ASSERT_EQ(why, nullptr) << why;
    ASSERT_EQ(inst_package().disk_count, 3u);
    EXPECT_STREQ(inst_package().disks[1].prompt, "\n\r\a              Please inster Moondust disk 2/3  into A:  ");
    EXPECT_STREQ(inst_package().disks[2].prompt, "\n\r\a              Please inster Moondust disk 3/3  into A:  ");
    // Enter on the default target; disk 2; a key with disk 2 still in the
    // drive (disk 3's probe fails and its prompt comes back); disk 3.
    pc_.script({key(KEY_ENTER), swap_disk('A'), key(KEY_ENTER), key(KEY_ENTER), swap_disk('A'), key(KEY_ENTER)});
    RunResult r = pc_.run_main(install_main);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_FALSE(r.rebooted);
    EXPECT_EQ(pc_.out(), "Install ok ...\r\nPlease enter MOON to play.\r\n");

    // Every file of the folder at its place, byte for byte; the extractor's
    // working copy gone.
    size_t from_folder = 0;
    for (const auto& e : fs::recursive_directory_iterator(PACKAGE_GAME)) {
        if (!e.is_regular_file()) continue;
        std::string rel = fs::relative(e.path(), PACKAGE_GAME).string();
        std::replace(rel.begin(), rel.end(), '/', '\\');
        EXPECT_TRUE(pc_.exists(std::string(TARGET) + "\\" + rel)) << rel;
        EXPECT_TRUE(slurp(pc_.host_path(std::string(TARGET) + "\\" + rel)) == slurp(e.path())) << rel;
        ++from_folder;
    }
    EXPECT_EQ(from_folder, 9u);
    EXPECT_TRUE(pc_.exists(std::string(TARGET) + "\\MOONCHK.EXE"));
    EXPECT_TRUE(pc_.exists(std::string(TARGET) + "\\TUNESYS.EXE"));
    EXPECT_FALSE(pc_.exists(std::string(TARGET) + "\\XPAND.COM"));

    // The check, run in the installed directory, reads the package's list
    // and names the package: its screen and its verdict.
    EXPECT_TRUE(pc_.exists(std::string(TARGET) + "\\MOONDUST.LST"));
    EXPECT_FALSE(pc_.exists(std::string(TARGET) + "\\KALDRIX.LST"));
    // Its report stays on the screen until the key: a script that runs out
    // there shows it.
    pc_.script({});
    check({TARGET});
    EXPECT_EQ(pc_.row_text(2).substr(0, 17), "  M O O N D U S T");
    EXPECT_EQ(pc_.row_text(3).substr(0, 18), "  --------------- ");
    pc_.clear_out();
    pc_.script({key(KEY_ENTER)});
    EXPECT_EQ(check({TARGET}), 0);
    EXPECT_EQ(pc_.out(),
              "MOONDUST is installed and whole: " + std::to_string(set_.installed.size()) + " files checked.\r\n");

    // A damaged file is named by the package too; its usage by the check's own name.
    pc_.write_file(std::string(TARGET) + "\\DATA\\LEVELS\\WORLD2.LVL", "changed");
    pc_.clear_out();
    pc_.script({key(KEY_ENTER)});
    EXPECT_EQ(check({TARGET}), 1);
    EXPECT_EQ(pc_.out(),
              "MOONDUST is damaged: 1 of " + std::to_string(set_.installed.size()) + " files missing or changed.\r\n");
    pc_.clear_out();
    EXPECT_EQ(check({"/?"}), 0);
    EXPECT_EQ(pc_.out().substr(0, pc_.out().find("\r\n")), "Usage: MOONCHK [gamedir]");
    EXPECT_NE(pc_.out().find("against the list MOONDUST.LST there."), std::string::npos) << pc_.out();
}

// The usage names the package, its three disks and its default target.
TEST_F(MoondustPackage, UsageNamesThePackageAndItsDisks) {
    RunResult r = pc_.run_main(install_main, {"/?"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(pc_.out(),
              "INSTALL puts MOONDUST from its three floppy disks in drive A: onto a hard disk.\r\n"
              "Run it from disk 1 with no arguments: A:\\INSTALL.EXE\r\n"
              "It asks for the target directory (C:\\GAMES\\MOONDUST unless you type another),\r\n"
              "asks for disks 2 to 3 when it needs them, and checks that C:\\CONFIG.SYS sets FILES\r\n"
              "to 20 or more. Exit status 0 when installed or left with Esc at the path,\r\n"
              "1 when the installation failed (the reason is shown, and written here),\r\n"
              "2 when left with Esc or Ctrl-Break at a disk prompt. A failed or left\r\n"
              "installation removes again what it had made.\r\n");
}

// Too little room for the space the description's files need: the
// installer stops before copying anything.
TEST_F(MoondustPackage, RefusesATargetWithLessThanTheComputedSpace) {
    pc_.set_free_kb('C', layout_.space_kb - 1);
    pc_.script({key(KEY_ENTER), key(KEY_ENTER)});
    RunResult r = pc_.run_main(install_main);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(pc_.out(), "Not enough room on C: " + std::to_string(layout_.space_kb) + " KB needed, " +
                             std::to_string(layout_.space_kb - 1) +
                             " KB free\r\nWhat the installation had made is removed.\r\n");
    // The directories made before the test go again, C:\GAMES among them.
    EXPECT_FALSE(pc_.exists("C:\\GAMES"));
}

}  // namespace
