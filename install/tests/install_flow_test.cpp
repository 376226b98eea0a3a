// The installer from its first screen to its end, in the headless machine.
#include <gtest/gtest.h>

#include <map>

#include "install/inst_procedure.h"
#include "install/install.h"
#include "install_fixture.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/far.h"
#include "platform/host/testing/host_files.h"
#include "platform/interrupts.h"

namespace fs = std::filesystem;
using namespace pc::test;
using install_test::InstallMachine;
using install_test::trimmed_row;
using install_test::window_row;

namespace {

constexpr const char* COMPLETION = "Install ok ...\r\nPlease enter KALDRIX to play.\r\n";

// Keys that answer the disk-2 prompt with disk 2.
std::vector<Input> disk2_keys() { return {swap_disk('A'), key(KEY_ENTER)}; }

std::vector<Input> concat(std::vector<Input> a, const std::vector<Input>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Blanks the field (Ctrl-Home) and types text into it.
std::vector<Input> retype(const std::string& text) { return concat({key(KEY_CTRL_HOME)}, text_keys(text)); }

// Standard output is the console, as when a person runs the installer: the
// field's redraws and the completion lines go to the screen.
Options console_options(bool mono = false) {
    Options o;
    o.stdout_is_console = true;
    o.mono = mono;
    return o;
}

// The top rows of the screen, trimmed, up to the first blank one.
std::vector<std::string> top_lines(const Pc& pc) {
    std::vector<std::string> lines;
    for (int row = 1; row <= 25; ++row) {
        std::string text = trimmed_row(pc, row);
        if (text.empty()) break;
        lines.push_back(text);
    }
    return lines;
}

// The reason of a failed unpacking of vexa_g: the extractor's last line in
// the tools' log, which stays after the failure.
std::string vexa_g_failure(const Pc& pc) {
    std::string log = pc.read_file("C:\\KALDRIX\\INSTALL.LOG");
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
    return "Unpacking A:\\vexa_g failed: " + log.substr(log.find_last_of('\n') + 1);
}

const std::vector<std::string> COMPLETION_LINES = {"Install ok ...", "Please enter KALDRIX to play."};
const std::vector<std::string> REBOOT_LINES = {"Install ok ...", "Please enter KALDRIX to play.",
                                               "Preset any key to REBOOT."};

class Installer : public InstallMachine {
  protected:
    explicit Installer(Options o = console_options()) : InstallMachine(o) {}

    RunResult install(const std::vector<Input>& keys) {
        original_break_ = dos_getvect(0x1B);
        machine().script(keys);
        return machine().run_main(install_main);
    }
    bool break_vector_restored() { return far_equal(dos_getvect(0x1B), original_break_); }
    bool installed_into(const std::string& dos_dir) {
        return machine().exists(dos_dir + "\\KALDRIX.EXE") && machine().exists(dos_dir + "\\TUNESYS.EXE") &&
               machine().exists(dos_dir + "\\RIMU\\RIMU.EXE") && !machine().exists(dos_dir + "\\XPAND.COM");
    }

    IntVector original_break_{};
};

class InstallerRedirected : public Installer {
  protected:
    InstallerRedirected() : Installer(Options{}) {}
};

TEST_F(Installer, EnterOnTheDefaultWithConfigInOrder) {
    machine().write_file("C:\\CONFIG.SYS", "BUFFERS=20\r\nFILES=30\r\n");
    RunResult r = install(concat({key(KEY_ENTER)}, disk2_keys()));
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_FALSE(r.rebooted);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(top_lines(machine()), COMPLETION_LINES);
    EXPECT_EQ(machine().cursor_row(), 3);
    EXPECT_EQ(machine().cursor_column(), 1);
    EXPECT_TRUE(installed_into("C:\\KALDRIX"));
    EXPECT_EQ(machine().read_file("C:\\CONFIG.SYS"), "BUFFERS=20\r\nFILES=30\r\n");
    EXPECT_TRUE(break_vector_restored());
    EXPECT_TRUE(machine().cursor_visible());
}

TEST_F(InstallerRedirected, CompletionLinesGoToRedirectedOutput) {
    machine().write_file("C:\\CONFIG.SYS", "FILES=25\r\n");
    RunResult r = install(concat({key(KEY_ENTER)}, disk2_keys()));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(machine().out(), COMPLETION);
}

TEST_F(Installer, LowFilesRewritesConfigAndRestartsAfterOneKey) {
    machine().write_file("C:\\CONFIG.SYS", "device=himem.sys\r\nfiles=10\r\n");
    // The key after the reboot line restarts; nothing is left over.
    RunResult r = install(concat(concat({key(KEY_ENTER)}, disk2_keys()), {key(key_of('y'))}));
    EXPECT_TRUE(r.rebooted);
    EXPECT_EQ(r.exit_code, 254);
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_EQ(top_lines(machine()), REBOOT_LINES);
    EXPECT_EQ(machine().read_file("C:\\CONFIG.SYS"), "DEVICE=HIMEM.SYS\r\nFILES = 20");
    EXPECT_TRUE(break_vector_restored());
}

TEST_F(Installer, CtrlBreakAtTheRestartPromptRestartsLikeAnyKey) {
    machine().write_file("C:\\CONFIG.SYS", "files=10\r\n");
    RunResult r = install(concat(concat({key(KEY_ENTER)}, disk2_keys()), {ctrl_break()}));
    EXPECT_TRUE(r.rebooted);
    EXPECT_EQ(r.exit_code, 254);
    EXPECT_EQ(top_lines(machine()), REBOOT_LINES);
}

TEST_F(Installer, MissingConfigIsCreatedAndTheMachineRestarts) {
    RunResult r = install(concat(concat({key(KEY_ENTER)}, disk2_keys()), {key(KEY_F1)}));
    EXPECT_TRUE(r.rebooted);
    EXPECT_EQ(machine().read_file("C:\\CONFIG.SYS"), "FILES = 20");
}

TEST_F(Installer, ReadOnlyConfigStaysAndTheRestartFollows) {
    machine().write_file("C:\\CONFIG.SYS", "FILES=5\r\n");
    machine().set_read_only("C:\\CONFIG.SYS", true);
    RunResult r = install(concat(concat({key(KEY_ENTER)}, disk2_keys()), {key(KEY_ENTER)}));
    EXPECT_TRUE(r.rebooted);
    EXPECT_EQ(machine().read_file("C:\\CONFIG.SYS"), "FILES=5\r\n");
    EXPECT_EQ(machine().read_file("C:\\CONFIG.NEW"), "FILES = 20");
    EXPECT_EQ(top_lines(machine()), REBOOT_LINES);
}

TEST_F(Installer, EscInTheFieldInstallsNothingAndSaysSo) {
    machine().write_file("C:\\CONFIG.SYS", "FILES=10\r\n");
    RunResult r = install({key(KEY_ESC)});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(r.rebooted);
    // The window is gone, the screen cleared, the line at its top.
    EXPECT_EQ(top_lines(machine()), std::vector<std::string>{"Nothing was installed."});
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(trimmed_row(machine(), row), "") << row;
    EXPECT_FALSE(machine().exists("C:\\KALDRIX"));
    EXPECT_EQ(machine().read_file("C:\\CONFIG.SYS"), "FILES=10\r\n");
    EXPECT_TRUE(break_vector_restored());
}

// Every key that leaves the prompt for the next disk: the installation is
// cancelled, with a status of its own, and leaves C: as it was.
TEST_F(InstallerRedirected, LeavingTheDiskPromptCancelsAndLeavesNothing) {
    const std::pair<const char*, Input> ways[] = {{"Esc", key(KEY_ESC)}, {"Ctrl-Break", ctrl_break()}};
    for (const auto& [what, leave] : ways) {
        SCOPED_TRACE(what);
        Pc& m = fresh();
        m.write_file("C:\\CONFIG.SYS", "FILES=10\r\n");
        original_break_ = dos_getvect(0x1B);
        m.script({key(KEY_ENTER), leave});
        RunResult r = m.run_main(install_main);
        EXPECT_FALSE(r.keys_ran_out);
        EXPECT_FALSE(r.rebooted);
        EXPECT_EQ(r.exit_code, INST_EXIT_CANCELLED);
        EXPECT_EQ(m.out(), "Install cancelled.\r\nWhat the installation had made is removed.\r\n");
        EXPECT_EQ(pc::test::files_below(m.drive_dir('C')), std::vector<std::string>{"CONFIG.SYS"});
        EXPECT_FALSE(m.exists("C:\\KALDRIX"));
        EXPECT_EQ(m.read_file("C:\\CONFIG.SYS"), "FILES=10\r\n");
        EXPECT_TRUE(break_vector_restored());
    }
}

TEST_F(Installer, FinishesAnInterruptedConfigRewriteAtStart) {
    // What a power cut between the delete and the rename leaves: the
    // installer gives the whole new file its name before anything else,
    // even when the user then leaves with Esc.
    machine().write_file("C:\\CONFIG.NEW", "DEVICE=HIMEM.SYS\r\nFILES = 20");
    RunResult r = install({key(KEY_ESC)});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(machine().read_file("C:\\CONFIG.SYS"), "DEVICE=HIMEM.SYS\r\nFILES = 20");
    EXPECT_FALSE(machine().exists("C:\\CONFIG.NEW"));
}

TEST_F(Installer, BlanksBeforeAndAfterTheTargetAreDropped) {
    struct Case {
        const char* typed;
        const char* installs_into;
    } cases[] = {{"   C:\\LEAD", "C:\\LEAD"}, {"D:\\PLAY   ", "D:\\PLAY"}, {"  C:\\GAMES\\K  ", "C:\\GAMES\\K"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Pc& m = fresh(console_options());
        m.add_drive('D');
        m.set_free_kb('C', 20000);
        m.set_free_kb('D', 20000);
        m.write_file("C:\\CONFIG.SYS", "FILES=30\r\n");
        m.script(concat(concat(retype(c.typed), {key(KEY_ENTER)}), disk2_keys()));
        RunResult r = m.run_main(install_main);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(top_lines(m), COMPLETION_LINES);
        EXPECT_TRUE(m.exists(std::string(c.installs_into) + "\\KALDRIX.EXE"));
        EXPECT_FALSE(m.exists("C:\\KALDRIX"));
    }
}

// Host files below a folder with their bytes: what a refused target must
// leave as it was.
std::map<std::string, std::string> files_with_bytes(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = slurp(e.path());
    }
    return files;
}

TEST_F(Installer, RefusedTargetSaysWhyUnderTheFieldAndWritesNothing) {
    struct Case {
        const char* typed;
        const char* reason;
    } cases[] = {
        {"A:\\", "A: is a floppy drive; choose a hard disk, such as C:"},
        {"A:\\KALDRIX", "A: is a floppy drive; choose a hard disk, such as C:"},
        {"Q:\\KALDRIX", "There is no drive Q: on this machine"},
        {"C:\\GAMES\\CON", "CON is a DOS device, not a directory name"},
        {"C:\\KALDRIX.GAME", "A DOS name has 1 to 8 characters, a dot and 3 more"},
        {"C:\\THIS IS LONG", "A DOS name holds no blanks"},
        {"C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFF",
         "Too long for DOS: the path may have at most 51 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Pc& m = fresh(console_options());
        use_disk_copies();
        m.write_file("C:\\CONFIG.SYS", "FILES=10\r\n");
        const auto floppy = files_with_bytes(disk1());
        const auto drive_c = files_with_bytes(m.drive_dir('C'));
        // Stop at the field that comes back (the keys run out there).
        m.script(concat(retype(c.typed), {key(KEY_ENTER)}));
        RunResult r = m.run_main(install_main);
        EXPECT_TRUE(r.keys_ran_out);
        EXPECT_EQ(window_row(m, 3), std::string(" ") + c.reason);
        EXPECT_EQ(m.attr(11, 14), 0x1F);
        // The field again, holding what was typed, cursor in it.
        EXPECT_EQ(window_row(m, 2), std::string(" PATH: ") + c.typed);
        EXPECT_EQ(m.attr(17, 13), 0x4F);
        EXPECT_EQ(m.cursor_row(), 13);
        EXPECT_EQ(files_with_bytes(disk1()), floppy);
        EXPECT_EQ(files_with_bytes(m.drive_dir('C')), drive_c);
        EXPECT_EQ(std::distance(fs::directory_iterator(m.drive_dir('C')), fs::directory_iterator{}), 1);
    }
    // Typed again, right: the installation goes on into the new target.
    Pc& m = fresh(console_options());
    m.write_file("C:\\CONFIG.SYS", "FILES=30\r\n");
    m.script(concat(concat(concat(retype("A:\\"), {key(KEY_ENTER)}), concat(retype("C:\\GAME"), {key(KEY_ENTER)})),
                    disk2_keys()));
    RunResult r = m.run_main(install_main);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(top_lines(m), COMPLETION_LINES);
    EXPECT_TRUE(installed_into("C:\\GAME"));
}

// The frame of the dialog: its rows 11 and 15 and columns 9 and 73.
std::vector<uint16_t> frame_cells(const Pc& pc) {
    std::vector<uint16_t> cells;
    for (int col = 9; col <= 73; ++col) {
        cells.push_back(pc.cell(col, 11));
        cells.push_back(pc.cell(col, 15));
    }
    for (int row = 12; row <= 14; ++row) {
        cells.push_back(pc.cell(9, row));
        cells.push_back(pc.cell(73, row));
    }
    return cells;
}

// A damaged archive on disk 2 after the disk change.
void damage_disk2(const fs::path& disk2) {
    const fs::path p = disk2 / "vexa_g.xpd";
    std::string bytes = slurp(p);
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = static_cast<char>(~bytes[i]);
    put_file(p, bytes);
}

TEST_F(Installer, FailureSaysWhyInsideTheFrameThenOnStandardOutputWithStatusOne) {
    RunResult field = install({});  // the dialog as it opens
    ASSERT_TRUE(field.keys_ran_out);
    const std::vector<uint16_t> frame = frame_cells(machine());

    // Stop at the failure screen: the reason inside the frame, the frame whole.
    Pc& m = fresh(console_options());
    use_disk_copies();
    damage_disk2(disk2());
    m.write_file("C:\\CONFIG.SYS", "FILES=10\r\n");
    m.script(concat({key(KEY_ENTER)}, disk2_keys()));
    RunResult shown = m.run_main(install_main);
    EXPECT_TRUE(shown.keys_ran_out);
    EXPECT_EQ(window_row(m, 1).substr(0, 40), "Unpacking A:\\vexa_g failed: xpand: A:\\ve");
    EXPECT_EQ(window_row(m, 3), INST_MSG_FAILED);
    EXPECT_EQ(frame_cells(m), frame);

    // The key ends it: the same line at the top of the cleared screen, status 1.
    Pc& m2 = fresh(console_options());
    use_disk_copies();
    damage_disk2(disk2());
    m2.write_file("C:\\CONFIG.SYS", "FILES=10\r\n");
    m2.script(concat(concat({key(KEY_ENTER)}, disk2_keys()), {key(KEY_ENTER)}));
    RunResult r = m2.run_main(install_main);
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_FALSE(r.rebooted);
    EXPECT_EQ(r.exit_code, 1);
    const std::string reason = vexa_g_failure(m2);
    EXPECT_EQ(reason.rfind("Unpacking A:\\vexa_g failed: xpand: A:\\vexa_g.xpd: damaged", 0), 0u) << reason;
    std::string on_screen;
    for (int row = 1; row <= 3; ++row) on_screen += m2.row_text(row);
    EXPECT_EQ(on_screen.rfind(reason, 0), 0u) << on_screen;
    EXPECT_EQ(m2.read_file("C:\\CONFIG.SYS"), "FILES=10\r\n");
    // Of the run only the tools' log stays, in the directory it made for it.
    EXPECT_EQ(pc::test::files_below(m2.drive_dir('C')),
              (std::vector<std::string>{"CONFIG.SYS", "KALDRIX/INSTALL.LOG"}));
}

TEST_F(InstallerRedirected, FailureSaysWhyThenWhatBecameOfTheRunAndWhereItsLogIs) {
    use_disk_copies();
    damage_disk2(disk2());
    RunResult r = install(concat(concat({key(KEY_ENTER)}, disk2_keys()), {key(KEY_ENTER)}));
    EXPECT_EQ(r.exit_code, 1);
    const std::string reason = vexa_g_failure(machine());
    EXPECT_EQ(reason.rfind("Unpacking A:\\vexa_g failed: xpand: A:\\vexa_g.xpd: damaged", 0), 0u) << reason;
    EXPECT_EQ(machine().out(), reason +
                                   "\r\nWhat the installation had made is removed.\r\n"
                                   "The tools' log is C:\\KALDRIX\\INSTALL.LOG.\r\n");
    EXPECT_TRUE(break_vector_restored());
}

TEST_F(InstallerRedirected, TooLittleRoomSaysSoOnStandardOutputWithStatusOne) {
    machine().write_file("C:\\CONFIG.SYS", "FILES=10\r\n");
    machine().set_free_kb('C', 5000);
    RunResult r = install({key(KEY_ENTER), key(KEY_ENTER)});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(machine().out(),
              "Not enough room on C: 6656 KB needed, 5000 KB free\r\nWhat the installation had made is removed.\r\n");
    EXPECT_FALSE(machine().exists("C:\\KALDRIX"));
    EXPECT_EQ(machine().read_file("C:\\CONFIG.SYS"), "FILES=10\r\n");
    EXPECT_TRUE(break_vector_restored());
}

TEST_F(InstallerRedirected, SlashQuestionPrintsTheUsageAndChangesNothing) {
    machine().write_file("C:\\CONFIG.SYS", "FILES=10\r\n");
    const std::vector<uint16_t> screen = machine().screen();
    const IntVector before = dos_getvect(0x1B);
    RunResult r = machine().run_main(install_main, {"/?"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(r.keys_ran_out);  // no key asked for
    EXPECT_EQ(
        machine().out().rfind("INSTALL puts KALDRIX from its two floppy disks in drive A: onto a hard disk.\r\n", 0),
        0u)
        << machine().out();
    EXPECT_EQ(machine().screen(), screen);
    EXPECT_TRUE(far_equal(dos_getvect(0x1B), before));
    EXPECT_EQ(machine().read_file("C:\\CONFIG.SYS"), "FILES=10\r\n");
    EXPECT_FALSE(machine().exists("C:\\KALDRIX"));
    // Any other command tail is not read: the dialog opens as always.
    Pc& m = fresh();
    EXPECT_TRUE(m.run_main(install_main, {"/X"}).keys_ran_out);
    EXPECT_EQ(trimmed_row(m, 13).substr(9, 17), " PATH: C:\\KALDRIX");
}

TEST_F(Installer, BlankFieldAsksAgainWithTheDefault) {
    machine().write_file("C:\\CONFIG.SYS", "FILES=20\r\n");
    // Blank the field and press Enter: the label and the default come back;
    // stop there (the keys run out while the field waits).
    RunResult r = install({key(KEY_CTRL_HOME), key(KEY_ENTER)});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(trimmed_row(machine(), 13).substr(9, 17), " PATH: C:\\KALDRIX");
    EXPECT_FALSE(machine().exists("C:\\KALDRIX"));

    Pc& m = fresh(console_options());
    m.write_file("C:\\CONFIG.SYS", "FILES=20\r\n");
    m.script(concat({key(KEY_CTRL_HOME), key(KEY_ENTER), key(KEY_ENTER)}, disk2_keys()));
    EXPECT_EQ(m.run_main(install_main).exit_code, 0);
    EXPECT_TRUE(m.exists("C:\\KALDRIX\\KALDRIX.EXE"));
}

TEST_F(Installer, DialogOnTheColourScreen) {
    RunResult r = install({});  // stop while the field waits for its first key
    EXPECT_TRUE(r.keys_ran_out);
    // Backdrop: "INSTALL " repeating with period 9; row 2 starts with the
    // code-0 cell.
    EXPECT_EQ(machine().cell(1, 1), 0x7F00 | 'I');
    EXPECT_EQ(machine().cell(1, 2), 0x7F00);
    // Frame, title, inner area, field, shadow.
    EXPECT_EQ(machine().cell(9, 11), 0x1F00 | 0xC9);
    EXPECT_EQ(machine().cell(73, 15), 0x1F00 | 0xBC);
    EXPECT_EQ(trimmed_row(machine(), 11).substr(31, 17), " KALDRIX INSTALL ");
    EXPECT_EQ(machine().attr(32, 11), 0x4E);
    EXPECT_EQ(trimmed_row(machine(), 13).substr(9, 17), " PATH: C:\\KALDRIX");
    EXPECT_EQ(machine().attr(10, 13), 0x1F);
    EXPECT_EQ(machine().attr(17, 13), 0x4F);
    EXPECT_EQ(machine().attr(71, 13), 0x4F);  // the field's last column
    EXPECT_EQ(machine().attr(72, 13), 0x1F);
    EXPECT_EQ(machine().attr(74, 12), 0x0F);  // shadow over the backdrop
    EXPECT_EQ(machine().attr(11, 16), 0x0F);
    EXPECT_EQ(machine().cursor_row(), 13);
    EXPECT_EQ(machine().cursor_column(), 17);
}

// The screen routines choose the video segment once for the whole program,
// as on DOS, where each run of the installer starts with fresh data; run this
// test in a process of its own (ctest does, one test per process).
class MonoInstaller : public Installer {
  protected:
    MonoInstaller() : Installer(console_options(true)) {}
};

TEST_F(MonoInstaller, DialogUsesTheMonochromeAttributes) {
    RunResult r = install({});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(machine().cell(1, 1), 0x7000 | 'I');  // backdrop in reverse video
    EXPECT_EQ(machine().attr(9, 11), 0x07);         // frame
    EXPECT_EQ(machine().attr(32, 11), 0x70);        // title
    EXPECT_EQ(machine().attr(10, 13), 0x0F);        // window text
    EXPECT_EQ(machine().attr(74, 12), 0x07);        // shadow over the reverse backdrop
}

TEST_F(Installer, CtrlBreakSweepsAndTheFlowGoesOn) {
    machine().write_file("C:\\CONFIG.SYS", "FILES=30\r\n");
    // Twice in the field (at the disk prompt it leaves the installation).
    RunResult r = install({ctrl_break(), ctrl_break(), key(KEY_ENTER), swap_disk('A'), key(KEY_ENTER)});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(top_lines(machine()), COMPLETION_LINES);
    const auto& tones = machine().tones();
    // Two sweeps: 50 Hz up to 2999 Hz in 1 Hz steps, then the speaker off.
    ASSERT_EQ(tones.size(), 2u * (2950 + 1));
    for (size_t sweep = 0; sweep < 2; ++sweep) {
        const size_t base = sweep * 2951;
        EXPECT_EQ(tones[base].hz, 50);
        EXPECT_EQ(tones[base + 2949].hz, 2999);
        EXPECT_EQ(tones[base + 2950].hz, 0);
    }
    EXPECT_TRUE(installed_into("C:\\KALDRIX"));
}

TEST_F(Installer, BreakGuardEmptiesTheKeyboardRing) {
    IntVector guard = int_vector_of(break_guard);
    machine().run([&] {
        IntVector old = dos_getvect(0x1B);
        dos_setvect(0x1B, guard);
        machine().push_keys({key_of('a'), key_of('b'), key_of('c')});
        EXPECT_TRUE(kbd_hit());
        IntFrame regs{};
        int_call(0x1B, regs);
        EXPECT_FALSE(kbd_hit());
        EXPECT_EQ(peek16(0x40, 0x1A), peek16(0x40, 0x1C));
        dos_setvect(0x1B, old);
    });
    EXPECT_EQ(machine().tones().back().hz, 0);
}

TEST_F(Installer, RefusedAllocationsEndWithTheBreakVectorBack) {
    // Refuse each allocation in turn; every run must end by itself, as a
    // failed installation (a tool's allocation) or through the allocation
    // hook (exit 255 and its message), never with the break guard left in
    // the vector table, and never with anything of the run left on C:. One
    // of them is the copy buffer, refused once the procedure has made the
    // directories: more I/O than a run that ends in the field.
    Pc& esc = fresh();
    esc.write_file("C:\\CONFIG.SYS", "FILES=30\r\n");
    esc.script({key(KEY_ESC)});
    esc.run_main(install_main);
    const uint64_t field_io = esc.io_count();
    bool refused_during_the_run = false;
    for (int nth = 1; nth <= 12; ++nth) {
        SCOPED_TRACE(nth);
        Pc& m = fresh();
        m.write_file("C:\\CONFIG.SYS", "FILES=30\r\n");
        IntVector before{};
        m.run([&] { before = dos_getvect(0x1B); });
        m.refuse_alloc(nth);
        m.script(concat({key(KEY_ENTER)}, disk2_keys()));
        RunResult r = m.run_main(install_main);
        IntVector after{};
        m.run([&] { after = dos_getvect(0x1B); });
        EXPECT_TRUE(far_equal(before, after));
        const auto on_c = std::distance(fs::directory_iterator(m.drive_dir('C')), fs::directory_iterator{});
        if (r.exit_code == 255) {
            // The message carries its own CR LF; redirected output writes its "\n" as CR LF too.
            EXPECT_EQ(m.out(), "Memory _alloc/_free error !\a\r\r\n\r\n");
            EXPECT_EQ(on_c, 1) << "the run left something beside CONFIG.SYS";
            if (m.io_count() > field_io + 10) refused_during_the_run = true;
        } else if (r.exit_code == 1) {
            // A tool's allocation refused: the installation failed and says so.
            EXPECT_NE(m.out().find(" failed: "), std::string::npos) << m.out();
            EXPECT_EQ(pc::test::files_below(m.drive_dir('C')),
                      (std::vector<std::string>{"CONFIG.SYS", "KALDRIX/INSTALL.LOG"}));
        } else {
            EXPECT_EQ(r.exit_code, 0);
        }
    }
    EXPECT_TRUE(refused_during_the_run);
}

}  // namespace
