// The install procedure on the demo disk set, in the headless machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "install/inst_package.h"
#include "install/inst_procedure.h"
#include "install/inst_target.h"
#include "install/install.h"
#include "install_fixture.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/host/runtime/program_table.h"
#include "platform/host/testing/host_files.h"

namespace fs = std::filesystem;
using namespace pc::test;
using install_test::InstallMachine;
using install_test::trimmed_row;
using install_test::window_row;

namespace {

// Member names of a ZIP archive, upper case, as the standard unzip lists them.
std::vector<std::string> archive_members(const fs::path& archive) {
    // If unzip cannot run, the list comes back empty instead of raising an error. expect_complete
    // therefore rejects an empty list, which would otherwise pass with nothing compared.
    std::vector<std::string> names;
    std::string cmd = "unzip -Z1 '" + archive.string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return names;
    char line[1024];
    while (fgets(line, sizeof line, p) != nullptr) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        // Entries ending in a slash are directories; only files are returned.
        if (name.empty() || name.back() == '/') continue;
        // The installed tree is compared in upper case. The cast to unsigned char is needed
        // because toupper is undefined for negative values, which a plain char above 127 can have.
        for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        names.push_back(name);
    }
    pclose(p);
    return names;
}

constexpr const char* REMOVED = "What the installation had made is removed.";

// The line ends at the end of the text are stripped first: "a\r\nb\r\n" gives "b", where a search
// for the last newline in the unstripped text would give an empty line.
std::string last_line_of(const std::string& text) {
    std::string t = text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    const size_t at = t.find_last_of('\n');
    return at == std::string::npos ? t : t.substr(at + 1);
}

// Runs the procedure without the installer's own screen and keeps its outputs in members. A test
// that loops over cases hands the same failure_ and aftermath_ to the next run, so the checks for
// empty texts after a success also show that the procedure clears what an earlier failure left in
// them.
class Procedure : public InstallMachine {
  protected:
    // Runs inst_procedure as the installer does: inside the dialog's inner
    // area, attribute 0x9F, cursor hidden.
    int16_t install(const std::string& target, const std::vector<Input>& keys) {
        machine().script(keys);
        // 99 remains if the procedure does not return, so a run that stops at a prompt for lack of
        // keys is not taken for a success.
        int16_t result = 99;
        last_run_ = machine().run([&] {
            con_window(10, 12, 72, 14);
            con_textattr(0x9F);
            con_cursor(CON_CURSOR_HIDDEN);
            result = inst_procedure(target.c_str(), failure_, aftermath_);
        });
        return result;
    }

    // Why the last procedure failed.
    std::string failure() const { return failure_.text; }

    // Every file of the four plus four archives in its destination below
    // target (a host folder), every program file copied byte for byte.
    void expect_complete(const fs::path& target) {
        // Destinations are relative to the target and written with host slashes, with "" for the
        // target itself. Two archives share VEXA and two share RIMU/OSSA, so the members of both
        // must be there side by side, the second having removed nothing of the first.
        struct Row {
            int disk;
            const char* archive;
            const char* dest;
        };
        const Row rows[] = {{1, "vexa.xpd", "VEXA/"},         {1, "tolm.xpd", "TOLM/"},        {1, "quarn.xpd", ""},
                            {1, "rimu_a.xpd", "RIMU/OSSA/"},  {2, "vexa_g.xpd", "VEXA/"},      {2, "sorni.xpd", ""},
                            {2, "rimu_bk.xpd", "RIMU/OSSA/"}, {2, "rimu_tul.xpd", "RIMU/TUL/"}};
        std::vector<std::string> installed = pc::test::files_below(target);
        auto has = [&](const std::string& rel) {
            return std::find(installed.begin(), installed.end(), rel) != installed.end();
        };
        for (const Row& row : rows) {
            fs::path archive = (row.disk == 1 ? disk1() : disk2()) / row.archive;
            std::vector<std::string> members = archive_members(archive);
            EXPECT_FALSE(members.empty()) << archive;
            for (const std::string& m : members) EXPECT_TRUE(has(row.dest + m)) << row.dest + m;
        }
        const std::pair<const char*, const char*> copies[] = {{"kaldrix.exe", "KALDRIX.EXE"},
                                                              {"molv.exe", "MOLV.EXE"},
                                                              {"rimu.exe", "RIMU/RIMU.EXE"},
                                                              {"sorni.exe", "SORNI.EXE"},
                                                              {"tunesys.exe", "TUNESYS.EXE"}};
        // The destination is not always the source's name in the target: rimu.exe goes one level
        // down, into RIMU.
        for (auto [src, dst] : copies) {
            // A failed ASSERT leaves this helper but not the test that called it; the remaining
            // copies and the check below are then skipped.
            ASSERT_TRUE(has(dst)) << dst;
            // The comparison is wrapped in EXPECT_TRUE so that a mismatch names the two files and
            // does not print their whole contents.
            EXPECT_TRUE(slurp(disk1() / src) == slurp(target / dst)) << dst << " differs from disk 1's " << src;
        }
        // The extractor is copied into the target as one of the program files and has to be gone
        // once the archives are unpacked.
        EXPECT_FALSE(has("XPAND.COM"));
    }

    RunResult last_run_;
    InstFailure failure_;
    InstAftermath aftermath_;
};

TEST_F(Procedure, DefaultTargetInstallsTheWholeGame) {
    // The script puts disk 2 in the drive before the key that answers the prompt, so the first
    // prompt is already satisfied and one beep is heard.
    int16_t result = install("C:\\KALDRIX", {swap_disk('A'), key(KEY_ENTER)});
    ASSERT_EQ(result, 0);
    EXPECT_FALSE(last_run_.keys_ran_out);
    fs::path target = machine().host_path("C:\\KALDRIX");
    for (const char* dir : {"VEXA", "TOLM", "RIMU", "RIMU/OSSA", "RIMU/TUL"}) {
        EXPECT_TRUE(fs::is_directory(target / dir)) << dir;
    }
    expect_complete(target);
    EXPECT_EQ(machine().beeps(), 1);  // one disk-2 prompt
    // The directory tool left the target current.
    EXPECT_EQ(trimmed_row(machine(), 13), std::string(9, ' ') + (INST_MSG_INSTALLING + 1));
    // The tools said nothing on standard output, and their log is gone.
    EXPECT_EQ(machine().out(), "");
    EXPECT_FALSE(fs::exists(target / "INSTALL.LOG"));
    EXPECT_EQ(failure(), "");
}

