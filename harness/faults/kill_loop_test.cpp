// Random SIGKILLs on the real host executables: bin/tunesys rewriting
// CONFIG.SYS, and a whole installation run by bin/pcrun. Each run is killed
// after a random delay; then bin/tunesys runs to its end on what is left,
// as the user would after starting the machine again, and CONFIG.SYS must
// hold the user's lines. The extractor, run by bin/pcrun, is killed the
// same way, and a whole run after it must leave nothing of its own. The
// runs are bounded in number and in time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/host/testing/host_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Ended by a Ctrl-Z with bytes after it, as old editors leave a file: the
// rewrite writes them after the setting's place and the setting last.
constexpr const char* OLD_CONFIG = "device=himem.sys\r\nfiles=10\r\nbuffers=30\r\n\x1arem old\r\n";
constexpr const char* NEW_CONFIG = "DEVICE=HIMEM.SYS\r\nBUFFERS=30\r\nFILES = 20\r\n\x1arem old\r\n";

// A process started with a fresh environment in a session of its own;
// stdin and stderr on /dev/null so that no frontend takes the terminal, stdout too or, given
// out, the write end of a pipe whose read end *out gets.
pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int* out = nullptr) {
    int pipe_fds[2] = {-1, -1};
    if (out && ::pipe(pipe_fds) != 0) return -1;
    std::vector<char*> args, vars;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) vars.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    vars.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal: the headless frontend
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        if (out) {
            ::dup2(pipe_fds[1], 1);
            ::close(pipe_fds[0]);
            ::close(pipe_fds[1]);
        }
        ::execve(args[0], args.data(), vars.data());
        ::_exit(127);
    }
    if (out) {
        ::close(pipe_fds[1]);
        *out = pipe_fds[0];
    }
    return pid;
}

