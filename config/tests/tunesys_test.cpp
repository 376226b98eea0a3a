// tunesys run as a program of the emulated PC, from start to its end.
#include "config/tunesys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/host/testing/pc_harness.h"

namespace {

using pc::test::Pc;

constexpr const char* CONFIG = "C:\\CONFIG.SYS";
// Compared for equality with the whole output, so an extra line or a lost line end fails a test
// too.
const std::string kLines = "Update your CONFIG.SYS\r\nPreset any key to REBOOT.\r\n";

// FILES=20 is the lowest value that passes, so the first check returns 0 and tunesys_main ends
// there, before it writes or prints.
TEST(Tunesys, ConfigurationInOrderEndsSilently) {
    Pc pc;
    const std::string before = "device=himem.sys\r\nFILES=20\r\n";
    pc.write_file(CONFIG, before);
    // If the program went on to its prompt, kbd_fresh_key would discard this key and the run would
    // end with keys_ran_out set, which is checked below.
    pc.push_key(pc::test::key_of('x'));

    pc::test::RunResult result = pc.run_main(tunesys_main);

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(result.rebooted);
    EXPECT_FALSE(result.keys_ran_out);
    EXPECT_EQ(pc.out(), "");
    // The lower-case device line matters: a rewrite puts the other lines in capitals, so even one
    // that kept FILES at 20 would show here.
    EXPECT_EQ(pc.read_file(CONFIG), before);
}

TEST(Tunesys, TypedAheadKeysDoNotEndTheWait) {
    Pc pc;
    pc.write_file(CONFIG, "files=5\r\nbreak=on\r\n");
    // push_keys fills the keyboard buffer before the program starts, whereas keys given to script
    // arrive only once it waits. Nothing is scripted here, so the wait can end only by running out
    // of keys.
    pc.push_keys({pc::test::key_of('y'), KEY_ENTER, KEY_F1});

    pc::test::RunResult result = pc.run_main(tunesys_main);

    // With the typed-ahead keys discarded the program still waits, the file
    // already rewritten and the lines already shown.
    EXPECT_TRUE(result.keys_ran_out);
    EXPECT_FALSE(result.rebooted);
    EXPECT_EQ(pc.out(), kLines);
    // The old files line is dropped, the other line is put in capitals, and the new setting goes
    // last with no line end after it.
    EXPECT_EQ(pc.read_file(CONFIG), "BREAK=ON\r\nFILES = 20");
}

TEST(Tunesys, MissingFileIsMadeAndAKeyRestarts) {
    Pc pc;
    // This key is typed ahead and gets discarded, so the restart has to come from the scripted F1.
    pc.push_key(pc::test::key_of('y'));
    // A function key ends the wait as any other key does.
    pc.script({pc::test::key(KEY_F1)});

    pc::test::RunResult result = pc.run_main(tunesys_main);

    EXPECT_TRUE(result.rebooted);
    // A restart does not return to tunesys_main; the harness reports it as exit code 254, distinct
    // from the 0 and 1 that the program returns itself.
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
    // 19 is the highest value that still counts as too low.
    pc.write_file(CONFIG, "FILES=19\r\nshell=command.com\r\n");
    pc.set_read_only(CONFIG, true);
    pc.script({pc::test::key(KEY_ENTER)});

    pc::test::RunResult result = pc.run_main(tunesys_main);

    EXPECT_TRUE(result.rebooted);
    EXPECT_EQ(pc.out(), kLines);
    EXPECT_EQ(pc.read_file(CONFIG), "SHELL=COMMAND.COM\r\nFILES = 20");
    // The temporary file must not outlive a rewrite that succeeded.
    EXPECT_FALSE(pc.exists("C:\\CONFIG.NEW"));
}

}  // namespace

