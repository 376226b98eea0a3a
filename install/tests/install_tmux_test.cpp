// The installer as a person runs it: in a real terminal (tmux), from the two
// demo disks, typing at its screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/host/frontend/tests/tmux_session.h"
#include "platform/host/testing/host_files.h"

namespace fs = std::filesystem;
using pc::term::testing::shell_quote;
using pc::term::testing::tmux_available;
using pc::term::testing::TmuxSession;

namespace {

using pc::test::slurp;

class InstallInTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
        fs::create_directories(root_ / "C");
    }

    // The installer under pcrun, its exit status printed after it.
    std::string command(const std::string& before = "", const fs::path& disks = KALDRIX_DISK_SET,
                        const std::string& args = "") const {
        return before + "PC_A=" + shell_quote((disks / "disk1").string() + ":" + (disks / "disk2").string()) +
               " PC_C=" + shell_quote((root_ / "C").string()) + " PC_FREE_C=20000 " + shell_quote(PCRUN_PATH) +
               " 'A:\\INSTALL.EXE'" + args + "; echo EXIT=$?; sleep 30";
    }

    pc::test::TempDir dir_{"install-tmux"};
    const fs::path root_ = dir_.path();
};

TEST_F(InstallInTerminal, InstallsFromTwoDisksAndRestartsAfterTheRewrite) {
    std::ofstream(root_ / "C" / "CONFIG.SYS", std::ios::binary) << "BUFFERS=20\r\nFILES=10\r\n";
    TmuxSession t(command(), 80, 30);

    ASSERT_TRUE(t.wait_for_text("PATH: C:\\KALDRIX")) << t.screen_text();
    std::string dialog = t.screen_text();
    EXPECT_NE(dialog.find("\u2554\u2550"), std::string::npos) << dialog;  // double frame
    EXPECT_NE(dialog.find(" KALDRIX INSTALL "), std::string::npos) << dialog;
    EXPECT_NE(dialog.find("INSTALL  INSTALL"), std::string::npos) << dialog;  // the backdrop

    t.send({"Enter"});
    ASSERT_TRUE(t.wait_for_text("Please inster Kaldrix disk 2/2  into A:")) << t.screen_text();
    EXPECT_NE(t.screen_text().find("Prese any KEY when ready!"), std::string::npos);
    t.send({"C-F4"});
    t.send({"Space"});

    ASSERT_TRUE(t.wait_for_text("Preset any key to REBOOT.", std::chrono::seconds(30))) << t.screen_text();
    std::string done = t.screen_text();
    EXPECT_NE(done.find("Install ok ...\nPlease enter KALDRIX to play.\nPreset any key to REBOOT."), std::string::npos)
        << done;
    t.send({"x"});
    ASSERT_TRUE(t.wait_for_text("EXIT=254")) << t.screen_text();

    EXPECT_EQ(slurp(root_ / "C" / "CONFIG.SYS"), "BUFFERS=20\r\nFILES = 20");
    for (const char* file : {"KALDRIX.EXE", "TUNESYS.EXE", "KALDRIX.LST", "RIMU/RIMU.EXE"}) {
        EXPECT_TRUE(fs::exists(root_ / "C" / "KALDRIX" / file)) << file;
    }
    EXPECT_FALSE(fs::exists(root_ / "C" / "KALDRIX" / "XPAND.COM"));
}

