// The terminal frontend end to end: host programs run in a tmux pane, keys
// typed with send-keys, the screen read with capture-pane.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/host/testing/host_files.h"
#include "tmux_session.h"

namespace pc::term::testing {
namespace {

namespace fs = std::filesystem;

class TerminalEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/setup-deps.sh installs it)";
        fs::create_directories(dir_ / "C");
        fs::create_directories(dir_ / "disk1");
        pc::test::put_file(dir_ / "disk2" / "DISK2.TAG", "2");
    }

    // A sh command line that runs program with the machine's settings, then
    // reports its exit status and the terminal modes it left, and stays.
    std::string machine_env() const {
        return "PC_C=" + shell_quote((dir_ / "C").string()) +
               " PC_A=" + shell_quote((dir_ / "disk1").string() + ":" + (dir_ / "disk2").string()) +
               " KEYPROBE_PID_FILE=" + shell_quote((dir_ / "pid").string());
    }

    std::string run_line(const std::string& program, const std::string& extra_env = "") const {
        const std::string env = machine_env() + " " + extra_env;
        return env + " " + shell_quote(program) +
               "; echo \"exit=$?\"; echo \"modes: $(stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon "
               "-e echo -e -echo | tr '\\n' ' ')\"; sleep 600";
    }

    // The same, with the terminal's full modes (stty -a) saved before the
    // program starts and after it ended, in files "before" and "after".
    std::string run_line_keeping_modes(const std::string& program) const {
        const std::string before = shell_quote((dir_ / "before").string());
        const std::string after = shell_quote((dir_ / "after").string());
        return "stty -a > " + before + "; " + machine_env() + " " + shell_quote(program) +
               "; echo \"exit=$?\"; stty -a > " + after + "; echo modes-saved; sleep 600";
    }

    std::string modes(const char* which) const { return pc::test::slurp(dir_ / which); }

    // Gives 0 when the file is missing or does not start with a number.
    int pid() const {
        std::ifstream in(dir_ / "pid");
        int p = 0;
        in >> p;
        return p;
    }

    pc::test::TempDir temp_{"kaldrix-term"};
    const fs::path dir_ = temp_.path();
};

// Line mode and echo both on, in the order stty lists them. A terminal left raw would print
// "-icanon -echo", which does not contain this text.
constexpr const char* kRestored = "modes: icanon echo";

// Builds the same form as screen_text() from the first count rows. With fewer rows it stops early,
// so a short screen shows up as a text difference.
std::string joined(const std::vector<std::string>& rows, std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count && i < rows.size(); ++i) s += rows[i] + "\n";
    return s;
}