TEST_F(Procedure, TargetStaysCurrentAfterwards) {
    std::string cwd;
    machine().script({swap_disk('A'), key(KEY_ENTER)});
    machine().run([&] {
        con_window(10, 12, 72, 14);
        // An ASSERT inside the lambda returns from the lambda alone. The string cwd then stays
        // empty and the comparison after the run fails as well.
        ASSERT_EQ(inst_procedure("C:\\KALDRIX", failure_, aftermath_), 0);
        char buf[64];
        // Drive 0 means the current drive here, and DOS gives the directory without drive or
        // leading backslash. dos_getdisk counts from 0 for A:, so 2 is C:.
        dos_getcwd(0, buf);
        cwd = buf;
        EXPECT_EQ(dos_getdisk(), 2);
    });
    EXPECT_EQ(cwd, "KALDRIX");
}

TEST_F(Procedure, FreeSpaceThresholdIsInclusive) {
    // 6655 and 6656 lie on either side of the limit. The large values watch for lost bits: 4 << 20
    // KB is 4,194,304 KB or 2^32 bytes, which would become 0 if the free space were held as a
    // 32-bit number of bytes.
    struct Case {
        uint32_t free_kb;
        bool installs;
    } cases[] = {{6655, false}, {6656, true}, {1, false}, {65535, true}, {4u << 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free_kb);
        Pc& fresh_pc = fresh();
        fresh_pc.map_drive('A', {disk1(), disk2()});
        fresh_pc.set_free_kb('C', c.free_kb);
        fresh_pc.script({swap_disk('A'), key(KEY_ENTER)});
        int16_t result = 99;
        fresh_pc.run([&] {
            con_window(10, 12, 72, 14);
            con_textattr(0x9F);
            result = inst_procedure("C:\\KALDRIX", failure_, aftermath_);
        });
        EXPECT_EQ(result, c.installs ? 0 : -1);
        // The directories made before the test go again when it fails.
        EXPECT_EQ(fresh_pc.exists("C:\\KALDRIX\\RIMU\\TUL"), c.installs);
        EXPECT_EQ(fresh_pc.exists("C:\\KALDRIX"), c.installs);
        EXPECT_EQ(fresh_pc.exists("C:\\KALDRIX\\KALDRIX.EXE"), c.installs);
        // The reason appears in two wordings: the window has a headline with the figures on the
        // row below, while the failure text joins both into one sentence for standard output.
        if (!c.installs) {
            // The message on the window's middle row, blinking, cursor hidden.
            EXPECT_EQ(trimmed_row(fresh_pc, 13), std::string(9, ' ') + (INST_MSG_NO_ROOM + 1));
            EXPECT_EQ(fresh_pc.attr(24, 13), 0x9F);
            EXPECT_FALSE(fresh_pc.cursor_visible());
            // Under it, the figures, which are also the reason the installer
            // repeats on standard output.
            EXPECT_EQ(window_row(fresh_pc, 3),
                      "              6656 KB needed, " + std::to_string(c.free_kb) + " KB free on C:");
            EXPECT_EQ(failure(), "Not enough room on C: 6656 KB needed, " + std::to_string(c.free_kb) + " KB free");
            EXPECT_STREQ(aftermath_.removed.text, REMOVED);
            EXPECT_STREQ(aftermath_.log.text, "");
        } else {
            // The previous case failed and filled this text, so an empty one here shows that the
            // procedure reset it. The record file has to be gone too, as it serves only to take
            // back an unfinished run.
            EXPECT_STREQ(aftermath_.removed.text, "");
            EXPECT_FALSE(fresh_pc.exists("C:\\KALDRIX\\INSTALL.REC"));
        }
    }
}

TEST_F(Procedure, FreeSpaceIsMeasuredOnTheTargetDrive) {
    machine().add_drive('D');
    // C: has far less than the 6656 KB needed and D: has enough, so the installation succeeds only
    // if the space is read from the drive named in the target.
    machine().set_free_kb('C', 100);
    machine().set_free_kb('D', 9000);
    ASSERT_EQ(install("D:\\GAMES\\KALDRIX", {swap_disk('A'), key(KEY_ENTER)}), 0);
    expect_complete(machine().host_path("D:\\GAMES\\KALDRIX"));
    EXPECT_FALSE(fs::exists(machine().host_path("C:\\KALDRIX")));
}

TEST_F(Procedure, DiskOneLeftInTheDriveBringsThePromptBack) {
    // The first key finds disk 1 still in the drive; the prompt and its bell
    // come back until disk 2 is in.
    ASSERT_EQ(install("C:\\KALDRIX", {key(KEY_ENTER), key(key_of(' ')), swap_disk('A'), key(key_of('x'))}), 0);
    // Enter and the space bar each find disk 1 and bring the prompt back; the third prompt is
    // answered after the swap.
    EXPECT_EQ(machine().beeps(), 3);
    expect_complete(machine().host_path("C:\\KALDRIX"));
}

TEST_F(Procedure, DiskPromptText) {
    // Stop at the prompt: the keys run out while it waits.
    install("C:\\KALDRIX", {});
    EXPECT_TRUE(last_run_.keys_ran_out);
    // The window begins at column 10, hence nine blanks on the left of the screen row. The offset
    // skips the characters that come before the visible text in the message, and the next line
    // drops trailing blanks because the row is compared trimmed.
    std::string line1 = std::string(9, ' ') + (inst_package().disks[1].prompt + 3);
    line1.erase(line1.find_last_not_of(' ') + 1);
    EXPECT_EQ(trimmed_row(machine(), 13), line1);
    EXPECT_EQ(trimmed_row(machine(), 14), std::string(9, ' ') + (INST_MSG_DISK2_LINE2 + 2));
    // 0x1F is 0x9F without bit 7, the blink bit: the prompt stands still where the working message
    // blinks.
    EXPECT_EQ(machine().attr(30, 13), 0x1F);
}