// The progress row as a person sees it in the middle of an installation.
// The host machine installs the demo in a few tens of milliseconds, so the
// run is slowed where the extractor puts each unpacked file into place
// (strace holds every rename back), long enough for the screen to be read
// while an archive is being unpacked.
TEST_F(InstallInTerminal, ShowsTheStepAndTheBarWhileItWorks) {
    if (std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace cannot trace on this machine (ptrace not permitted)";
    std::ofstream(root_ / "C" / "CONFIG.SYS", std::ios::binary) << "FILES=30\r\n";
    const std::string slowed =
        "strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:delay_enter=150000 env "
        // LeakSanitizer cannot run under ptrace; the other runs check leaks.
        "ASAN_OPTIONS=detect_leaks=0 ";
    TmuxSession t(command(slowed), 80, 30);
    ASSERT_TRUE(t.wait_for_text("PATH: C:\\KALDRIX", std::chrono::seconds(20))) << t.screen_text();
    t.send({"Enter"});

    // "Unpacking NAME  n of 14", then the bar of the disk's bytes (24 cells
    // of full and light shade) and the percentage, under the working message.
    const std::regex step(" Unpacking (VEXA|TOLM|QUARN|RIMU_A)  ([7-9]|10) of 14 +((\u2588|\u2591){24}) +([0-9]+)%");
    std::smatch m;
    std::string seen;
    ASSERT_TRUE(t.wait_for(
        [&](const std::string& screen) {
            seen = screen;  // the match refers into seen, which outlives the poll
            return std::regex_search(seen, m, step);
        },
        std::chrono::seconds(20)))
        << t.screen_text();
    EXPECT_NE(seen.find("Installing . . . Please waiting . . ."), std::string::npos) << seen;
    const int percent = std::stoi(m[5].str());
    EXPECT_GT(percent, 0) << seen;  // the program files are copied before the first archive
    EXPECT_LT(percent, 100) << seen;

    ASSERT_TRUE(t.wait_for_text("Please inster Kaldrix disk 2/2  into A:", std::chrono::seconds(60)))
        << t.screen_text();
    t.send({"C-F4"});
    t.send({"Enter"});
    ASSERT_TRUE(t.wait_for_text("EXIT=0", std::chrono::seconds(60))) << t.screen_text();
    EXPECT_NE(t.screen_text().find("Install ok ..."), std::string::npos) << t.screen_text();
    EXPECT_TRUE(fs::exists(root_ / "C" / "KALDRIX" / "RIMU" / "TUL" / "TILESET.TXT"));
}

TEST_F(InstallInTerminal, EscLeavesNothingBehind) {
    std::ofstream(root_ / "C" / "CONFIG.SYS", std::ios::binary) << "FILES=10\r\n";
    TmuxSession t(command(), 80, 30);
    ASSERT_TRUE(t.wait_for_text("PATH: C:\\KALDRIX")) << t.screen_text();
    t.send({"Escape"});
    ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen_text();
    EXPECT_EQ(t.screen_text().find("Install ok"), std::string::npos);
    EXPECT_NE(t.screen_text().find("Nothing was installed.\nEXIT=0"), std::string::npos) << t.screen_text();
    EXPECT_FALSE(fs::exists(root_ / "C" / "KALDRIX"));
    EXPECT_EQ(slurp(root_ / "C" / "CONFIG.SYS"), "FILES=10\r\n");
}

// A target with a blank is refused; at the prompt for disk 2, Esc or
// Ctrl-C (the PC's Ctrl-Break) leaves the installation, which removes what
// it had made.
TEST_F(InstallInTerminal, ABlankIsRefusedAndTheDiskPromptCanBeLeft) {
    for (const char* leave : {"Escape", "C-c"}) {
        SCOPED_TRACE(leave);
        fs::remove_all(root_ / "C");
        fs::create_directories(root_ / "C");
        std::ofstream(root_ / "C" / "CONFIG.SYS", std::ios::binary) << "FILES=10\r\n";
        TmuxSession t(command(), 80, 30);
        ASSERT_TRUE(t.wait_for_text("PATH: C:\\KALDRIX")) << t.screen_text();
        t.send({"C-Home", "C:\\THIS IS LONG", "Enter"});
        ASSERT_TRUE(t.wait_for_text("A DOS name holds no blanks")) << t.screen_text();
        EXPECT_NE(t.screen_text().find("PATH: C:\\THIS IS LONG"), std::string::npos) << t.screen_text();
        EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "C"), fs::directory_iterator{}), 1);

        t.send({"C-Home", "C:\\KALDRIX", "Enter"});
        ASSERT_TRUE(t.wait_for_text("Prese any KEY when ready!", std::chrono::seconds(30))) << t.screen_text();
        t.send({leave});
        ASSERT_TRUE(t.wait_for_text("EXIT=2")) << t.screen_text();
        EXPECT_NE(t.screen_text().find("Install cancelled.\nWhat the installation had made is removed.\nEXIT=2"),
                  std::string::npos)
            << t.screen_text();
        EXPECT_FALSE(fs::exists(root_ / "C" / "KALDRIX"));
        EXPECT_EQ(slurp(root_ / "C" / "CONFIG.SYS"), "FILES=10\r\n");
    }
}