// What a rewrite cut short leaves, and what tunesys makes of it at start.
TEST(Tunesys, FinishesAnInterruptedRewriteAndKeepsAPartialOne) {
    // Counts as whole because its text ends in the complete setting, which a rewrite writes last;
    // a copy cut short anywhere lacks it.
    const std::string whole = "DEVICE=HIMEM.SYS\r\nBUFFERS=30\r\nFILES = 20";
    const struct {
        const char* situation;
        const char* config;  // nullptr: missing
        std::string temp;
        const char* config_after;
        const char* temp_after;  // nullptr: gone
        // Also decides the expected output: without a restart nothing may be printed.
        bool rebooted;
    } cases[] = {
        {"config missing, whole new file: renamed, nothing to tell", nullptr, whole, whole.c_str(), nullptr, false},
        {"config missing, new file cut short: kept, setting made alone", nullptr, "DEVICE=HIMEM.SYS\r\nBUF",
         "FILES = 20", "DEVICE=HIMEM.SYS\r\nBUF", true},
        {"config missing, new file cut inside the setting", nullptr, "DEVICE=HIMEM.SYS\r\nFILES = 2", "FILES = 20",
         "DEVICE=HIMEM.SYS\r\nFILES = 2", true},
        {"config empty, new file cut short: kept, setting made alone", "", "DEVICE=HIMEM.SYS\r\nBUF", "FILES = 20",
         "DEVICE=HIMEM.SYS\r\nBUF", true},
        // The text ends at a Ctrl-Z: the setting, written last, stands
        // before it, followed by a line end.
        {"config missing, whole new file with a Ctrl-Z and bytes after it: renamed", nullptr,
         "DEVICE=HIMEM.SYS\r\nFILES = 20\r\n\x1aold", "DEVICE=HIMEM.SYS\r\nFILES = 20\r\n\x1aold", nullptr, false},
        {"config missing, new file cut after the Ctrl-Z, the setting not yet in: kept", nullptr,
         "DEVICE=HIMEM.SYS\r\n          \r\n\x1aol", "FILES = 20", "DEVICE=HIMEM.SYS\r\n          \r\n\x1aol", true},
        {"config missing, new file whose setting is not at the end of its text: kept", nullptr,
         "FILES = 20\r\nBUFFERS=30\r\n\x1a", "FILES = 20", "FILES = 20\r\nBUFFERS=30\r\n\x1a", true},
        {"config there: a whole new file beside it is only a leftover", "files=5\r\nbreak=on\r\n", whole,
         "BREAK=ON\r\nFILES = 20", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        Pc pc;
        if (c.config) pc.write_file(CONFIG, c.config);
        pc.write_file("C:\\CONFIG.NEW", c.temp);
        // Scripted for every case, but left unread in those where the configuration is in order
        // after the rename.
        pc.script({pc::test::key(KEY_ENTER)});

        pc::test::RunResult result = pc.run_main(tunesys_main);

        EXPECT_EQ(result.rebooted, c.rebooted);
        EXPECT_EQ(pc.out(), c.rebooted ? kLines : "");
        // Where the partial file is kept, CONFIG.SYS holds the setting alone: nothing from the
        // partial copy is taken over.
        EXPECT_EQ(pc.read_file(CONFIG), c.config_after);
        EXPECT_EQ(pc.exists("C:\\CONFIG.NEW"), c.temp_after != nullptr);
        if (c.temp_after) {
            // Same bytes as before, so making the setting alone must not go through CONFIG.NEW
            // when that holds a partial copy, perhaps the last trace of the user's lines.
            EXPECT_EQ(pc.read_file("C:\\CONFIG.NEW"), c.temp_after);
        }
    }
}

TEST(Tunesys, SaysSoWhenTheRewriteCannotBeMade) {
    const std::string before = "device=himem.sys\r\nfiles=5\r\n";
    const struct {
        const char* situation;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*arrange)(Pc&);
    } cases[] = {
        {"CONFIG.NEW is a directory",
         [](Pc& pc) { std::filesystem::create_directory(pc.drive_dir('C') / "CONFIG.NEW"); }},
        {"CONFIG.NEW is read-only",
         [](Pc& pc) {
             pc.write_file("C:\\CONFIG.NEW", "old");
             pc.set_read_only("C:\\CONFIG.NEW", true);
         }},
        {"the disk is full", [](Pc& pc) { pc.fill_disk_after('C', 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        Pc pc;
        pc.write_file(CONFIG, before);
        // Comes after CONFIG.SYS is in place, so that the obstacle meets the program's rewrite and
        // not the test's own setup.
        c.arrange(pc);
        // The failure path never waits for a key. This one is there so that a program that wrongly
        // went on to the prompt would restart and fail the checks below.
        pc.script({pc::test::key(KEY_ENTER)});

        pc::test::RunResult result = pc.run_main(tunesys_main);

        // The second cfg_files_ok still finds FILES at 5 and returns something other than 0, which
        // leads to the message and this code.
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_FALSE(result.rebooted);
        EXPECT_EQ(pc.out(), "tunesys: C:\\CONFIG.SYS could not be rewritten; FILES is still below 20.\r\n");
        EXPECT_EQ(pc.read_file(CONFIG), before);
    }
}

// FILES=5 would normally cause a rewrite; the usage branch returns before any of the cfg_ calls,
// so the file keeps its lower-case line.
TEST(Tunesys, UsageChangesNothing) {
    Pc pc;
    pc.write_file(CONFIG, "files=5\r\n");
    pc::test::RunResult result = pc.run_main(tunesys_main, {"/?"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(result.rebooted);
    // rfind from position 0 can match only at the very start, so this tests the first line and
    // leaves the wording of the rest free; on failure the whole output is shown.
    EXPECT_EQ(pc.out().rfind("Usage: TUNESYS\r\n", 0), 0u) << pc.out();
    EXPECT_EQ(pc.read_file(CONFIG), "files=5\r\n");
    EXPECT_FALSE(pc.exists("C:\\CONFIG.NEW"));
}
