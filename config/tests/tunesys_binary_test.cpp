// The host executable bin/tunesys, run as a user runs it: C: mapped to a
// folder through PC_C, the key from a key script, standard output a pipe.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/host/testing/host_files.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;  // the process's exit status
    std::string out;  // its standard output
};

class TunesysBinary : public ::testing::Test {
  protected:
    void write_config(const std::string& bytes) const { pc::test::put_file(drive_ / "CONFIG.SYS", bytes); }
    std::string read_config() const { return pc::test::slurp(drive_ / "CONFIG.SYS"); }

    Outcome run(const std::string& key_script) const {
        std::string command =
            "env PC_C='" + drive_.string() + "' PC_KEYS_TEXT='" + key_script + "' '" TUNESYS_BINARY "' </dev/null";
        Outcome result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return result;
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) result.out.append(buf, n);
        int wait_status = ::pclose(pipe);
        if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
        return result;
    }

    pc::test::TempDir dir_{"tunesys-c"};
    const fs::path drive_ = dir_.path();
};

TEST_F(TunesysBinary, RewritesTellsAndRestartsAfterTheKey) {
    write_config("DEVICE=C:\\DOS\\HIMEM.SYS\r\nbuffers=20\r\nFILES=10\r\n");

    Outcome result = run("key Enter");

    EXPECT_EQ(result.status, 254);
    EXPECT_EQ(result.out, "Update your CONFIG.SYS\r\nPreset any key to REBOOT.\r\n");
    EXPECT_EQ(read_config(), "DEVICE=C:\\DOS\\HIMEM.SYS\r\nBUFFERS=20\r\nFILES = 20");
    EXPECT_FALSE(fs::exists(drive_ / "CONFIG.NEW"));
}

TEST_F(TunesysBinary, WithoutAKeyTheRestartWaits) {
    write_config("FILES=10\r\n");

    Outcome result = run("# no keys");

    EXPECT_EQ(result.status, 124);  // the runner: the key script ran out
    EXPECT_EQ(result.out, "Update your CONFIG.SYS\r\nPreset any key to REBOOT.\r\n");
    EXPECT_EQ(read_config(), "FILES = 20");
}

TEST_F(TunesysBinary, ConfigurationInOrderEndsSilently) {
    const std::string before = "BUFFERS=20\r\nFILES=30\r\n";
    write_config(before);

    // A key is there to take, but the program must not wait for one.
    Outcome result = run("key Enter");

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read_config(), before);
}

}  // namespace
