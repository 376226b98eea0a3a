// The extractor against symbolic links in its destination: one planted to
// lead elsewhere on the drive, and one that another process keeps swapping
// with a real folder while the extractor writes into it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/host/testing/host_files.h"
#include "tool_machine.h"

namespace fs = std::filesystem;

namespace {

using pc::test::slurp;

// Disk 2's archive with a folder: ANIM/INTRO.ANM and ANIM/ENDING.ANM.
class XpandLinks : public ::testing::Test {
  protected:
    void SetUp() override {
        m_.pc.write_file("C:\\XPAND.COM", slurp(demo_disks().dir / "disk1" / "XPAND.com"));
        m_.pc.write_file("C:\\VEXA_G.XPD", slurp(demo_disks().dir / "disk2" / "vexa_g.xpd"));
        fs::create_directories(game());
        m_.go_to("C:\\GAME");
    }
    int xpand() {
        m_.pc.clear_out();
        return m_.spawn("C:\\XPAND.COM", {"-r", "C:\\VEXA_G", "C:\\GAME"});
    }
    fs::path c() { return m_.pc.drive_dir('C'); }
    fs::path game() { return c() / "GAME"; }
    ToolMachine m_;
};

TEST_F(XpandLinks, AFolderLinkedElsewhereOnTheDriveIsNotWrittenThrough) {
    std::ofstream(c() / "INTRO.ANM") << "the user's file";
    fs::create_directory_symlink("..", game() / "ANIM");  // C:\GAME\ANIM is C:\ again
    EXPECT_NE(xpand(), 0);
    const std::string out = m_.pc.out();
    EXPECT_EQ(out.rfind("xpand: ", 0), 0u) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
    EXPECT_TRUE(slurp(c() / "INTRO.ANM") == "the user's file") << "C:\\INTRO.ANM was replaced";
    EXPECT_FALSE(fs::exists(c() / "ENDING.ANM"));
    for (const auto& e : fs::directory_iterator(c())) {
        EXPECT_NE(e.path().extension(), ".TMP") << "a temporary left in C:\\";
    }
    // The same archive into a real folder of that name unpacks.
    fs::remove(game() / "ANIM");
    EXPECT_EQ(xpand(), 0) << m_.pc.out();
    EXPECT_TRUE(fs::is_regular_file(game() / "ANIM" / "INTRO.ANM"));
}

// While the extractor runs again and again, another thread keeps exchanging
// the folder ANIM with a link to a folder outside every drive. Whatever the
// timing, nothing may land outside.
TEST_F(XpandLinks, SwappingAFolderForALinkOutsideLeadsNowhereOutside) {
    const fs::path outside = c().parent_path() / "outside";
    fs::create_directories(outside);
    fs::create_directories(game() / "ANIM");
    fs::create_directory_symlink(outside, game() / "ALINK");
    const std::string anim = (game() / "ANIM").string();
    const std::string alink = (game() / "ALINK").string();

    std::atomic<bool> stop{false};
    std::atomic<long> exchanges{0};
    std::thread swapper([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            if (::renameat2(AT_FDCWD, anim.c_str(), AT_FDCWD, alink.c_str(), RENAME_EXCHANGE) == 0) ++exchanges;
        }
    });
    int runs = 0, whole = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        whole += xpand() == 0 ? 1 : 0;
        ++runs;
    }
    stop = true;
    swapper.join();

    std::vector<std::string> escaped;
    for (const auto& e : fs::recursive_directory_iterator(outside)) escaped.push_back(e.path().string());
    EXPECT_TRUE(escaped.empty()) << escaped.size() << " entries outside, first " << escaped.front();
    EXPECT_GT(exchanges.load(), runs) << "the swaps raced the runs";
    EXPECT_GT(runs, 10);
    std::printf("%d runs (%d whole), %ld exchanges\n", runs, whole, exchanges.load());
}

}  // namespace