// Under a file-size limit smaller than the game's largest file, the write
// past it fails as a DOS write does: the installer says it failed and ends
// on its own, instead of the process dying of SIGXFSZ with a partial file.
TEST_F(InstallInTerminal, AFileSizeLimitIsAWriteErrorThatTheInstallerReports) {
    std::ofstream(root_ / "C" / "CONFIG.SYS", std::ios::binary) << "FILES=30\r\n";
    // 64 blocks: at most 64 KB whatever the shell's block size; KALDRIX.EXE
    // is larger.
    TmuxSession t(command("ulimit -f 64; "), 80, 30);
    ASSERT_TRUE(t.wait_for_text("PATH: C:\\KALDRIX")) << t.screen_text();
    t.send({"Enter"});
    // Whatever the failure screen asks for, a key ends it.
    const bool ended = t.wait_for(
        [&](const std::string& screen) {
            if (screen.find("EXIT=") != std::string::npos) return true;
            t.send({"Space"});
            return false;
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(ended) << t.screen_text();
    const std::string screen = t.screen_text();
    EXPECT_EQ(screen.find("EXIT=153"), std::string::npos) << "ended by SIGXFSZ\n" << screen;
    EXPECT_NE(screen.find("EXIT=1\n"), std::string::npos) << screen;  // a failed installation
    EXPECT_NE(screen.find("Copying A:\\kaldrix.exe failed: "), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Install ok"), std::string::npos) << screen;
    const fs::path game = root_ / "C" / "KALDRIX" / "KALDRIX.EXE";
    EXPECT_TRUE(!fs::exists(game) ||
                fs::file_size(game) < fs::file_size(fs::path(KALDRIX_DISK_SET) / "disk1" / "kaldrix.exe"));
}

// Counts the occurrences of piece in text.
size_t count_of(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

TEST_F(InstallInTerminal, RefusedTargetThenAFailureThatSaysWhyAndEndsWithStatusOne) {
    // A copy of the disk set with a damaged archive on disk 2.
    const fs::path disks = root_ / "disks";
    fs::copy(fs::path(KALDRIX_DISK_SET), disks, fs::copy_options::recursive);
    {
        const fs::path p = disks / "disk2" / "vexa_g.xpd";
        std::string bytes = slurp(p);
        for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = static_cast<char>(~bytes[i]);
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    const std::string floppy_before = slurp(disks / "disk1" / "molv.exe");
    std::ofstream(root_ / "C" / "CONFIG.SYS", std::ios::binary) << "FILES=10\r\n";
    TmuxSession t(command("", disks), 80, 30);
    ASSERT_TRUE(t.wait_for_text("PATH: C:\\KALDRIX")) << t.screen_text();

    // A floppy target: the reason under the field, and the field again.
    t.send({"C-Home", "A:\\", "Enter"});
    ASSERT_TRUE(t.wait_for_text("A: is a floppy drive; choose a hard disk, such as C:")) << t.screen_text();
    EXPECT_NE(t.screen_text().find("PATH: A:\\"), std::string::npos) << t.screen_text();
    EXPECT_EQ(slurp(disks / "disk1" / "molv.exe"), floppy_before);
    EXPECT_FALSE(fs::exists(root_ / "C" / "KALDRIX"));

    t.send({"C-Home", "C:\\KALDRIX", "Enter"});
    ASSERT_TRUE(t.wait_for_text("Please inster Kaldrix disk 2/2  into A:", std::chrono::seconds(30)))
        << t.screen_text();
    t.send({"C-F4"});
    t.send({"Space"});
    ASSERT_TRUE(t.wait_for_text("Install failed. Press any key.", std::chrono::seconds(30))) << t.screen_text();
    const std::vector<std::string> rows = t.screen();
    const std::string shown = t.screen_text();
    EXPECT_NE(shown.find("\u2551Unpacking A:\\vexa_g failed: xpand: A:\\vexa_g.xpd: damaged"), std::string::npos)
        << shown;
    // The frame is whole: the tools wrote nothing across it.
    ASSERT_GE(rows.size(), 15u);
    EXPECT_NE(rows[10].find(" KALDRIX INSTALL "), std::string::npos) << shown;
    for (int row = 11; row <= 13; ++row) EXPECT_EQ(count_of(rows[static_cast<size_t>(row)], "\u2551"), 2u) << rows[row];
    std::string bottom = "\u255A";
    for (int i = 0; i < 63; ++i) bottom += "\u2550";
    EXPECT_NE(rows[14].find(bottom + "\u255D"), std::string::npos) << rows[14];

    // The key closes the window; the reason stays on the screen, status 1.
    t.send({"x"});
    ASSERT_TRUE(t.wait_for_text("EXIT=1")) << t.screen_text();
    const std::string end = t.screen_text();
    EXPECT_NE(end.find("Unpacking A:\\vexa_g failed: xpand: A:\\vexa_g.xpd: damaged"), std::string::npos) << end;
    EXPECT_EQ(end.find("Install ok"), std::string::npos) << end;
    EXPECT_NE(
        end.find("\nWhat the installation had made is removed.\nThe tools' log is C:\\KALDRIX\\INSTALL.LOG.\nEXIT=1"),
        std::string::npos)
        << end;
    EXPECT_EQ(slurp(root_ / "C" / "CONFIG.SYS"), "FILES=10\r\n");
    // Of the run only its log stays.
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(root_ / "C")) {
        left.push_back(fs::relative(e.path(), root_ / "C").generic_string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"CONFIG.SYS", "KALDRIX", "KALDRIX/INSTALL.LOG"}));
}

TEST_F(InstallInTerminal, SlashQuestionPrintsTheUsage) {
    TmuxSession t(command("", KALDRIX_DISK_SET, " '/?'"), 80, 30);
    ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen_text();
    EXPECT_NE(t.screen_text().find("INSTALL puts KALDRIX from its two floppy disks"), std::string::npos)
        << t.screen_text();
    EXPECT_TRUE(fs::is_empty(root_ / "C"));
}

}  // namespace
