// The install procedure on the demo disk set, in the headless machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "install/inst_procedure.h"
#include "install_fixture.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace fs = std::filesystem;
using namespace pc::test;
using install_test::InstallMachine;
using install_test::trimmed_row;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Member names of a ZIP archive, upper case, as the standard unzip lists them.
std::vector<std::string> archive_members(const fs::path& archive) {
    std::vector<std::string> names;
    std::string cmd = "unzip -Z1 '" + archive.string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return names;
    char line[1024];
    while (fgets(line, sizeof line, p) != nullptr) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        if (name.empty() || name.back() == '/') continue;
        for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        names.push_back(name);
    }
    pclose(p);
    return names;
}

class Procedure : public InstallMachine {
  protected:
    // Runs inst_procedure as the installer does: inside the dialog's inner
    // area, attribute 0x9F, cursor hidden.
    int16_t install(const std::string& target, const std::vector<Input>& keys) {
        machine().script(keys);
        int16_t result = 99;
        last_run = machine().run([&] {
            con_window(10, 12, 72, 14);
            con_textattr(0x9F);
            con_cursor(CON_CURSOR_HIDDEN);
            result = inst_procedure(target.c_str());
        });
        return result;
    }

    // Every file of the four plus four archives in its destination below
    // target (a host folder), every program file copied byte for byte.
    void expect_complete(const fs::path& target) {
        struct Row {
            int disk;
            const char* archive;
            const char* dest;
        };
        const Row rows[] = {{1, "vexa.xpd", "VEXA/"},         {1, "tolm.xpd", "TOLM/"},        {1, "quarn.xpd", ""},
                            {1, "rimu_a.xpd", "RIMU/OSSA/"},  {2, "vexa_g.xpd", "VEXA/"},      {2, "sorni.xpd", ""},
                            {2, "rimu_bk.xpd", "RIMU/OSSA/"}, {2, "rimu_tul.xpd", "RIMU/TUL/"}};
        std::vector<std::string> installed = tree(target);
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
        for (auto [src, dst] : copies) {
            ASSERT_TRUE(has(dst)) << dst;
            EXPECT_TRUE(slurp(disk1() / src) == slurp(target / dst)) << dst << " differs from disk 1's " << src;
        }
        EXPECT_FALSE(has("XPAND.COM"));
    }

    RunResult last_run;
};

TEST_F(Procedure, DefaultTargetInstallsTheWholeGame) {
    int16_t result = install("C:\\KALDRIX", {swap_disk('A'), key(KEY_ENTER)});
    ASSERT_EQ(result, 0);
    EXPECT_FALSE(last_run.keys_ran_out);
    fs::path target = machine().host_path("C:\\KALDRIX");
    for (const char* dir : {"VEXA", "TOLM", "RIMU", "RIMU/OSSA", "RIMU/TUL"}) {
        EXPECT_TRUE(fs::is_directory(target / dir)) << dir;
    }
    expect_complete(target);
    EXPECT_EQ(machine().beeps(), 1);  // one disk-2 prompt
    // The directory tool left the target current.
    EXPECT_EQ(trimmed_row(machine(), 13), std::string(9, ' ') + (INST_MSG_INSTALLING + 1));
}

TEST_F(Procedure, TargetStaysCurrentAfterwards) {
    std::string cwd;
    machine().script({swap_disk('A'), key(KEY_ENTER)});
    machine().run([&] {
        con_window(10, 12, 72, 14);
        ASSERT_EQ(inst_procedure("C:\\KALDRIX"), 0);
        char buf[64];
        dos_getcwd(0, buf);
        cwd = buf;
        EXPECT_EQ(dos_getdisk(), 2);
    });
    EXPECT_EQ(cwd, "KALDRIX");
}

TEST_F(Procedure, FreeSpaceThresholdIsInclusive) {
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
            result = inst_procedure("C:\\KALDRIX");
        });
        EXPECT_EQ(result, c.installs ? 0 : -1);
        EXPECT_TRUE(fs::is_directory(fresh_pc.host_path("C:\\KALDRIX\\RIMU\\TUL")));  // made before the test
        EXPECT_EQ(fs::exists(fresh_pc.host_path("C:\\KALDRIX\\KALDRIX.EXE")), c.installs);
        if (!c.installs) {
            // The message on the window's middle row, blinking, cursor hidden.
            EXPECT_EQ(trimmed_row(fresh_pc, 13), std::string(9, ' ') + (INST_MSG_NO_ROOM + 1));
            EXPECT_EQ(fresh_pc.attr(24, 13), 0x9F);
            EXPECT_FALSE(fresh_pc.cursor_visible());
        }
    }
}

TEST_F(Procedure, FreeSpaceIsMeasuredOnTheTargetDrive) {
    machine().add_drive('D');
    machine().set_free_kb('C', 100);
    machine().set_free_kb('D', 9000);
    ASSERT_EQ(install("D:\\GAMES\\KALDRIX", {swap_disk('A'), key(KEY_ENTER)}), 0);
    expect_complete(machine().host_path("D:\\GAMES\\KALDRIX"));
    EXPECT_FALSE(fs::exists(machine().host_path("C:\\KALDRIX")));
}

TEST_F(Procedure, DiskOneLeftInTheDriveBringsThePromptBack) {
    // The first key finds disk 1 still in the drive; the prompt and its bell
    // come back until disk 2 is in.
    ASSERT_EQ(install("C:\\KALDRIX", {key(KEY_ENTER), key(KEY_ESC), swap_disk('A'), key(key_of('x'))}), 0);
    EXPECT_EQ(machine().beeps(), 3);
    expect_complete(machine().host_path("C:\\KALDRIX"));
}