TEST_F(Procedure, LongestAcceptedTargetInstallsTheWholeGame) {
    // The longest target the field accepts leaves room for the game's
    // deepest directory and any 8.3 file in it.
    std::string target = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF";
    // The path above has 56 characters; cutting it to 51 shortens the last name to FFF and leaves
    // a valid path.
    target.resize(static_cast<size_t>(inst_target_max_length()));
    ASSERT_EQ(target.size(), 51u);
    ASSERT_EQ(inst_check_target(target.c_str()), nullptr);
    ASSERT_EQ(install(target, {swap_disk('A'), key(KEY_ENTER)}), 0) << failure();
    expect_complete(machine().host_path(target));
}

TEST_F(Procedure, DeepestDirectoryIsTheDiskSets) {
    // The manifest's deepest directory is the deepest one the archives
    // leave: the target's length limit is drawn from it.
    const std::pair<fs::path, std::string> archives[] = {{disk1() / "vexa.xpd", "\\VEXA"},
                                                         {disk1() / "tolm.xpd", "\\TOLM"},
                                                         {disk1() / "quarn.xpd", ""},
                                                         {disk1() / "rimu_a.xpd", "\\RIMU\\OSSA"},
                                                         {disk2() / "vexa_g.xpd", "\\VEXA"},
                                                         {disk2() / "sorni.xpd", ""},
                                                         {disk2() / "rimu_bk.xpd", "\\RIMU\\OSSA"},
                                                         {disk2() / "rimu_tul.xpd", "\\RIMU\\TUL"}};
    std::string deepest;
    for (const auto& [archive, dest] : archives) {
        for (std::string member : archive_members(archive)) {
            // A member A/B/C.TXT unpacked into \RIMU\TUL gives \RIMU\TUL\A\B, while a member
            // without a slash gives the destination alone. Deepest means longest in characters,
            // not in levels, because the limit it feeds is one on path length; of equally long
            // paths the first is kept.
            std::string dir = dest;
            const size_t slash = member.find_last_of('/');
            if (slash != std::string::npos) dir += "\\" + member.substr(0, slash);
            std::replace(dir.begin(), dir.end(), '/', '\\');
            if (dir.size() > deepest.size()) deepest = dir;
        }
    }
    std::string manifest = inst_package().deepest_dir;
    // The member names were made upper case by archive_members, so the manifest's spelling has to
    // be brought to the same case before the two are compared.
    for (char& c : manifest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(deepest, manifest);
}

TEST_F(Procedure, ProgressShowsEachStepAndTheBytesOfTheDisk) {
    // Each run of the extractor sees the progress row as it stands then.
    static std::vector<std::string>* seen = nullptr;
    // These are static so that the lambda below can use them without a capture. They point at
    // objects of this one test run and are set again before they are used.
    static const Pc* screen = nullptr;
    static pc::ProgramEntry real_xpand = nullptr;
    std::vector<std::string> rows;
    seen = &rows;
    screen = &machine();
    real_xpand = pc::program_table_find("xpand");
    ASSERT_NE(real_xpand, nullptr);
    // The wrapper notes the row before the real extractor starts, so it sees the progress as drawn
    // for the archive about to be unpacked, and passes the real status on.
    pc::program_table_add("xpand", [] {
        seen->push_back(window_row(*screen, 3));
        return real_xpand();
    });
    const int16_t result = install("C:\\KALDRIX", {swap_disk('A'), key(KEY_ENTER)});
    // The real extractor is put back before the ASSERT. Had the test returned first, later tests
    // would run a wrapper that writes through a pointer to a vector that no longer exists.
    pc::program_table_add("xpand", real_xpand);
    ASSERT_EQ(result, 0) << failure();

    auto size = [](const fs::path& p) { return static_cast<uint64_t>(fs::file_size(p)); };
    // Each disk has a bar of its own. Disk 1's total includes the six program files, XPAND.com
    // among them, so its bar is already partly filled when the first archive begins.
    uint64_t programs = 0, disk1_archives = 0, disk2_archives = 0;
    for (const char* f : {"XPAND.com", "kaldrix.exe", "molv.exe", "rimu.exe", "sorni.exe", "tunesys.exe"})
        programs += size(disk1() / f);
    for (const char* a : {"vexa.xpd", "tolm.xpd", "quarn.xpd", "rimu_a.xpd"}) disk1_archives += size(disk1() / a);
    for (const char* a : {"vexa_g.xpd", "sorni.xpd", "rimu_bk.xpd", "rimu_tul.xpd"})
        disk2_archives += size(disk2() / a);
    // The row as it must stand when the nth archive begins, done bytes of
    // the disk's total before it.
    auto expected = [](const std::string& step, uint64_t done, uint64_t total) {
        // The step text is padded to 30 columns, then come 24 cells between two blanks and the
        // percentage right-aligned in four columns, 60 in all. Both figures round down: 999 of
        // 1000 bytes give 23 cells and 99%, so a full bar appears only when everything is done.
        std::string row = " Unpacking " + step;
        row.resize(30, ' ');
        const uint64_t cells = done * 24 / total;
        row += ' ' + std::string(cells, '\xDB') + std::string(24 - cells, '\xB0') + ' ';
        std::string pct = std::to_string(done * 100 / total) + "%";
        return row + std::string(4 - pct.size(), ' ') + pct;
    };
    // The six program files are steps 1 to 6, so the archives run from 7 to 14. The step number
    // carries on across the disk change while the bytes begin again at 0 with VEXA_G.
    const std::vector<std::string> want = {
        expected("VEXA  7 of 14", programs, programs + disk1_archives),
        expected("TOLM  8 of 14", programs + size(disk1() / "vexa.xpd"), programs + disk1_archives),
        expected("QUARN  9 of 14", programs + size(disk1() / "vexa.xpd") + size(disk1() / "tolm.xpd"),
                 programs + disk1_archives),
        expected("RIMU_A  10 of 14", programs + disk1_archives - size(disk1() / "rimu_a.xpd"),
                 programs + disk1_archives),
        expected("VEXA_G  11 of 14", 0, disk2_archives),
        expected("SORNI  12 of 14", size(disk2() / "vexa_g.xpd"), disk2_archives),
        expected("RIMU_BK  13 of 14", size(disk2() / "vexa_g.xpd") + size(disk2() / "sorni.xpd"), disk2_archives),
        expected("RIMU_TUL  14 of 14", disk2_archives - size(disk2() / "rimu_tul.xpd"), disk2_archives),
    };
    // Comparing the whole lists also checks how many times the extractor ran and in which order.
    EXPECT_EQ(rows, want);
    // The working message stays on its row, and the step row is not blinking.
    EXPECT_EQ(trimmed_row(machine(), 13), std::string(9, ' ') + (INST_MSG_INSTALLING + 1));
}

// Failures that end the installation with their reason instead of success.
class FailedInstall : public Procedure {};

TEST_F(FailedInstall, EveryFailureSaysWhatFailedAndWhy) {
    struct Case {
        const char* what;
        // Damages the machine or its disk copies (host folders of disk 1 and 2).
        std::function<void(Pc&, const fs::path&, const fs::path&)> damage;
        const char* reason;  // the start of the failure line
        // When set, the reason above stops after the tool's name and the rest is taken from the
        // log; otherwise the installer worded the failure itself.
        bool tool_said;      // the line ends with the tool's last line in the log
        // Files of disk 1 that were in the target before and that the run
        // copied over: they stay, with disk 1's bytes.
        std::vector<std::string> copied_over = {};
    };
    const std::vector<Case> cases = {
        {"missing archive on disk 2", [](Pc&, const fs::path&, const fs::path& d2) { fs::remove(d2 / "rimu_tul.xpd"); },
         "Unpacking A:\\rimu_tul failed: A:\\rimu_tul.xpd cannot be read", false},
        {"corrupt archive on disk 1",
         [](Pc&, const fs::path& d1, const fs::path&) {
             fs::path p = d1 / "tolm.xpd";
             std::string bytes = slurp(p);
             // The damage is 64 bytes a third of the way in. A ZIP archive keeps its central
             // directory at the end, so the members can still be listed for the record and it is
             // the extractor that finds the fault.
             for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i) bytes[i] ^= 0x5A;
             std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
         },
         "Unpacking A:\\tolm failed: xpand: ", true},
        {"truncated archive on disk 2",
         [](Pc&, const fs::path&, const fs::path& d2) {
             fs::path p = d2 / "sorni.xpd";
             // Cutting the file in half loses the end of central directory. The archive cannot be
             // listed, so the extractor is not run and the reason comes from the installer, unlike
             // in the corrupt archive case.
             fs::resize_file(p, fs::file_size(p) / 2);
         },
         "Unpacking A:\\sorni failed: A:\\sorni.xpd: damaged archive: no end of central directory", false},
        {"disk fills during a copy", [](Pc& m, const fs::path&, const fs::path&) { m.fill_disk_after('C', 150000); },
         "Copying A:\\molv.exe failed: the disk is full (C:\\KALDRIX\\molv.exe)", false},
        {"destination cannot be made",
         [](Pc& m, const fs::path&, const fs::path&) {
             // A directory that already has the file's name makes the create fail. It was there
             // before the run, so it must still be there afterwards.
             fs::create_directories(m.drive_dir('C') / "KALDRIX" / "MOLV.EXE");
         },
         "Copying A:\\molv.exe failed: C:\\KALDRIX\\molv.exe cannot be made", false},
        {"program file missing on disk 1",
         [](Pc&, const fs::path& d1, const fs::path&) { fs::remove(d1 / "sorni.exe"); },
         "Copying A:\\sorni.exe failed: A:\\sorni.exe cannot be read", false},
        {"a file where a directory goes",
         [](Pc& m, const fs::path&, const fs::path&) {
             fs::create_directories(m.drive_dir('C') / "KALDRIX");
             std::ofstream(m.drive_dir('C') / "KALDRIX" / "TOLM") << "x";
         },
         "Making C:\\KALDRIX\\tolm failed: hopto: ", true},
        {"the log cannot be made",
         [](Pc& m, const fs::path&, const fs::path&) {
             // With a directory in its place the log cannot be created, and this is the one case
             // in which no log is expected to remain.
             fs::create_directories(m.drive_dir('C') / "KALDRIX" / "INSTALL.LOG");
         },
         "Cannot write C:\\KALDRIX\\INSTALL.LOG: the directory cannot be made or written", false},
        {"the record cannot be made",
         [](Pc& m, const fs::path&, const fs::path&) {
             // The record is blocked in the same way, but the log is still expected afterwards, so
             // the order of the two matters: the log has to exist by the time the record fails.
             fs::create_directories(m.drive_dir('C') / "KALDRIX" / "INSTALL.REC");
         },
         "Cannot write C:\\KALDRIX\\INSTALL.REC: the file cannot be made", false},
        {"a damaged archive after the disk change, into a target that holds the user's files",
         [](Pc& m, const fs::path&, const fs::path& d2) {
             fs::path p = d2 / "vexa_g.xpd";
             std::string bytes = slurp(p);
             for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] ^= 0x5A;
             std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
             // SAVES stands in a directory that the game also unpacks into, so taking back must
             // empty VEXA of the game's files without touching it. KALDRIX.EXE is different: the
             // copy overwrites it, and because it existed before it is neither removed nor
             // restored.
             fs::create_directories(m.drive_dir('C') / "KALDRIX" / "VEXA" / "SAVES");
             std::ofstream(m.drive_dir('C') / "KALDRIX" / "VEXA" / "SAVES" / "GAME1.SAV") << "level 3";
             std::ofstream(m.drive_dir('C') / "KALDRIX" / "KALDRIX.EXE") << "an older version";
         },
         "Unpacking A:\\vexa_g failed: xpand: ",
         true,
         {"kaldrix.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pc& m = fresh();
        use_disk_copies();
        m.set_free_kb('C', 20000);
        c.damage(m, disk1(), disk2());
        // Taken after the damage, because some cases plant files and directories on C: that count
        // as there before the run.
        const auto before = tree_below(m.drive_dir('C'));
        // Disk 2, a key for its prompt and a key for the failure screen. A case that fails while
        // disk 1 is in use needs fewer keys and leaves the rest unread.
        m.script({swap_disk('A'), key(KEY_ENTER), key(KEY_ENTER)});
        int16_t result = 99;
        RunResult run = m.run([&] {
            con_window(10, 12, 72, 14);
            con_textattr(0x9F);
            result = inst_procedure("C:\\KALDRIX", failure_, aftermath_);
        });
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(run.keys_ran_out);
        const std::string reason = failure();
        // rfind with position 0 matches at the start of the text only, which makes this a test for
        // a prefix.
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
        // The tools wrote nothing to standard output; what the tool said is
        // the last line of its log, which stays for the whole story.
        EXPECT_EQ(m.out(), "");
        // The expected text is the installer's part up to the first colon and blank, followed by
        // the log's last line. In "Making C:\KALDRIX\tolm failed: hopto: " the colon of the drive
        // is followed by a backslash, so the cut falls after "failed: ".
        if (c.tool_said) {
            const std::string log = m.read_file("C:\\KALDRIX\\INSTALL.LOG");
            EXPECT_EQ(reason,
                      std::string(c.reason).substr(0, std::string(c.reason).find(": ") + 2) + last_line_of(log));
        }
        // The reason inside the window (as much as two rows hold), the
        // failure line under it.
        std::string shown = window_row(m, 1);
        // A row holds 62 characters. The blank at which the text was broken is shown on neither
        // row, so it is put back between them before the comparison.
        if (reason.size() > 62) shown += ' ' + window_row(m, 2);
        EXPECT_EQ(shown.substr(0, 40), reason.substr(0, 40));
        EXPECT_EQ(window_row(m, 3), INST_MSG_FAILED);
        EXPECT_EQ(m.attr(10, 12), 0x1F);
        // The reason is steady (0x1F) and the failure line under it blinks (0x9F).
        EXPECT_EQ(m.attr(24, 14), 0x9F);
        EXPECT_FALSE(m.cursor_visible());
        // What the run made is gone, what was there stays as it was; only
        // the log and the directory that holds it are left, when the log
        // could be made.
        auto expected = before;
        if (std::string(c.what) != "the log cannot be made") {
            expected["KALDRIX"] = "folder";
            // The log's own text is taken as the expected value, so the tree comparison asks for
            // its presence and leaves its wording to the checks above.
            expected["KALDRIX/INSTALL.LOG"] = m.read_file("C:\\KALDRIX\\INSTALL.LOG");
            for (const std::string& name : c.copied_over) {
                std::string upper = "KALDRIX/" + name;
                for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                // Replaces the old contents noted before the run with disk 1's bytes, since a file
                // that was copied over keeps the new version.
                expected[upper] = slurp(disk1() / name);
            }
            EXPECT_STREQ(aftermath_.log.text, "The tools' log is C:\\KALDRIX\\INSTALL.LOG.");
        } else {
            EXPECT_STREQ(aftermath_.log.text, "");
        }
        // Comparing whole trees catches both a leftover of the run and a user's file that was
        // removed or changed.
        EXPECT_EQ(tree_below(m.drive_dir('C')), expected);
        EXPECT_STREQ(aftermath_.removed.text, REMOVED);
    }
}

int16_t extractor_that_says_odd_things() {
    out_puts("xpand: first line");
    // The line holds a bell, an escape sequence and a tab. The hex escape ends at the bracket,
    // which is not a hex digit, so the ESC byte stands alone.
    out_puts("xpand: entry \"A\aB\x1B[2J\tC\" refused");
    return 1;
}

TEST_F(FailedInstall, ToolLineIsShownWithoutItsControlCharacters) {
    const pc::ProgramEntry real_xpand = pc::program_table_find("xpand");
    pc::program_table_add("xpand", extractor_that_says_odd_things);
    // The first archive on disk 1 already fails, so no disk prompt comes up and the one key
    // answers the failure screen.
    const int16_t result = install("C:\\KALDRIX", {key(KEY_ENTER)});
    pc::program_table_add("xpand", real_xpand);
    EXPECT_EQ(result, -1);
    // Each control character becomes one question mark and the printable rest of the escape
    // sequence stays, so the text keeps its length. The log further down keeps the raw bytes.
    EXPECT_EQ(failure(), "Unpacking A:\\vexa failed: xpand: entry \"A?B?[2J?C\" refused");
    EXPECT_EQ(window_row(machine(), 1), failure());
    // No beep means that the bell character did not reach the console as a bell, and that no disk
    // prompt was shown.
    EXPECT_EQ(machine().beeps(), 0);
    EXPECT_EQ(machine().read_file("C:\\KALDRIX\\INSTALL.LOG"),
              "xpand: first line\r\nxpand: entry \"A\aB\x1B[2J\tC\" refused\r\n");
}

// A tool's reason when its log has no line of its own to give, or more than
// one piece of a line: what the tool's result says, or the last line that
// has any character, as much of it as the reason holds.
TEST_F(FailedInstall, ToolReasonComesFromItsLastLineOrItsResult) {
    // Static, so that the lambda in the table can print it without a capture. It has 307
    // characters, and the failure text is expected to stop after 199, counting the words in front
    // of it.
    static const std::string kLongLine = "xpand: " + std::string(300, 'x');
    struct Case {
        const char* what;
        pc::ProgramEntry xpand;  // nullptr: the real one
        bool no_directory_tool;  // hopto.com missing from disk 1
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"an extractor that says nothing", [] { return int16_t{3}; }, false,
         "Unpacking A:\\vexa failed: XPAND.com ended with status 3"},
        {"an extractor that writes only empty lines",
         [] {
             out_puts("");
             out_puts("");
             return int16_t{2};
         },
         false, "Unpacking A:\\vexa failed: XPAND.com ended with status 2"},
        {"an empty line after the extractor's",
         [] {
             out_puts("xpand: the last word");
             out_puts("");
             return int16_t{1};
         },
         false, "Unpacking A:\\vexa failed: xpand: the last word"},
        {"a line longer than the reason",
         [] {
             out_puts(kLongLine.c_str());
             return int16_t{1};
         },
         false, ("Unpacking A:\\vexa failed: " + kLongLine).substr(0, 199)},
        {"a directory tool that cannot be started", nullptr, true,
         "Making C:\\KALDRIX\\vexa failed: a:\\hopto.com cannot be started"},
    };
    const pc::ProgramEntry real_xpand = pc::program_table_find("xpand");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        use_disk_copies();
        // The directory tool is started from disk 1 and not from the target, so removing it there
        // makes the first directory step fail before any archive is unpacked.
        if (c.no_directory_tool) fs::remove(disk1() / "hopto.com");
        pc::program_table_add("xpand", c.xpand != nullptr ? c.xpand : real_xpand);
        const int16_t result = install("C:\\KALDRIX", {key(KEY_ENTER)});
        pc::program_table_add("xpand", real_xpand);
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(last_run_.keys_ran_out);
        EXPECT_EQ(failure(), c.reason);
        // A failed run also removes the extractor it had copied, while the log stays for the user
        // to read.
        EXPECT_FALSE(machine().exists("C:\\KALDRIX\\XPAND.COM"));
        EXPECT_TRUE(machine().exists("C:\\KALDRIX\\INSTALL.LOG"));
    }
}

