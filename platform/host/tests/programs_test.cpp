// Programs on the machine: exit statuses, the vector record that every way
// out restores, Ctrl-Break, restart, DOS memory blocks, and dos_spawn with
// the state a child shares with its parent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/host/programs/pctest/pctest.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/far.h"
#include "platform/host/testing/pc_harness.h"
#include "platform/host/runtime/spawn.h"

namespace {

using namespace pc::test;

// Runs program bodies on a simulated PC and checks what is left when they end by returning,
// exiting, Ctrl-Break or a restart. Vectors changed through dos_setvect are put back and memory
// blocks are freed, while a child's drive and directory changes stay. The Spawn tests start
// program files whose first line names a registered program, mostly pctest, which acts on its
// arguments. Handlers and self-starting programs are plain functions that report through globals,
// so a test resets those before it uses them.
IntVector quiet_handler(IntFrame&) { return INT_IRET; }
// Behaves like quiet_handler; only its different address matters, so that a comparison can tell
// the two vectors apart.
IntVector other_handler(IntFrame&) { return INT_IRET; }

// There is no return statement, because dos_exit does not come back.
int16_t exits_with_7() {
    dos_setvect(0x1B, int_vector_of(quiet_handler));
    dos_setvect(0x15, int_vector_of(quiet_handler));
    dos_exit(7);
}

TEST(ProgramExit, EveryWayOutPutsBackTheVectorsItChanged) {
    Pc pc;
    // Taken once before the first run. All cases share this machine, so a vector left behind by
    // one of them fails its check.
    const IntVector break_before = dos_getvect(0x1B);
    const IntVector int15_before = dos_getvect(0x15);
    struct Way {
        const char* name;
        std::function<void()> body;
        int status;
    };
    const Way ways[] = {
        {"dos_exit", [] { exits_with_7(); }, 7},
        {"return",
         [] {
             dos_setvect(0x1B, int_vector_of(quiet_handler));
             // Setting the vector twice shows that the value from before the program is restored,
             // not the one the second call replaced.
             dos_setvect(0x15, int_vector_of(other_handler));
             dos_setvect(0x15, int_vector_of(quiet_handler));
         },
         0},
        {"error-hook style exit 255",
         [] {
             dos_setvect(0x15, int_vector_of(quiet_handler));
             video_set_mode(3);
             out_puts("Hoardix error !\a\r\n");
             dos_exit(255);
         },
         255},
        {"Ctrl-Break with DOS's handler, at the next DOS call",
         [&pc] {
             dos_setvect(0x15, int_vector_of(quiet_handler));
             pc.press_ctrl_break();
             dos_getdisk();
             ADD_FAILURE() << "Ctrl-Break should end the program";
         },
         3},
        {"exit code wider than a byte", [] { dos_exit(0x1234); }, 0x34},
    };
    for (const Way& way : ways) {
        const RunResult r = pc.run(way.body);
        // Only the low byte of an exit code is kept: 1234h gives 34h.
        EXPECT_EQ(r.exit_code, way.status) << way.name;
        EXPECT_TRUE(far_equal(dos_getvect(0x1B), break_before)) << way.name;
        EXPECT_TRUE(far_equal(dos_getvect(0x15), int15_before)) << way.name;
    }
}

TEST(ProgramExit, AVectorPutBackByTheProgramStaysAndOthersAreUntouched) {
    Pc pc;
    const IntVector int15_before = dos_getvect(0x15);
    dos_setvect(0x60, int_vector_of(other_handler));  // outside any program
    pc.run([&] {
        dos_setvect(0x15, int_vector_of(quiet_handler));
        dos_setvect(0x15, int15_before);
        // Vector n lies at 0:n*4, so 61h is at 0:184h. Written this way it is not recorded, and
        // the value survives the program's end.
        poke16(0, 0x61 * 4, 0x1111);  // poked, not set: DOS does not know
    });
    EXPECT_TRUE(far_equal(dos_getvect(0x15), int15_before));
    EXPECT_TRUE(far_equal(dos_getvect(0x60), int_vector_of(other_handler)));
    EXPECT_EQ(peek16(0, 0x61 * 4), 0x1111);
}

int g_breaks = 0;
IntVector counting_break_handler(IntFrame&) {
    ++g_breaks;
    return INT_IRET;
}

TEST(CtrlBreak, AProgramsHandlerRunsInsteadOfTheDefault) {
    Pc pc;
    g_breaks = 0;
    pc.script({ctrl_break(), key(KEY_ENTER)});
    const RunResult r = pc.run([] {
        dos_setvect(0x1B, int_vector_of(counting_break_handler));
        // The break's key word comes first, as the keyboard BIOS puts it.
        EXPECT_EQ(kbd_key(KBD_WAIT), 0);
        EXPECT_EQ(kbd_key(KBD_WAIT), static_cast<int16_t>(KEY_ENTER));
        // With DOS's own handler this call would end the program with status 3; the program's
        // handler has dealt with the break, so it returns normally.
        dos_getdisk();
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(g_breaks, 1);
}

// With DOS's handler a BIOS wait returns the break as key word 0000 and the
// program runs on; DOS ends it at its next DOS call, not before.
TEST(CtrlBreak, DosEndsTheProgramAtItsNextDosCallAndABiosWaitReturnsTheKey) {
    Pc pc;
    pc.script({ctrl_break()});
    bool ran_on = false;
    const RunResult r = pc.run([&] {
        EXPECT_EQ(kbd_getch(), 0);
        EXPECT_EQ(kbd_hit(), 0);  // scan code 0: nothing more of it
        ran_on = true;
        file_access("C:\\NOTHING", 0);
        ADD_FAILURE() << "the DOS call should end the program";
    });
    // Status 3 alone does not show where the program ended; this flag proves that it got past both
    // BIOS calls first.
    EXPECT_TRUE(ran_on);
    EXPECT_EQ(r.exit_code, 3);

    // A program that ends before its next DOS call takes the break along.
    pc.script({ctrl_break()});
    EXPECT_EQ(pc.run([] { EXPECT_EQ(kbd_getch(), 0); }).exit_code, 0);
    // This DOS call would give status 3 if the break were still pending from the run before.
    EXPECT_EQ(pc.run([] { dos_getdisk(); }).exit_code, 0);
}

TEST(CtrlBreak, OutsideAnyProgramTheDefaultDoesNothing) {
    Pc pc;
    pc.press_ctrl_break();
    EXPECT_EQ(pc.run([] {}).exit_code, 0);
}

TEST(Reboot, EndsEveryProgramWith254AndLeavesTheWarmBootFlag) {
    Pc pc;
    poke16(0x40, 0x72, 0x1234);
    pc.register_program(
        "rebooter", []() -> int16_t { sys_reboot(); }, "C:\\REBOOT.COM");
    const RunResult r = pc.run([] {
        // The parent never regains control after the spawn, yet its vector must be put back as
        // well.
        dos_setvect(0x15, int_vector_of(quiet_handler));
        const char* const no_args[] = {nullptr};
        dos_spawn("C:\\REBOOT.COM", no_args);
        ADD_FAILURE() << "a restart passes through the parent";
    });
    EXPECT_TRUE(r.rebooted);
    EXPECT_EQ(r.exit_code, 254);
    EXPECT_EQ(peek16(0x40, 0x72), 0x1234);
    EXPECT_FALSE(far_equal(dos_getvect(0x15), int_vector_of(quiet_handler)));
}

// ---- dos_spawn

class Spawn : public ::testing::Test {
  protected:
    Spawn() {
        pc_.register_program("pctest", pctest_main, "C:\\PCTEST.COM");
        games_ = pc_.add_drive('D') / "GAMES";
        std::filesystem::create_directory(games_);
    }
    // Runs one dos_spawn as the only act of a parent program. The result starts at -2 because
    // dos_spawn uses -1 for a refusal, so -2 means that it never returned to the parent.
    int16_t spawn(const char* path, std::initializer_list<const char*> args) {
        // Only the pointers are copied. Temporary strings in a test's call still work, since they
        // live until the whole expression ends.
        std::vector<const char*> argv(args);
        argv.push_back(nullptr);
        int16_t status = -2;
        pc_.run([&] { status = dos_spawn(path, argv.data()); });
        return status;
    }
    Pc pc_;
    std::filesystem::path games_;
};

TEST_F(Spawn, TheChildsDriveAndDirectoryChangesStay) {
    EXPECT_EQ(spawn("C:\\PCTEST.COM", {"cd:D:\\GAMES"}), 0);
    // Two numberings meet here: dos_getdisk counts from A = 0, so D is 3, while dos_getcwd takes D
    // as 4.
    EXPECT_EQ(dos_getdisk(), 3);
    char cwd[64];
    ASSERT_EQ(dos_getcwd(4, cwd), 0);
    EXPECT_STREQ(cwd, "GAMES");
}

TEST_F(Spawn, GivesTheChildsExitStatusAndTheParentGoesOn) {
    int16_t status = -2;
    const RunResult r = pc_.run([&] {
        // The missing "never" in the output shows that exit:42 stops the child at once.
        const char* const args[] = {"say:child", "exit:42", "say:never", nullptr};
        status = dos_spawn("pctest.com", args);  // relative to C:\, any case
        out_puts("parent");
    });
    EXPECT_EQ(status, 42);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(pc_.out(), "child\r\nparent\r\n");
}

TEST_F(Spawn, TheChildSeesItsCommandTail) {
    // Static, so that the lambda can use it without a capture.
    static std::string seen;
    pc_.register_program(
        "tail",
        []() -> int16_t {
            seen = dos_command_tail();
            return 0;
        },
        "C:\\TAIL.EXE");
    EXPECT_EQ(spawn("C:\\TAIL.EXE", {"a:\\", "two words", "x"}), 0);
    // A blank goes before each argument and nothing is quoted, so "two words" looks like two
    // arguments in the tail.
    EXPECT_EQ(seen, " a:\\ two words x");
    EXPECT_EQ(spawn("C:\\TAIL.EXE", {}), 0);
    EXPECT_EQ(seen, "");
}

TEST_F(Spawn, CommandTailOf126CharactersAtMost) {
    const std::string fits(125, 'x');  // with its blank: 126
    const std::string too_long(126, 'x');
    EXPECT_EQ(spawn("C:\\PCTEST.COM", {fits.c_str()}), 99) << "started (and refused the action)";
    EXPECT_EQ(spawn("C:\\PCTEST.COM", {too_long.c_str()}), -1);
    // The limit is on the whole tail: a blank, the 6 characters of exit:1, another blank and 118
    // make exactly 126.
    EXPECT_EQ(spawn("C:\\PCTEST.COM", {"exit:1", fits.substr(0, 118).c_str()}), 1);
}

TEST_F(Spawn, FilesThatAreNoProgramsCannotBeStarted) {
    pc_.write_file("C:\\TEXT.COM", "just text\r\n");
    pc_.write_file("C:\\UNKNOWN.COM", "PCHOST nosuchprogram\r\n");
    // The PCHOST marker must be in capitals, whereas the program name after it may be in either
    // case, as LF.COM shows.
    pc_.write_file("C:\\LOWER.COM", "pchost pctest\r\n");
    // What follows the first line does not matter, so this padded file still starts.
    pc_.write_file("C:\\PADDED.COM", "PCHOST pctest\r\n" + std::string(4096, '\x90'));
    pc_.write_file("C:\\LF.COM", "PCHOST PCTEST\n");
    std::filesystem::create_directory(pc_.drive_dir('C') / "DIR.COM");
    EXPECT_EQ(spawn("C:\\MISSING.COM", {}), -1);
    EXPECT_EQ(spawn("C:\\TEXT.COM", {}), -1);
    EXPECT_EQ(spawn("C:\\UNKNOWN.COM", {}), -1);
    EXPECT_EQ(spawn("C:\\LOWER.COM", {}), -1);
    EXPECT_EQ(spawn("C:\\DIR.COM", {}), -1);
    EXPECT_EQ(spawn("Q:\\PCTEST.COM", {}), -1);
    EXPECT_EQ(spawn("C:\\PADDED.COM", {"exit:5"}), 5);
    EXPECT_EQ(spawn("C:\\LF.COM", {"exit:6"}), 6);
}

TEST_F(Spawn, AChildsVectorsArePutBackWhenItEnds) {
    const IntVector before = dos_getvect(0x15);
    pc_.run([&] {
        const char* const args[] = {"hook15", nullptr};
        EXPECT_EQ(dos_spawn("C:\\PCTEST.COM", args), 0);
        // Checked while the parent is still running; after the run, the parent's own end could
        // have restored the vector.
        EXPECT_TRUE(far_equal(dos_getvect(0x15), before));
    });
}

TEST_F(Spawn, ChildrenNest) {
    pc_.write_file("D:\\GAMES\\INNER.COM", "PCHOST pctest\r\n");
    int16_t status = -2;
    pc_.run([&] {
        // exit:9 belongs to the outer pctest. The inner one gets no arguments and ends with 0,
        // which the outer prints before it exits with 9.
        const char* const args[] = {"spawn:D:\\GAMES\\INNER.COM", "exit:9", nullptr};
        status = dos_spawn("C:\\PCTEST.COM", args);
    });
    EXPECT_EQ(status, 9);
    EXPECT_EQ(pc_.out(), "status 0\r\n");
}

// A program file that starts itself until DOS refuses: how deep it got and
// what the refusal said.
int g_depth = 0;
int g_deepest = 0;
int16_t g_refusal = 0;
uint16_t g_refusal_error = 0;

// Each level starts the next until dos_spawn returns a negative status. Only the deepest level
// sees that refusal; the levels above it get 0 from their child and count g_depth back down.
int16_t starts_itself() {
    ++g_depth;
    if (g_depth > g_deepest) g_deepest = g_depth;
    const char* const no_args[] = {nullptr};
    const int16_t status = dos_spawn("C:\\SELF.COM", no_args);
    if (status < 0 && g_refusal == 0) {
        g_refusal = status;
        // Fetched right after the refusal, before the levels above carry on.
        g_refusal_error = pc::last_spawn_error();
    }
    --g_depth;
    return 0;
}

TEST_F(Spawn, NestingEndsWhenConventionalMemoryDoesWithNotEnoughMemory) {
    pc_.register_program("self", starts_itself, "C:\\SELF.COM");
    struct Case {
        const char* name;
        uint16_t taken;  // paragraphs the first program holds before it starts itself
    };
    for (const Case c : {Case{"all memory free", 0}, Case{"half taken", 0x4800}}) {
        // The deepest level and the first refusal are kept in globals, so results of the previous
        // case would hide those of this one.
        g_depth = g_deepest = 0;
        g_refusal = 0;
        g_refusal_error = 0;
        pc_.run([&] {
            if (c.taken) {
                ASSERT_NE(dos_allocmem(c.taken), 0);
            }
            starts_itself();
        });
        // Conventional memory for programs runs from segment 1000h to A000h, 9000h paragraphs.
        // What the first program holds comes off, and the division drops a last child that would
        // not fit whole.
        const int children = (0xA000 - 0x1000 - c.taken) / pc::program_paragraphs(16);
        // The extra 1 is the first program, which calls starts_itself directly and is not one of
        // the spawned children.
        EXPECT_EQ(g_deepest, 1 + children) << c.name;
        EXPECT_EQ(g_refusal, -1) << c.name;
        EXPECT_EQ(g_refusal_error, pc::kDosErrorNotEnoughMemory) << c.name;
        // One block of all 9000h paragraphs can be had only if nothing is still taken.
        EXPECT_EQ(dos_allocmem(0x9000), 0x1000) << c.name << ": every child's block was given back";
        // Allocated outside any program, so no program's end would free it and the next case would
        // find no memory.
        dos_freemem(0x1000);
    }
}

// ---- DOS memory blocks

TEST(DosMemory, BlocksInConventionalMemoryFreedWithTheirProgram) {
    Pc pc;
    uint16_t kept = 0;
    pc.run([&] {
        const uint16_t a = dos_allocmem(0x100);
        const uint16_t b = dos_allocmem(0x100);
        EXPECT_GE(a, 0x1000);
        EXPECT_EQ(b, a + 0x100);
        // FFFh is the last byte of a block of 100h paragraphs.
        poke8(b, 0xFFF, 0x42);
        EXPECT_EQ(dos_freemem(a), 0);
        EXPECT_EQ(dos_freemem(a), -1);
        // 80h paragraphs fit into the 100h-paragraph hole that freeing the first block left below
        // b.
        EXPECT_EQ(dos_allocmem(0x80), a) << "first fit";
        EXPECT_EQ(dos_allocmem(0xFFFF), 0) << "more than conventional memory";
        kept = b;
    });
    EXPECT_EQ(dos_allocmem(0x100), 0x1000) << "the program's blocks went with it";
    // kept lies above the block just allocated at 1000h, so the refusal concerns the old block
    // only.
    EXPECT_EQ(dos_freemem(kept), -1);
}

}  // namespace