TEST_F(Procedure, DiskPromptText) {
    // Stop at the prompt: the keys run out while it waits.
    install("C:\\KALDRIX", {});
    EXPECT_TRUE(last_run.keys_ran_out);
    std::string line1 = std::string(9, ' ') + (INST_MSG_DISK2_LINE1 + 3);
    line1.erase(line1.find_last_not_of(' ') + 1);
    EXPECT_EQ(trimmed_row(machine(), 13), line1);
    EXPECT_EQ(trimmed_row(machine(), 14), std::string(9, ' ') + (INST_MSG_DISK2_LINE2 + 2));
    EXPECT_EQ(machine().attr(30, 13), 0x1F);
}

TEST_F(Procedure, LongestTargetPath) {
    // Every path the installer builds on a 55-character target fits its
    // buffer: the tree is made and the program files land in it. DOS keeps
    // directory paths to 63 characters, so the archive that carries a
    // sub-directory below RIMU\TUL cannot unpack there; the installation
    // then ends with its failure message instead of claiming success.
    const std::string target = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFF";
    ASSERT_EQ(target.size(), 55u);
    EXPECT_EQ(install(target, {swap_disk('A'), key(KEY_ENTER), key(KEY_ENTER)}), -1);
    fs::path host = machine().host_path(target);
    for (const char* dir : {"VEXA", "TOLM", "RIMU/OSSA", "RIMU/TUL"}) EXPECT_TRUE(fs::is_directory(host / dir)) << dir;
    for (const char* file : {"KALDRIX.EXE", "MOLV.EXE", "RIMU/RIMU.EXE", "SORNI.EXE", "TUNESYS.EXE"}) {
        EXPECT_TRUE(fs::exists(host / file)) << file;
    }
    EXPECT_EQ(trimmed_row(machine(), 13), std::string(9, ' ') + (INST_MSG_FAILED + 1));
    EXPECT_NE(machine().out().find("cannot create rimu\\tul\\TOOLS"), std::string::npos) << machine().out();
}

// Failures that end the installation with its message instead of success.
class FailedInstall : public Procedure {};

TEST_F(FailedInstall, EveryFailureEndsWithTheMessageAndMinusOne) {
    struct Case {
        const char* what;
        // Damages the machine or its disk copies (host folders of disk 1 and 2).
        std::function<void(Pc&, const fs::path&, const fs::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"missing archive on disk 2",
         [](Pc&, const fs::path&, const fs::path& d2) { fs::remove(d2 / "rimu_tul.xpd"); }},
        {"corrupt archive on disk 1",
         [](Pc&, const fs::path& d1, const fs::path&) {
             fs::path p = d1 / "tolm.xpd";
             std::string bytes = slurp(p);
             for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i) bytes[i] ^= 0x5A;
             std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
         }},
        {"truncated archive on disk 2",
         [](Pc&, const fs::path&, const fs::path& d2) {
             fs::path p = d2 / "sorni.xpd";
             fs::resize_file(p, fs::file_size(p) / 2);
         }},
        {"disk fills during a copy", [](Pc& m, const fs::path&, const fs::path&) { m.fill_disk_after('C', 150000); }},
        {"destination cannot be made",
         [](Pc& m, const fs::path&, const fs::path&) {
             fs::create_directories(m.drive_dir('C') / "KALDRIX" / "MOLV.EXE");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pc& m = fresh();
        fs::path floppies = m.root() / "floppies";
        for (const char* name : {"disk1", "disk2"}) {
            fs::create_directories(floppies / name);
            fs::copy(install_test::disk_set() / name, floppies / name, fs::copy_options::recursive);
        }
        m.map_drive('A', {floppies / "disk1", floppies / "disk2"});
        m.set_free_kb('C', 20000);
        c.damage(m, floppies / "disk1", floppies / "disk2");
        m.script({swap_disk('A'), key(KEY_ENTER), key(KEY_ENTER)});
        int16_t result = 99;
        m.run([&] {
            con_window(10, 12, 72, 14);
            con_textattr(0x9F);
            result = inst_procedure("C:\\KALDRIX");
        });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(trimmed_row(m, 13), std::string(9, ' ') + (INST_MSG_FAILED + 1));
        EXPECT_EQ(m.attr(24, 13), 0x9F);
    }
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
    for (int i = 0; i < 100000; ++i) bytes.push_back(static_cast<char>((i * 7919) >> 3));
    machine().write_file("C:\\SRC.BIN", bytes);
    EXPECT_EQ(copy("C:\\SRC.BIN", "C:\\DST.BIN"), 0);
    EXPECT_EQ(machine().read_file("C:\\DST.BIN"), bytes);
    machine().write_file("C:\\EMPTY.BIN", "");
    EXPECT_EQ(copy("C:\\EMPTY.BIN", "C:\\EMPTY2.BIN"), 0);
    EXPECT_TRUE(machine().exists("C:\\EMPTY2.BIN"));
}

TEST_F(CopyFile, FailuresLeaveNoPartialDestination) {
    std::string bytes(70000, 'k');
    struct Case {
        const char* what;
        std::function<void(Pc&)> fault;
    } cases[] = {
        {"source missing", [](Pc& m) { m.write_file("C:\\OTHER", "x"); }},
        {"read error", [](Pc& m) { m.fail_io(IoOp::read, 2); }},
        {"disk full", [](Pc& m) { m.fill_disk_after('C', 40000); }},
        {"close fails", [](Pc& m) { m.fail_io(IoOp::close, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pc& m = fresh();
        if (std::string(c.what) != "source missing") m.write_file("C:\\SRC.BIN", bytes);
        c.fault(m);
        int16_t result = 99;
        m.run([&] { result = inst_copy_file("C:\\SRC.BIN", "C:\\DST.BIN"); });
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(m.exists("C:\\DST.BIN"));
    }
}

}  // namespace