TEST_F(FailedInstall, LongReasonsBreakOverTwoRowsAndAreCutAfterThem) {
    // A target past DOS's path limit (the field refuses it; the procedure
    // alone meets it on the archive that carries the deepest directory).
    const std::string target = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFF";
    // Four characters more than the 51 that the field accepts, so the shallower directories still
    // fit and the failure comes late, at the last archive.
    ASSERT_EQ(target.size(), 55u);
    ASSERT_NE(inst_check_target(target.c_str()), nullptr);
    EXPECT_EQ(install(target, {swap_disk('A'), key(KEY_ENTER), key(KEY_ENTER)}), -1);
    const std::string reason = failure();
    EXPECT_EQ(reason.rfind("Unpacking A:\\rimu_tul failed: xpand: ", 0), 0u) << reason;
    EXPECT_NE(reason.find("cannot create rimu\\tul\\TOOLS"), std::string::npos) << reason;
    ASSERT_GT(reason.size(), 62u);
    // Row 1 breaks at a blank; row 2 carries on from the next word.
    const std::string row1 = window_row(machine(), 1), row2 = window_row(machine(), 2);
    EXPECT_LE(row1.size(), 62u);
    EXPECT_EQ(reason.substr(0, row1.size()), row1);
    EXPECT_EQ(reason[row1.size()], ' ');
    // The 1 taken off is the blank at the break. A rest of up to 62 characters is shown whole; a
    // longer one is cut to 59 and ends in three dots, so a rest of 69 loses its last 10.
    if (reason.size() - row1.size() - 1 <= 62) {
        EXPECT_EQ(reason.substr(row1.size() + 1), row2);
    } else {
        EXPECT_EQ(row2.size(), 62u);
        EXPECT_EQ(row2.substr(59), "...");
    }
    EXPECT_EQ(window_row(machine(), 3), INST_MSG_FAILED);
}