TEST_F(TerminalEndToEnd, KeysTypedReachTheProgramAsBiosKeyWordsAndTheScreenShowsIt) {
    TmuxSession tmux(run_line(KEYPROBE_PATH));
    ASSERT_TRUE(tmux.wait_for_text("KEYPROBE")) << tmux.screen_text();
    tmux.send({"a",    "Z",   "1",     "Enter", "BSpace", "Tab", "BTab",   "Up",    "Down", "Left", "Right",
               "Home", "End", "PPage", "NPage", "IC",     "DC",  "C-Home", "C-End", "F1",   "F10",  "F12"});
    ASSERT_TRUE(tmux.wait_for_text("8600")) << tmux.screen_text();

    const std::string frame_middle = "\u2551" + std::string(38, ' ') + "\u2551";
    std::string top = "\u2554", bottom = "\u255A";
    for (int i = 0; i < 38; ++i) top += "\u2550", bottom += "\u2550";
    top += "\u2557";
    bottom += "\u255D";
    std::vector<std::string> expected = {
        top,
        "\u2551 KEYPROBE \u2591\u2592\u2593 Esc ends" + std::string(16, ' ') + "\u2551",
        bottom,
        "",
        "1E61 2C5A 0231 1C0D 0E08 0F09 0F00 4800 5000 4B00 4D00 4700 4F00 4900 5100 5200",
        "5300 7700 7500 3B00 4400 8600",
    };
    expected.resize(25);
    EXPECT_EQ(tmux.screen_text(), joined(expected, 25));
    // The hardware cursor sits where the program waits: after the last word.
    EXPECT_EQ(tmux.display("#{cursor_flag} #{cursor_x},#{cursor_y}"), "1 30,5");

    // Ctrl-F4 puts the next disk of A:'s list into the drive.
    tmux.send({"d"});
    ASSERT_TRUE(tmux.wait_for_text("A: disk 1")) << tmux.screen_text();
    tmux.send({"C-F4", "d"});
    ASSERT_TRUE(tmux.wait_for_text("A: disk 2")) << tmux.screen_text();

    // Standard error is held while the screen is up, shown after it.
    tmux.send({"e"});
    ASSERT_TRUE(tmux.wait_for_text("2064 2064 1265")) << tmux.screen_text();
    EXPECT_EQ(tmux.screen_text().find("a note on standard error"), std::string::npos) << tmux.screen_text();

    tmux.send({"Escape"});
    ASSERT_TRUE(tmux.wait_for_text("exit=0")) << tmux.screen_text();
    ASSERT_TRUE(tmux.wait_for_text(kRestored)) << tmux.screen_text();
    // The last screen stays readable (all of it: its blue background fills
    // every row), and what came after is below it.
    const auto rows = tmux.screen(true);
    std::size_t top_row = 0;
    while (top_row < rows.size() && rows[top_row] != expected[0]) ++top_row;
    ASSERT_LT(top_row + 25, rows.size()) << tmux.screen_text(true);
    std::vector<std::string> last_screen(rows.begin() + static_cast<long>(top_row),
                                         rows.begin() + static_cast<long>(top_row) + 25);
    expected[5] += " 2064 2064 1265 keyprobe done";
    expected[19] = "A: disk 2";
    EXPECT_EQ(joined(last_screen, 25), joined(expected, 25));
    EXPECT_EQ(rows[top_row + 25], "keyprobe: a note on standard error");
    EXPECT_EQ(rows[top_row + 26], "exit=0");
    EXPECT_EQ(tmux.display("#{cursor_flag}"), "1");
}

TEST_F(TerminalEndToEnd, KeysArrivingFasterThanTheRingHoldsAllComeInOrder) {
    TmuxSession tmux(run_line(KEYPROBE_PATH));
    ASSERT_TRUE(tmux.wait_for_text("KEYPROBE")) << tmux.screen_text();
    // 30 keys in one write; the BIOS ring holds 15.
    tmux.send({"abcdefghijklmnopqrstuvwxyz0123"});
    // 0433 is the word of "3", the last of the 30 keys.
    ASSERT_TRUE(tmux.wait_for_text("0433")) << tmux.screen_text();
    const auto rows = tmux.screen();
    // The 30 words fill one row of 16 and 14 of the next; a key lost or swapped would shift or
    // change them.
    EXPECT_EQ(rows[4], "1E61 3062 2E63 2064 1265 2166 2267 2368 1769 246A 256B 266C 326D 316E 186F 1970");
    EXPECT_EQ(rows[5], "1071 1372 1F73 1474 1675 2F76 1177 2D78 1579 2C7A 0B30 0231 0332 0433");
}

TEST_F(TerminalEndToEnd, CtrlCIsCtrlBreakAndEndsAProgramWithoutAHandlerAsDosDoes) {
    TmuxSession tmux(run_line(KEYPROBE_PATH));
    ASSERT_TRUE(tmux.wait_for_text("KEYPROBE")) << tmux.screen_text();
    tmux.send({"q", "C-c"});
    ASSERT_TRUE(tmux.wait_for_text("exit=3")) << tmux.screen_text();
    EXPECT_TRUE(tmux.wait_for_text(kRestored)) << tmux.screen_text();
    // Searched with the history, since the shell's lines can push the top of the last screen out
    // of view.
    EXPECT_NE(tmux.screen_text(true).find("KEYPROBE"), std::string::npos);
}

