// The demo game's check of an installed tree: whole, damaged, not there.
#include <gtest/gtest.h>

#include <fstream>

#include "tool_machine.h"

namespace fs = std::filesystem;

namespace {

// Installs the demo set before each test without the installer, so that a test can damage or copy
// the tree and run the game against it.
class Kaldrix : public ::testing::Test {
  protected:
    // What a complete installation into C:\KALDRIX leaves, made with the
    // tools themselves: directories by hopto, the archives by xpand, and
    // the five program files that stay copied by hand.
    void SetUp() override {
        // hopto leaves the directory it was given current, so C:\KALDRIX has to come last: the
        // relative destinations given to xpand below start from there.
        for (const char* dir : {"C:\\KALDRIX\\VEXA", "C:\\KALDRIX\\TOLM", "C:\\KALDRIX\\RIMU\\OSSA",
                                "C:\\KALDRIX\\RIMU\\TUL", "C:\\KALDRIX"})
            ASSERT_EQ(m_.spawn("A:\\HOPTO.COM", {dir}), 0) << m_.pc.out();
        fs::path disk1 = demo_disks().dir / "disk1";
        fs::path game = m_.pc.drive_dir('C') / "KALDRIX";
        // XPAND.COM goes along so that it can be started from C: whichever disk is in A:; it is
        // taken away again at the end.
        for (const auto& [from, to] : {std::pair{"XPAND.com", "XPAND.COM"},
                                       {"kaldrix.exe", "KALDRIX.EXE"},
                                       {"molv.exe", "MOLV.EXE"},
                                       {"rimu.exe", "RIMU/RIMU.EXE"},
                                       {"sorni.exe", "SORNI.EXE"},
                                       {"tunesys.exe", "TUNESYS.EXE"}})
            fs::copy_file(disk1 / from, game / to);
        // These four archives are read while disk 1 is in the drive. An empty destination leaves
        // the argument out, and the files go into the current directory, C:\KALDRIX.
        for (const auto& [archive, dest] :
             {std::pair{"A:\\vexa", "vexa"}, {"A:\\tolm", "tolm"}, {"A:\\quarn", ""}, {"A:\\rimu_a", "rimu\\ossa"}})
            ASSERT_EQ(xpand(archive, dest), 0) << m_.pc.out();
        // A: was mapped to the folders disk1 and disk2, and the archives below are on the second,
        // so the change has to fall between the two loops.
        m_.pc.swap_disk('A');
        for (const auto& [archive, dest] : {std::pair{"A:\\vexa_g", "vexa"},
                                            {"A:\\sorni", ""},
                                            {"A:\\rimu_bk", "rimu\\ossa"},
                                            {"A:\\rimu_tul", "rimu\\tul"}})
            ASSERT_EQ(xpand(archive, dest), 0) << m_.pc.out();
        fs::remove(game / "XPAND.COM");
    }
    int xpand(const std::string& archive, const std::string& dest) {
        std::vector<std::string> args = {"-r", archive};
        if (!dest.empty()) args.push_back(dest);
        return m_.spawn("C:\\KALDRIX\\XPAND.COM", args);
    }
    // Runs the game as a user who typed KALDRIX in its directory, then a key.
    int play(const std::vector<std::string>& args = {}) {
        m_.pc.clear_out();
        // The key is queued before the start, as the game keeps its report up until one comes.
        m_.pc.script({pc::test::key(KEY_ENTER)});
        return m_.spawn("C:\\KALDRIX\\KALDRIX.EXE", args);
    }
    std::string screen() {
        std::string all;
        for (int row = 1; row <= 25; ++row) all += m_.pc.row_text(row) + "\n";
        return all;
    }
    fs::path game() { return m_.pc.drive_dir('C') / "KALDRIX"; }
    ToolMachine m_;
};

TEST_F(Kaldrix, WholeInstallationPasses) {
    size_t listed = demo_disks().set.installed.size();
    EXPECT_EQ(play(), 0);
    EXPECT_EQ(m_.pc.out(), "KALDRIX is installed and whole: " + std::to_string(listed) + " files checked.\r\n");
}

TEST_F(Kaldrix, DamagedInstallationNamesEveryBadFile) {
    fs::remove(game() / "VEXA" / "ANIM" / "INTRO.ANM");
    fs::resize_file(game() / "RIMU" / "OSSA" / "LEVEL03.MAP", 1000);
    {
        // Opening for in and out keeps the contents, where out alone would empty the file. One
        // byte is overwritten and the size stays, so only the CRC can tell.
        std::fstream f(game() / "TUNESYS.EXE", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(5000);
        f.put('!');
    }
    size_t listed = demo_disks().set.installed.size();
    // The report stays on the screen until the key: check it from the
    // machine's screen before the program clears it, through a key script
    // that runs out first.
    m_.pc.clear_out();
    m_.pc.script({});
    // The status is not looked at here, as the run has no key to end on. play() below repeats the
    // check with one and takes both status and output.
    m_.spawn("C:\\KALDRIX\\KALDRIX.EXE", {});
    std::string report = screen();
    EXPECT_NE(report.find("Checking the installation in C:\\KALDRIX ..."), std::string::npos) << report;
    EXPECT_NE(report.find("missing         vexa\\ANIM\\INTRO.ANM"), std::string::npos) << report;
    EXPECT_NE(report.find("wrong size      rimu\\ossa\\LEVEL03.MAP"), std::string::npos) << report;
    EXPECT_NE(report.find("damaged (CRC)   tunesys.exe"), std::string::npos) << report;
    EXPECT_NE(report.find("Please install it again from disk 1."), std::string::npos) << report;

    EXPECT_EQ(play(), 1);
    EXPECT_EQ(m_.pc.out(), "KALDRIX is damaged: 3 of " + std::to_string(listed) + " files missing or changed.\r\n");
}

TEST_F(Kaldrix, GameDirectoryCanBeNamedAndAMissingListIsReported) {
    m_.go_to("C:\\");
    // This alone would also pass by way of the program's own folder; the next call, naming a
    // folder without a list, shows that the argument decides.
    EXPECT_EQ(play({"C:\\KALDRIX"}), 0) << m_.pc.out();
    EXPECT_EQ(play({"C:\\ELSEWHERE"}), 1);
    EXPECT_EQ(m_.pc.out(), "KALDRIX is not installed here: cannot read C:\\ELSEWHERE\\KALDRIX.LST.\r\n");

    m_.pc.write_file("C:\\ODD\\KALDRIX.LST", "; list\r\n16 0000ABCD KALDRIX.EXE\r\nsixteen bytes KALDRIX.EXE\r\n");
    EXPECT_EQ(play({"C:\\ODD"}), 1);
    EXPECT_EQ(m_.pc.out(), "KALDRIX is not installed here: C:\\ODD\\KALDRIX.LST line 3 is not a file entry.\r\n");
}

TEST_F(Kaldrix, ReadsTheListFromTheFolderItWasStartedFrom) {
    fs::create_directories(m_.pc.drive_dir('C') / "ELSE");
    // Only the program is copied, without a list: if the current directory were used instead, the
    // second row would find the good list in C:\KALDRIX and pass.
    fs::copy_file(game() / "KALDRIX.EXE", m_.pc.drive_dir('C') / "ELSE" / "KALDRIX.EXE");
    size_t listed = demo_disks().set.installed.size();
    const struct {
        const char* situation;
        const char* current;
        const char* program;
        int status;
        std::string says;
    } cases[] = {
        {"started from the root", "C:\\", "C:\\KALDRIX\\KALDRIX.EXE", 0,
         "KALDRIX is installed and whole: " + std::to_string(listed) + " files checked."},
        {"a copy elsewhere, started from the game", "C:\\KALDRIX", "C:\\ELSE\\KALDRIX.EXE", 1,
         "KALDRIX is not installed here: cannot read C:\\ELSE\\KALDRIX.LST."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        m_.go_to(c.current);
        m_.pc.clear_out();
        m_.pc.script({pc::test::key(KEY_ENTER)});
        EXPECT_EQ(m_.spawn(c.program, {}), c.status);
        EXPECT_EQ(m_.pc.out(), c.says + "\r\n");
    }
}

TEST_F(Kaldrix, UsageChecksNothing) {
    m_.pc.clear_out();
    // No key is scripted, unlike in play(): the usage text must end without waiting for one.
    EXPECT_EQ(m_.spawn("C:\\KALDRIX\\KALDRIX.EXE", {"/?"}), 0);
    EXPECT_EQ(m_.pc.out().rfind("Usage: KALDRIX [gamedir]\r\n", 0), 0u) << m_.pc.out();
}

}  // namespace