// A run that does not install leaves the disk as it found it.
class TakeBack : public Procedure {
  protected:
    // The procedure on target as the installer runs it, with the break
    // guard in place, started from the current drive A: with C:'s current
    // directory C:\OLD (which exists); whether the drive and that directory
    // are as before afterwards.
    int16_t run_from_a(const std::string& target, const std::vector<Input>& keys, bool& where_it_began) {
        // DOS keeps a current directory for each drive, so changing to C:\OLD and then making A:
        // current sets up two things that the procedure has to restore separately. The break
        // vector is saved and put back around the run because break_guard is what turns Ctrl-Break
        // into leaving the prompt.
        machine().script(keys);
        int16_t result = 99;
        last_run_ = machine().run([&] {
            const IntVector old = dos_getvect(0x1B);
            dos_setvect(0x1B, int_vector_of(break_guard));
            dos_chdir("C:\\OLD");
            dos_setdisk(0);
            con_window(10, 12, 72, 14);
            con_textattr(0x9F);
            result = inst_procedure(target.c_str(), failure_, aftermath_);
            char cwd[64];
            // The numbering differs between the calls: dos_getdisk gives 0 for A:, while
            // dos_getcwd takes 0 for the current drive and 3 for C:. If C:\OLD did not exist, this
            // would be false whatever the procedure did.
            where_it_began = dos_getdisk() == 0 && dos_getcwd(3, cwd) == 0 && std::string(cwd) == "OLD";
            dos_setvect(0x1B, old);
        });
        return result;
    }
};