TEST_F(TerminalEndToEnd, EveryWayOutRestoresTheTerminal) {
    struct Case {
        const char* what;
        const char* key;  // typed to crash it; null: a signal from outside
        int signal;
        std::vector<std::string> statuses;  // as the shell may report it
    };
    const Case cases[] = {
        {"abort", "!", 0, {"exit=134"}},
        // Under AddressSanitizer its own report ends the process with status 1.
        {"SIGSEGV", "#", 0, {"exit=139", "exit=1\n"}},
        {"SIGTERM", nullptr, SIGTERM, {"exit=143"}},
        {"SIGHUP", nullptr, SIGHUP, {"exit=129"}},
    };
    for (const Case& c : cases) {
        TmuxSession tmux(run_line(KEYPROBE_PATH));
        ASSERT_TRUE(tmux.wait_for_text("KEYPROBE")) << c.what << "\n" << tmux.screen_text();
        // The note is written once its key's word shows.
        tmux.send({"e"});
        ASSERT_TRUE(tmux.wait_for_text("1265")) << c.what << "\n" << tmux.screen_text();
        if (c.key)
            tmux.send({c.key});
        else
            ::kill(pid(), c.signal);
        ASSERT_TRUE(tmux.wait_for([&](const std::string& screen) {
            for (const std::string& status : c.statuses)
                if (screen.find(status) != std::string::npos) return true;
            return false;
        })) << c.what
            << "\n"
            << tmux.screen_text();
        EXPECT_TRUE(tmux.wait_for_text(kRestored)) << c.what << "\n" << tmux.screen_text();
        EXPECT_NE(tmux.screen_text(true).find("KEYPROBE"), std::string::npos) << c.what;
        EXPECT_NE(tmux.screen_text(true).find("a note on standard error"), std::string::npos) << c.what;
        EXPECT_EQ(tmux.display("#{cursor_flag}"), "1") << c.what;
    }
}

// Every signal whose default action ends the process: the terminal's modes
// are exactly those of before, the screen's modes (autowrap, cursor) are
// back, and the signal still ends the process.
TEST_F(TerminalEndToEnd, EverySignalThatEndsTheProcessRestoresTheTerminalExactly) {
    struct Case {
        const char* name;
        int signal;
        bool sanitizer_reports;  // AddressSanitizer may end it with status 1 instead
    };
    const Case cases[] = {
        {"SIGHUP", SIGHUP, false},       {"SIGINT", SIGINT, false},     {"SIGQUIT", SIGQUIT, false},
        {"SIGILL", SIGILL, false},       {"SIGTRAP", SIGTRAP, false},   {"SIGABRT", SIGABRT, false},
        {"SIGBUS", SIGBUS, true},        {"SIGFPE", SIGFPE, true},      {"SIGUSR1", SIGUSR1, false},
        {"SIGSEGV", SIGSEGV, true},      {"SIGUSR2", SIGUSR2, false},   {"SIGPIPE", SIGPIPE, false},
        {"SIGALRM", SIGALRM, false},     {"SIGTERM", SIGTERM, false},   {"SIGXCPU", SIGXCPU, false},
        {"SIGVTALRM", SIGVTALRM, false}, {"SIGPROF", SIGPROF, false},   {"SIGIO", SIGIO, false},
        {"SIGPWR", SIGPWR, false},       {"SIGSYS", SIGSYS, false},     {"SIGSTKFLT", SIGSTKFLT, false},
        {"SIGRTMIN", SIGRTMIN, false},   {"SIGRTMAX", SIGRTMAX, false},
    };
    for (const Case& c : cases) {
        fs::remove(dir_ / "pid");
        TmuxSession tmux(run_line_keeping_modes(KEYPROBE_PATH));
        ASSERT_TRUE(tmux.wait_for_text("KEYPROBE")) << c.name << "\n" << tmux.screen_text();
        ASSERT_EQ(tmux.display("#{wrap_flag}"), "0") << c.name;
        ::kill(pid(), c.signal);
        const std::string status = "exit=" + std::to_string(128 + c.signal) + "\n";
        ASSERT_TRUE(tmux.wait_for([&](const std::string& screen) {
            return screen.find(status) != std::string::npos ||
                   (c.sanitizer_reports && screen.find("exit=1\n") != std::string::npos);
        })) << c.name
            << "\n"
            << tmux.screen_text(true);
        ASSERT_TRUE(tmux.wait_for_text("modes-saved")) << c.name;
        EXPECT_FALSE(modes("before").empty()) << c.name;
        EXPECT_EQ(modes("after"), modes("before")) << c.name;
        EXPECT_EQ(tmux.display("#{wrap_flag} #{cursor_flag}"), "1 1") << c.name;
        EXPECT_NE(tmux.screen_text(true).find("KEYPROBE"), std::string::npos) << c.name;
    }
}

