// The host executables: pcrun runs program files of a machine built from
// the environment, with the exit statuses of the runner.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/host/testing/host_files.h"

namespace {

namespace fs = std::filesystem;

// Starts the pcrun executable as a separate process and checks its exit status, standard output
// and standard error. The fixture lays out a temporary folder as drive C, machine() names it in an
// environment map, and a test may add settings before it calls pcrun(). That function forks,
// connects the pipes, reads both to their end and collects the status in an Outcome. Status 125
// means that no program was started and 124 that one waited for a key that could not come;
// otherwise a started program's own status comes through.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Everything a pipe gives until its writers close it.
std::string read_pipe(int fd) {
    std::string bytes;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    // End of file and a read error both stop the loop, so an error returns the bytes read so far.
    return bytes;
}

// Runs pcrun with exactly the given environment, no terminal, output in pipes.
Outcome pcrun(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    int out[2], err[2];
    // An Outcome returned here keeps status -1, which no exit status can equal.
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    std::vector<std::string> argv_s{PCRUN_PATH};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<std::string> env_s;
    for (const auto& [k, v] : env) env_s.push_back(k + "=" + v);
    // The pointers are taken only after both string vectors are complete; adding a string later
    // could move the others and leave pointers dangling.
    std::vector<char*> argv, envp;
    for (auto& a : argv_s) argv.push_back(a.data());
    for (auto& e : env_s) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    // The child replaces itself with pcrun; it gets to _exit(127) only if execve fails, so 127
    // means that pcrun did not start.
    if (pid == 0) {
        ::setsid();  // no controlling terminal: the headless frontend
        const int null_in = ::open("/dev/null", O_RDONLY);
        ::dup2(null_in, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent's write ends had to be closed first, or the reads below would never see the end
    // of the pipes.
    Outcome o;
    o.err = read_pipe(err[0]);
    o.out = read_pipe(out[0]);
    ::close(out[0]);
    ::close(err[0]);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    // A process killed by a signal has no exit status and is reported as -1.
    o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return o;
}

class Pcrun : public ::testing::Test {
  protected:
    Pcrun() {
        fs::create_directories(root_ / "C" / "GAMES");
        pc::test::put_file(root_ / "C" / "PCTEST.COM", "PCHOST pctest\r\n");
        pc::test::put_file(root_ / "C" / "README.TXT", "not a program\r\n");
    }
    // Each call returns a new map, so a test can add settings without affecting others.
    std::map<std::string, std::string> machine() const { return {{"PC_C", (root_ / "C").string()}}; }
    pc::test::TempDir dir_{"pc-runner"};
    // Must stay below dir_: members are initialised in the order of declaration, and this one
    // reads the path of dir_.
    const fs::path root_ = dir_.path();
};

TEST_F(Pcrun, RunsAProgramFileWithItsArgumentsAndExitStatus) {
    const Outcome o = pcrun({"C:\\PCTEST.COM", "say:hello", "exit:42"}, machine());
    EXPECT_EQ(o.status, 42) << o.err;
    EXPECT_EQ(o.out, "hello\r\n");
    EXPECT_EQ(o.err, "");
}

TEST_F(Pcrun, APathWithoutExtensionFindsTheComFile) { EXPECT_EQ(pcrun({"c:\\pctest", "exit:3"}, machine()).status, 3); }

TEST_F(Pcrun, StartsInTheDirectoryOfPcCwd) {
    auto env = machine();
    env["PC_CWD"] = "C:\\GAMES";
    // HERE.COM exists only in GAMES, so the bare name is found only if the run starts there.
    pc::test::put_file(root_ / "C" / "GAMES" / "HERE.COM", "PCHOST pctest\r\n");
    EXPECT_EQ(pcrun({"HERE.COM", "exit:8"}, env).status, 8);
}

TEST_F(Pcrun, NoProgramFileGives125AndOneLine) {
    // Four different reasons: a file without the marker line, a missing file, a directory, and a
    // drive the environment does not define.
    for (const char* path : {"C:\\README.TXT", "C:\\NONE.EXE", "C:\\GAMES", "D:\\PCTEST.COM"}) {
        const Outcome o = pcrun({path}, machine());
        EXPECT_EQ(o.status, 125) << path;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_NE(o.err.find(path), std::string::npos) << o.err;
    }
}

TEST_F(Pcrun, BadSettingsGive125NamingTheSettingAndRunNothing) {
    const std::pair<const char*, const char*> bad[] = {
        {"PC_MEMORY", "lots"},       {"PC_XMS", "maybe"}, {"PC_DISPLAY", "vga"},
        {"PC_D", "/no/such/folder"}, {"PC_FREE_C", "x"},  {"PC_CWD", "C:\\NOWHERE"},
    };
    for (const auto& [name, value] : bad) {
        auto env = machine();
        env[name] = value;
        // The program itself is valid, so only the setting can cause the refusal, and "ran" in the
        // output would show that it started anyway.
        const Outcome o = pcrun({"C:\\PCTEST.COM", "say:ran"}, env);
        EXPECT_EQ(o.status, 125) << name;
        EXPECT_NE(o.err.find(name), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(o.out, "") << name;
    }
}

TEST_F(Pcrun, WaitingForAKeyWithNoneToComeEndsWith124) {
    // Standard input is /dev/null and there is no terminal, so no key can arrive and say:after is
    // never carried out.
    const Outcome o = pcrun({"C:\\PCTEST.COM", "say:before", "key", "say:after"}, machine());
    EXPECT_EQ(o.status, 124);
    EXPECT_EQ(o.out, "before\r\n");
    EXPECT_NE(o.err.find("key"), std::string::npos) << o.err;
}

TEST_F(Pcrun, AnswersUsageRequestsWithoutRunningAProgram) {
    for (const char* ask : {"/?", "--help"}) {
        const Outcome o = pcrun({ask}, machine());
        EXPECT_EQ(o.status, 0) << ask;
        // Searching backwards from position 0 can match only at the start, so this checks how the
        // output begins.
        EXPECT_EQ(o.out.rfind("usage: pcrun DOS-PATH", 0), 0u) << ask << ": " << o.out;
        EXPECT_EQ(o.err, "") << ask;
    }
}

TEST_F(Pcrun, ACommandTailLongerThan126CharactersIsRefused) {
    // The blank before the argument counts too, which makes this tail 127 characters long.
    EXPECT_EQ(pcrun({"C:\\PCTEST.COM", std::string(126, 'x')}, machine()).status, 125);
}

}  // namespace