TEST_F(TakeBack, LeavingThePromptOrAFailureLeavesTheDiskAsItWas) {
    // The key lists are named variables because Case keeps a reference to them; they have to live
    // as long as the table.
    const std::vector<Input> esc = {key(KEY_ESC)};
    const std::vector<Input> ctrl_break_keys = {ctrl_break()};
    // Disk 2 in, then a key; the failure screen takes the next.
    const std::vector<Input> damaged = {swap_disk('A'), key(KEY_ENTER), key(KEY_ENTER)};
    struct Case {
        const char* what;
        std::string target;
        std::function<void(Pc&)> before;
        const std::vector<Input>& keys;
        int16_t result;
    };
    auto user_files = [](Pc& m) {
        // The files lie in the target and in two directories that the game uses too. Those
        // directories exist before the run, so they must not be noted as made by it.
        m.write_file("C:\\KALDRIX\\MYNOTES.TXT", "mine");
        m.write_file("C:\\KALDRIX\\VEXA\\SAVES\\GAME1.SAV", "level 3");
        m.write_file("C:\\KALDRIX\\RIMU\\NOTES.TXT", "notes");
    };
    auto whole_installation = [](Pc& m) {
        // Installs everything once with results of its own, so that the run under test meets
        // existing files throughout. That leaves disk 2 in the drive, and the swap at the end
        // brings disk 1 back for the second run.
        m.script({swap_disk('A'), key(KEY_ENTER)});
        InstFailure f;
        InstAftermath a;
        int16_t r = 99;
        m.run([&] {
            con_window(10, 12, 72, 14);
            r = inst_procedure("C:\\KALDRIX", f, a);
        });
        ASSERT_EQ(r, 0) << f.text;
        m.swap_disk('A');  // disk 1 in the drive again
    };
    auto break_damage = [this] {
        // Damages the copy of the first archive read after the disk change, so the run has already
        // installed disk 1's files when it fails.
        const fs::path p = disk2() / "vexa_g.xpd";
        std::string bytes = slurp(p);
        for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] ^= 0x5A;
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    };
    const std::vector<Case> cases = {
        {"Esc at the prompt, nothing there before", "C:\\KALDRIX", nullptr, esc, INST_CANCELLED},
        {"Ctrl-Break at the prompt", "C:\\KALDRIX", nullptr, ctrl_break_keys, INST_CANCELLED},
        {"Esc, into a target below directories it made", "C:\\GAMES\\NEW\\KALDRIX",
         [](Pc& m) { m.write_file("C:\\GAMES\\OTHER\\PLAY.EXE", "other game"); }, esc, INST_CANCELLED},
        {"Esc, with the user's files in the game's directories", "C:\\KALDRIX", user_files, esc, INST_CANCELLED},
        {"Esc, over a whole installation", "C:\\KALDRIX", whole_installation, esc, INST_CANCELLED},
        {"a damaged archive on disk 2, with the user's files", "C:\\KALDRIX",
         [&](Pc& m) {
             user_files(m);
             break_damage();
         },
         damaged, -1},
        {"a target on another drive", "D:\\GAMES\\KALDRIX",
         [](Pc& m) {
             m.add_drive('D');
             m.set_free_kb('D', 20000);
         },
         esc, INST_CANCELLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pc& m = fresh();
        use_disk_copies();
        m.write_file("C:\\OLD\\KEEP.TXT", "kept");
        if (c.before) c.before(m);
        std::map<char, std::map<std::string, std::string>> before;
        for (char d : {'C', 'D'}) {
            // C: is compared in every case, as it holds C:\OLD; D: only where the target is on it,
            // since the other cases have no such drive.
            if (c.target[0] == d || d == 'C') before[d] = tree_below(m.drive_dir(d));
        }
        bool where_it_began = false;
        // Counted from here because the case with a whole installation has already heard a prompt
        // on this machine.
        const int beeps = m.beeps();
        EXPECT_EQ(run_from_a(c.target, c.keys, where_it_began), c.result) << failure();
        EXPECT_FALSE(last_run_.keys_ran_out);
        EXPECT_TRUE(where_it_began) << "the current drive or C:'s directory changed";
        EXPECT_EQ(m.beeps() - beeps, 1);  // one prompt, left at once
        const bool failed = c.result == -1;
        for (auto& [d, tree] : before) {
            auto expected = tree;
            // A failed run keeps its log and a cancelled one does not. The fixed key fits because
            // the one failing case has C:\KALDRIX as its target, and the folder itself is in the
            // tree already through the user's files.
            if (failed && d == c.target[0]) expected["KALDRIX/INSTALL.LOG"] = m.read_file(c.target + "\\INSTALL.LOG");
            EXPECT_EQ(tree_below(m.drive_dir(d)), expected) << d << ":";
        }
        EXPECT_STREQ(aftermath_.removed.text, REMOVED);
        EXPECT_STREQ(aftermath_.log.text, failed ? ("The tools' log is " + c.target + "\\INSTALL.LOG.").c_str() : "");
    }
}

