// A one-disk package installed in the headless machine by an installer
// built for its manifest: no prompt for another disk, every file in place.
#include <gtest/gtest.h>

#include <fstream>

#include "tools/hopto/hopto.h"
#include "install/inst_procedure.h"
#include "install/install.h"
#include "packaging/disks/mkd_build.h"
#include "packaging/package/pkg_description.h"
#include "packaging/package/pkg_manifest.h"
#include "packaging/package/pkg_set.h"
#include "platform/formats/program_file.h"
#include "platform/host/testing/pc_harness.h"
#include "platform/host/testing/host_files.h"
#include "tools/xpand/xpand.h"

namespace fs = std::filesystem;
using namespace pc::test;

TEST(PebblePackage, InstallsFromOneDiskWithoutAPrompt) {
    std::ifstream in(PACKAGE_DESCRIPTION);
    PkgDescription desc;
    MkdSet set;
    PkgLayout layout;
    std::string error;
    ASSERT_TRUE(pkg_parse(in, desc, error)) << error;
    ASSERT_TRUE(pkg_make_set(desc, PACKAGE_GAME, pc::program_file_contents, set, layout, error)) << error;
    ASSERT_EQ(pkg_manifest_header(desc, layout, "pebble.pkg"), slurp(PACKAGE_HEADER));
    ASSERT_EQ(set.disks.size(), 1u);
    EXPECT_EQ(std::size(INST_DISKS), 1u);

    Pc pc;
    ASSERT_TRUE(mkd_write_set(set, pc.root() / "floppies", error)) << error;
    pc.register_program("hopto", hopto_main);
    pc.register_program("xpand", xpand_main);
    pc.map_drive('A', {pc.root() / "floppies" / "disk1"});
    pc.set_free_kb('C', 20000);
    pc.write_file("C:\\CONFIG.SYS", "FILES=30\r\n");
    // Only Enter on the default target: a prompt for a disk would wait for
    // a key the script does not have.
    pc.script({key(KEY_ENTER)});
    RunResult r = pc.run_main(install_main);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_EQ(pc.out(), "Install ok ...\r\nPlease enter PEBBLE to play.\r\n");
    for (const char* path : {"pebble.exe", "PEBBLE.DAT", "HELP.TXT"})
        EXPECT_TRUE(slurp(pc.host_path(std::string("C:\\PEBBLE\\") + path)) == slurp(fs::path(PACKAGE_GAME) / path))
            << path;
    EXPECT_TRUE(pc.exists("C:\\PEBBLE\\TUNESYS.EXE"));
    EXPECT_FALSE(pc.exists("C:\\PEBBLE\\XPAND.COM"));
}

// The usage of a one-disk package asks for no other disk.
TEST(PebblePackage, UsageNamesItsOneDisk) {
    Pc pc;
    RunResult r = pc.run_main(install_main, {"/?"});
    EXPECT_EQ(r.exit_code, 0);
    const std::string out = pc.out();
    EXPECT_EQ(out.rfind("INSTALL puts PEBBLE from its floppy disk in drive A: onto a hard disk.\r\n", 0), 0u) << out;
    EXPECT_NE(out.find("another),\r\nand checks that C:\\CONFIG.SYS sets FILES\r\nto 20 or more."), std::string::npos)
        << out;
}
