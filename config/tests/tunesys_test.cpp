// tunesys run as a program of the emulated PC, from start to its end.
#include "config/tunesys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/testing/pc_harness.h"

namespace {

using pc::test::Pc;

constexpr const char* CONFIG = "C:\\CONFIG.SYS";
const std::string kLines = "Update your CONFIG.SYS\r\nPreset any key to REBOOT.\r\n";

TEST(Tunesys, ConfigurationInOrderEndsSilently) {
    Pc pc;
    const std::string before = "device=himem.sys\r\nFILES=20\r\n";
    pc.write_file(CONFIG, before);
    pc.push_key(pc::test::key_of('x'));

    pc::test::RunResult result = pc.run_main(tunesys_main);

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(result.rebooted);
    EXPECT_FALSE(result.keys_ran_out);
    EXPECT_EQ(pc.out(), "");
    EXPECT_EQ(pc.read_file(CONFIG), before);
}

TEST(Tunesys, TypedAheadKeysDoNotEndTheWait) {
    Pc pc;
    pc.write_file(CONFIG, "files=5\r\nbreak=on\r\n");
    pc.push_keys({pc::test::key_of('y'), pc::test::KEY_ENTER, pc::test::KEY_F1});

    pc::test::RunResult result = pc.run_main(tunesys_main);

    // With the typed-ahead keys discarded the program still waits, the file
    // already rewritten and the lines already shown.
    EXPECT_TRUE(result.keys_ran_out);
    EXPECT_FALSE(result.rebooted);
    EXPECT_EQ(pc.out(), kLines);
    EXPECT_EQ(pc.read_file(CONFIG), "BREAK=ON\r\nFILES = 20");
}

TEST(Tunesys, MissingFileIsMadeAndAKeyRestarts) {
    Pc pc;
    pc.push_key(pc::test::key_of('y'));
    // A function key: its first value, 0, ends the wait.
    pc.script({pc::test::key(pc::test::KEY_F1)});

    pc::test::RunResult result = pc.run_main(tunesys_main);

    EXPECT_TRUE(result.rebooted);
    EXPECT_EQ(result.exit_code, 254);
    EXPECT_FALSE(result.keys_ran_out);
    EXPECT_EQ(pc.out(), kLines);
    EXPECT_EQ(pc.read_file(CONFIG), "FILES = 20");
}

// As on a PC, where the BIOS wait returns Ctrl-Break as a key: the restart
// follows, DOS's break check never comes.
TEST(Tunesys, CtrlBreakAtThePromptRestartsLikeAnyKey) {
    Pc pc;
    pc.write_file(CONFIG, "FILES=8\r\n");
    pc.script({pc::test::ctrl_break()});

    pc::test::RunResult result = pc.run_main(tunesys_main);

    EXPECT_TRUE(result.rebooted);
    EXPECT_EQ(result.exit_code, 254);
    EXPECT_EQ(pc.out(), kLines);
    EXPECT_EQ(pc.read_file(CONFIG), "FILES = 20");
}

TEST(Tunesys, ReadOnlyFileIsReplaced) {
    Pc pc;
    pc.write_file(CONFIG, "FILES=19\r\nshell=command.com\r\n");
    pc.set_read_only(CONFIG, true);
    pc.script({pc::test::key(pc::test::KEY_ENTER)});

    pc::test::RunResult result = pc.run_main(tunesys_main);

    EXPECT_TRUE(result.rebooted);
    EXPECT_EQ(pc.out(), kLines);
    EXPECT_EQ(pc.read_file(CONFIG), "SHELL=COMMAND.COM\r\nFILES = 20");
    EXPECT_FALSE(pc.exists("C:\\CONFIG.NEW"));
}

}  // namespace