TEST_F(TakeBack, CtrlBreakAtThePromptSoundsTheSweepAndLeaves) {
    machine().write_file("C:\\OLD\\KEEP.TXT", "kept");
    bool where_it_began = false;
    EXPECT_EQ(run_from_a("C:\\KALDRIX", {ctrl_break()}, where_it_began), INST_CANCELLED);
    EXPECT_TRUE(where_it_began);
    ASSERT_FALSE(machine().tones().empty());
    // break_guard sweeps upwards from 50 Hz and then switches the speaker off, which is recorded
    // as a last tone of 0.
    EXPECT_EQ(machine().tones().front().hz, 50);
    EXPECT_EQ(machine().tones().back().hz, 0);
    EXPECT_FALSE(machine().exists("C:\\KALDRIX"));
}

// A file in a directory the run made that the run did not make keeps the
// directory, and the line says so.
int16_t extractor_that_leaves_a_stray_file() {
    // The file is created but not noted in the record, because the archive's central directory
    // does not list it. Returning 0 lets the installation go on to the disk prompt, where the test
    // leaves it.
    const int16_t h = file_open("C:\\KALDRIX\\VEXA\\STRAY.TMP", FILE_WRITE_CREATE, FILE_MODE_RW);
    file_close(h);
    return 0;
}