// Waits for pid; true when SIGKILL ended it.
bool killed(pid_t pid, int* exit_status = nullptr) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (exit_status) *exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class KillLoop : public testing::Test {
  protected:
    // C: anew, holding only the user's CONFIG.SYS.
    void fresh_drive() {
        fs::remove_all(root_);
        fs::create_directories(root_);
        pc::test::put_file(root_ / "CONFIG.SYS", OLD_CONFIG);
    }
    std::vector<std::string> env(const std::string& keys) const {
        const fs::path disks = KALDRIX_DISK_SET;
        return {"PC_C=" + root_.string(), "PC_A=" + (disks / "disk1").string() + ":" + (disks / "disk2").string(),
                "PC_FREE_C=20000", "PC_KEYS_TEXT=" + keys};
    }
    // bin/tunesys to its end after the kill: what CONFIG.SYS holds then.
    std::string tunesys_after_the_kill() {
        int status = 0;
        killed(start({std::string(KALDRIX_BIN_DIR) + "/tunesys"}, env("key Enter")), &status);
        EXPECT_TRUE(status == 0 || status == 254) << "tunesys ended with status " << status;
        return pc::test::slurp(root_ / "CONFIG.SYS");
    }

    // Reads the child's standard output until `mark` has come (or the
    // output ends); true when it came.
    static bool wait_for(int out, const std::string& mark) {
        std::string seen;
        char buf[512];
        for (;;) {
            const ssize_t n = ::read(out, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            seen.append(buf, static_cast<size_t>(n));
            if (seen.find(mark) != std::string::npos) return true;
        }
    }

    struct Figures {
        int runs = 0, kills = 0, config_missing = 0;
    };
    // Runs argv with `keys` again and again, each run killed after a random
    // delay, and checks what tunesys leaves. Half the delays are drawn over
    // the length of a whole run; with a `mark`, the other half over the time
    // from the mark on the program's output to its end.
    Figures loop(const std::vector<std::string>& argv, const std::string& keys, const std::string& mark, int max_runs,
                 double seconds) {
        // The length of a whole run and of its part after the mark, the
        // best of three.
        double whole = 1e9, after_mark = 1e9;
        for (int i = 0; i < 3; ++i) {
            fresh_drive();
            const Clock::time_point t0 = Clock::now();
            int out = -1, status = 0;
            const pid_t pid = start(argv, env(keys), &out);
            const bool marked = !mark.empty() && wait_for(out, mark);
            const Clock::time_point t1 = Clock::now();
            killed(pid, &status);
            ::close(out);
            const Clock::time_point t2 = Clock::now();
            whole = std::min(whole, std::chrono::duration<double>(t2 - t0).count());
            if (marked) after_mark = std::min(after_mark, std::chrono::duration<double>(t2 - t1).count());
            EXPECT_EQ(status, 254) << "a run without a kill did not end in the restart";
            EXPECT_EQ(mark.empty(), !marked) << "no \"" << mark << "\" on the output";
            EXPECT_EQ(pc::test::slurp(root_ / "CONFIG.SYS"), NEW_CONFIG);
        }
        Figures f;
        std::mt19937 random(20261222);
        const auto end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (f.runs < max_runs && Clock::now() < end && !HasFailure()) {
            fresh_drive();
            int out = -1;
            const pid_t pid = start(argv, env(keys), &out);
            const bool from_mark = !mark.empty() && std::bernoulli_distribution(0.5)(random);
            if (from_mark) wait_for(out, mark);
            const double wait = std::uniform_real_distribution<>(0, from_mark ? after_mark : whole)(random);
            ::usleep(static_cast<useconds_t>(wait * 1e6));
            ::kill(pid, SIGKILL);
            ++f.runs;
            if (killed(pid)) ++f.kills;
            ::close(out);
            const bool missing = !fs::exists(root_ / "CONFIG.SYS");
            if (missing) ++f.config_missing;
            const std::string left_new = pc::test::slurp(root_ / "CONFIG.NEW");
            const std::string after = tunesys_after_the_kill();
            EXPECT_TRUE(after == NEW_CONFIG)
                << "run " << f.runs << ", killed " << wait * 1000 << " ms after " << (from_mark ? mark : "the start")
                << ": CONFIG.SYS was " << (missing ? "missing" : "there") << ", CONFIG.NEW \"" << left_new.substr(0, 40)
                << "\"; after tunesys CONFIG.SYS is \"" << after.substr(0, 60) << "\"";
        }
        return f;
    }

    pc::test::TempDir dir_{"kill-loop"};
    const fs::path root_ = dir_.path() / "C";
};

TEST_F(KillLoop, TunesysKilledAnywhereKeepsTheUsersLines) {
    const Figures f = loop({std::string(KALDRIX_BIN_DIR) + "/tunesys"}, "key Enter", "", 1500, 15.0);
    EXPECT_GE(f.runs, 100);
    RecordProperty("runs", f.runs);
    RecordProperty("kills", f.kills);
    RecordProperty("config_missing_after_kill", f.config_missing);
    std::printf("tunesys: %d runs, %d killed, %d left CONFIG.SYS missing\n", f.runs, f.kills, f.config_missing);
}

TEST_F(KillLoop, InstallationKilledAnywhereKeepsTheUsersLines) {
    // The rewrite comes at the very end of an installation, after the
    // completion lines: half the kills fall after them.
    const Figures f = loop({std::string(KALDRIX_BIN_DIR) + "/pcrun", "A:\\INSTALL.EXE"},
                           "key Enter\nswap A\nkey Enter\nkey Enter", "Please enter KALDRIX to play.", 300, 15.0);
    EXPECT_GE(f.runs, 50);
    RecordProperty("runs", f.runs);
    RecordProperty("kills", f.kills);
    RecordProperty("config_missing_after_kill", f.config_missing);
    std::printf("installation: %d runs, %d killed, %d left CONFIG.SYS missing\n", f.runs, f.kills, f.config_missing);
}

// The extractor killed while it unpacks disk 1's largest archive: the next
// run leaves the archive's files and nothing of its own, and a file of the
// user's that has a temporary's name stays.
TEST_F(KillLoop, ExtractorKilledAnywhereLeavesNothingOfItsOwnAfterTheNextRun) {
    const std::vector<std::string> argv = {std::string(KALDRIX_BIN_DIR) + "/pcrun", "A:\\XPAND.COM", "-r", "A:\\vexa",
                                           "C:\\GAME"};
    auto fresh = [&] {
        fs::remove_all(root_);
        fs::create_directories(root_ / "GAME");
        pc::test::put_file(root_ / "GAME" / "XPD00000.TMP", "the user's");
    };
    fresh();
    const Clock::time_point t0 = Clock::now();
    int status = 0;
    killed(start(argv, env("")), &status);
    const double whole = std::chrono::duration<double>(Clock::now() - t0).count();
    ASSERT_EQ(status, 0) << "the extractor without a kill";
    const std::map<std::string, std::string> unpacked = pc::test::tree_below(root_);
    ASSERT_GT(unpacked.size(), 3u);  // GAME and the user's file, then the archive's

    std::mt19937 random(20261223);
    int runs = 0, kills = 0, left = 0;
    const auto end = Clock::now() + std::chrono::seconds(15);
    while (runs < 600 && Clock::now() < end && !HasFailure()) {
        fresh();
        const pid_t pid = start(argv, env(""));
        ::usleep(static_cast<useconds_t>(std::uniform_real_distribution<>(0, whole)(random) * 1e6));
        ::kill(pid, SIGKILL);
        ++runs;
        if (killed(pid)) ++kills;
        const std::map<std::string, std::string> after_kill = pc::test::tree_below(root_);
        left += std::any_of(after_kill.begin(), after_kill.end(), [](const auto& entry) {
            return entry.first.find("/XPD") != std::string::npos && entry.first != "GAME/XPD00000.TMP";
        });
        killed(start(argv, env("")), &status);
        EXPECT_EQ(status, 0) << "run " << runs << ": the run after the kill";
        EXPECT_EQ(pc::test::tree_below(root_), unpacked) << "run " << runs;
        EXPECT_EQ(pc::test::slurp(root_ / "GAME" / "XPD00000.TMP"), "the user's");
    }
    EXPECT_GE(runs, 50);
    EXPECT_GT(left, 0) << "no kill left a file of the extractor's: the loop proves nothing";
    RecordProperty("runs", runs);
    RecordProperty("kills", kills);
    RecordProperty("left_files_of_its_own", left);
    std::printf("extractor: %d runs, %d killed, %d left files of its own\n", runs, kills, left);
}

}  // namespace