// Ctrl-Z (the job's stop, SIGTSTP): the terminal goes back to the shell as
// it was; fg takes it again, raw, with the whole screen painted afresh. A
// second stop, sent from outside, goes the same way.
TEST_F(TerminalEndToEnd, AStopGivesTheTerminalBackAndFgTakesItAgainAndRepaints) {
    const std::string before = shell_quote((dir_ / "before").string());
    const std::string after = shell_quote((dir_ / "after").string());
    TmuxSession tmux("PS1='$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(tmux.wait_for_text("$")) << tmux.screen_text();
    tmux.send({"stty -a > " + before + "; " + machine_env() + " " + shell_quote(KEYPROBE_PATH), "Enter"});
    ASSERT_TRUE(tmux.wait_for_text("KEYPROBE")) << tmux.screen_text();
    tmux.send({"a"});
    ASSERT_TRUE(tmux.wait_for_text("1E61")) << tmux.screen_text();

    tmux.send({"C-z"});
    ASSERT_TRUE(tmux.wait_for_text("Stopped")) << tmux.screen_text();
    EXPECT_EQ(tmux.display("#{wrap_flag} #{cursor_flag}"), "1 1");
    tmux.send({"stty -a > " + after + "; echo saved-1", "Enter"});
    ASSERT_TRUE(tmux.wait_for_text("saved-1")) << tmux.screen_text();
    EXPECT_EQ(modes("after"), modes("before"));

    tmux.send({"fg", "Enter"});
    // Painted afresh: the frame and the key words are back, the shell's
    // lines are gone from the screen.
    ASSERT_TRUE(tmux.wait_for([](const std::string& screen) {
        return screen.find("KEYPROBE") != std::string::npos && screen.find("Stopped") == std::string::npos &&
               screen.find("1E61") != std::string::npos;
    })) << tmux.screen_text();
    EXPECT_EQ(tmux.display("#{wrap_flag}"), "0");
    // Raw again: a key reaches the program at once, without Enter, unechoed.
    tmux.send({"b"});
    ASSERT_TRUE(tmux.wait_for_text("1E61 3062")) << tmux.screen_text();

    ::kill(pid(), SIGTSTP);
    ASSERT_TRUE(tmux.wait_for_text("Stopped")) << tmux.screen_text();
    tmux.send({"fg", "Enter"});
    ASSERT_TRUE(tmux.wait_for([](const std::string& screen) {
        return screen.find("1E61 3062") != std::string::npos && screen.find("Stopped") == std::string::npos;
    })) << tmux.screen_text();
    tmux.send({"Escape"});
    ASSERT_TRUE(tmux.wait_for_text("keyprobe done")) << tmux.screen_text();
    tmux.send({"stty -a > " + after + "; echo saved-2", "Enter"});
    ASSERT_TRUE(tmux.wait_for_text("saved-2")) << tmux.screen_text();
    EXPECT_EQ(modes("after"), modes("before"));
}

// The window kit writes video memory directly and the installer then copies
// for a long time: what it drew shows while the step runs, not after it.
TEST_F(TerminalEndToEnd, AFrameDrawnBeforeALongStepShowsWhileTheStepRuns) {
    TmuxSession tmux(run_line(KEYPROBE_PATH));
    ASSERT_TRUE(tmux.wait_for_text("KEYPROBE")) << tmux.screen_text();
    tmux.send({"w"});
    ASSERT_TRUE(tmux.wait_for_text("WORKING", std::chrono::milliseconds(1500))) << tmux.screen_text();
    EXPECT_EQ(tmux.screen_text().find("DONE"), std::string::npos) << "the step had ended already";
    ASSERT_TRUE(tmux.wait_for_text("DONE")) << tmux.screen_text();
    tmux.send({"Escape"});
    ASSERT_TRUE(tmux.wait_for_text("exit=0")) << tmux.screen_text();
}

TEST_F(TerminalEndToEnd, ATerminalSmallerThan80x25IsRefusedBeforeTheProgramStarts) {
    TmuxSession tmux(run_line(KEYPROBE_PATH), 70, 20);
    ASSERT_TRUE(tmux.wait_for_text("exit=125")) << tmux.screen_text();
    const std::string screen = tmux.screen_text();
    EXPECT_NE(screen.find("keyprobe: the terminal is 70x20 but the PC screen needs 80x25"), std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("KEYPROBE"), std::string::npos) << screen;
}

TEST_F(TerminalEndToEnd, TunesysAsksForAKeyThenRestartsTheMachine) {
    std::ofstream(dir_ / "C" / "CONFIG.SYS") << "BUFFERS=20\r\nFILES=10\r\n";
    TmuxSession tmux(run_line(TUNESYS_PATH));
    ASSERT_TRUE(tmux.wait_for_text("Preset any key to REBOOT.")) << tmux.screen_text();
    const auto rows = tmux.screen();
    EXPECT_EQ(joined(rows, 2), "Update your CONFIG.SYS\nPreset any key to REBOOT.\n");
    tmux.send({"x"});
    ASSERT_TRUE(tmux.wait_for_text("exit=254")) << tmux.screen_text();
    EXPECT_TRUE(tmux.wait_for_text(kRestored)) << tmux.screen_text();
    // The lines stay readable, the shell's output right after them.
    const auto after = tmux.screen();
    EXPECT_EQ(joined(after, 3), "Update your CONFIG.SYS\nPreset any key to REBOOT.\nexit=254\n");
    const std::string config = pc::test::slurp(dir_ / "C" / "CONFIG.SYS");
    EXPECT_EQ(config.find("FILES=10"), std::string::npos) << config;
}

// FILES in order: tunesys shows nothing, so the terminal is never taken:
// the shell's lines stay where they were, modes untouched.
TEST_F(TerminalEndToEnd, TunesysWithFilesInOrderLeavesTheTerminalUntouched) {
    std::ofstream(dir_ / "C" / "CONFIG.SYS") << "BUFFERS=20\r\nFILES=30\r\n";
    TmuxSession tmux("echo line-before-1; echo line-before-2; " + run_line_keeping_modes(TUNESYS_PATH));
    ASSERT_TRUE(tmux.wait_for_text("modes-saved")) << tmux.screen_text();
    EXPECT_EQ(joined(tmux.screen(true), 4), "line-before-1\nline-before-2\nexit=0\nmodes-saved\n")
        << tmux.screen_text(true);
    EXPECT_EQ(modes("after"), modes("before"));
}

// At the restart prompt Ctrl-C (the PC's Ctrl-Break) is a key like any
// other: the restart follows, as on a PC.
TEST_F(TerminalEndToEnd, CtrlCAtTunesysRestartPromptRestarts) {
    std::ofstream(dir_ / "C" / "CONFIG.SYS") << "FILES=10\r\n";
    TmuxSession tmux(run_line(TUNESYS_PATH));
    ASSERT_TRUE(tmux.wait_for_text("Preset any key to REBOOT.")) << tmux.screen_text();
    tmux.send({"C-c"});
    ASSERT_TRUE(tmux.wait_for_text("exit=254")) << tmux.screen_text();
    EXPECT_TRUE(tmux.wait_for_text(kRestored)) << tmux.screen_text();
}

}  // namespace
}  // namespace pc::term::testing