// The extractor leaves its record of its temporaries, read-only, where a
// delete of it failed; the taking back removes it too.
pc::ProgramEntry g_real_xpand = nullptr;
int16_t extractor_that_leaves_its_record() {
    // Mode 0x100 makes the file read-only. This runs for each archive of disk 1, and a later
    // create may be refused by the read-only file already there, hence the test before closing.
    // The real extractor runs either way.
    const int16_t h = file_open("C:\\KALDRIX\\VEXA\\XPDTEMPS.TMP", FILE_WRITE_CREATE, 0x100);
    if (h != -1) file_close(h);
    return g_real_xpand();
}

TEST_F(TakeBack, TheExtractorsRecordLeftBehindGoesToo) {
    machine().write_file("C:\\OLD\\KEEP.TXT", "kept");
    const auto before = tree_below(machine().drive_dir('C'));
    g_real_xpand = pc::program_table_find("xpand");
    pc::program_table_add("xpand", extractor_that_leaves_its_record);
    bool where_it_began = false;
    const int16_t result = run_from_a("C:\\KALDRIX", {key(KEY_ESC)}, where_it_began);
    pc::program_table_add("xpand", g_real_xpand);
    EXPECT_EQ(result, INST_CANCELLED);
    EXPECT_STREQ(aftermath_.removed.text, REMOVED);
    // The file can go because its path is noted before the extractor runs; being read-only must
    // not stop the removal.
    EXPECT_EQ(tree_below(machine().drive_dir('C')), before);
}

TEST_F(TakeBack, WhatCannotBeRemovedIsNamed) {
    machine().write_file("C:\\OLD\\KEEP.TXT", "kept");
    const pc::ProgramEntry real_xpand = pc::program_table_find("xpand");
    pc::program_table_add("xpand", extractor_that_leaves_a_stray_file);
    bool where_it_began = false;
    const int16_t result = run_from_a("C:\\KALDRIX", {key(KEY_ESC)}, where_it_began);
    pc::program_table_add("xpand", real_xpand);
    EXPECT_EQ(result, INST_CANCELLED);
    // Two paths stay: VEXA, which is not empty because of the stray file, and the target, which
    // still holds VEXA. Noted paths are removed before the target's own directories, so VEXA is
    // the first one found and the target is the "1 more".
    EXPECT_STREQ(aftermath_.removed.text,
                 "Could not remove C:\\KALDRIX\\vexa and 1 more of what the installation had made.");
    // What the run did make is gone, including the other directories and, as the run was
    // cancelled, the log.
    EXPECT_EQ(tree_below(machine().drive_dir('C')), (std::map<std::string, std::string>{{"KALDRIX", "folder"},
                                                                                        {"KALDRIX/VEXA", "folder"},
                                                                                        {"KALDRIX/VEXA/STRAY.TMP", ""},
                                                                                        {"OLD", "folder"},
                                                                                        {"OLD/KEEP.TXT", "kept"}}));
}

// The copy alone.
class CopyFile : public InstallMachine {
  protected:
    int16_t copy(const char* from, const char* to) {
        int16_t result = 99;
        machine().run([&] { result = inst_copy_file(from, to); });
        return result;
    }
};

TEST_F(CopyFile, CopiesBytesExactlyAcrossBufferBoundaries) {
    std::string bytes;
    // 100000 bytes are more than a 16-bit count can hold. The largest product, 99999 * 7919 =
    // 791,892,081, still fits a 32-bit int.
    for (int i = 0; i < 100000; ++i) bytes.push_back(static_cast<char>((i * 7919) >> 3));
    machine().write_file("C:\\SRC.BIN", bytes);
    EXPECT_EQ(copy("C:\\SRC.BIN", "C:\\DST.BIN"), 0);
    EXPECT_EQ(machine().read_file("C:\\DST.BIN"), bytes);
    // An empty source gives no data to write, yet the destination must be made and the copy must
    // count as a success.
    machine().write_file("C:\\EMPTY.BIN", "");
    EXPECT_EQ(copy("C:\\EMPTY.BIN", "C:\\EMPTY2.BIN"), 0);
    EXPECT_TRUE(machine().exists("C:\\EMPTY2.BIN"));
}

TEST_F(CopyFile, FailuresLeaveNoPartialDestination) {
    std::string bytes(70000, 'k');
    // The number passed to fail_io picks the call that fails: the source is opened first, so open
    // 2 is the destination. The 70000 bytes need more than one read and write, so the second of
    // each fails with part of the file already copied, and a disk with room for 40000 bytes fills
    // midway.
    struct Case {
        const char* what;
        std::function<void(Pc&)> fault;
        int16_t result;
    } cases[] = {
        {"source missing", [](Pc& m) { m.write_file("C:\\OTHER", "x"); }, INST_COPY_NO_SOURCE},
        {"read error", [](Pc& m) { m.fail_io(IoOp::read, 2); }, INST_COPY_READ_ERROR},
        {"destination cannot be made", [](Pc& m) { m.fail_io(IoOp::open, 2); }, INST_COPY_NO_DEST},
        {"disk full", [](Pc& m) { m.fill_disk_after('C', 40000); }, INST_COPY_DISK_FULL},
        {"write error", [](Pc& m) { m.fail_io(IoOp::write, 2); }, INST_COPY_WRITE_ERROR},
        {"close fails", [](Pc& m) { m.fail_io(IoOp::close, 1); }, INST_COPY_WRITE_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pc& m = fresh();
        if (std::string(c.what) != "source missing") m.write_file("C:\\SRC.BIN", bytes);
        // The fault is set after the source is written, so that writing the source does not use up
        // the room or the calls counted for the copy.
        c.fault(m);
        int16_t result = 99;
        m.run([&] { result = inst_copy_file("C:\\SRC.BIN", "C:\\DST.BIN"); });
        EXPECT_EQ(result, c.result);
        // Whatever the failure, no cut-off file may remain that could be taken for a complete
        // copy.
        EXPECT_FALSE(m.exists("C:\\DST.BIN"));
    }
}

}  // namespace
