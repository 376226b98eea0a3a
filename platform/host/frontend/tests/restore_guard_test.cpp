// The restore guard against a frame on its way to the terminal: a pipe
// stands in for the terminal, so what reaches it and in which order can be
// read back.
#include "platform/host/frontend/terminal/restore_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <string>
#include <string_view>
#include <thread>

namespace pc::term {
namespace {

void put(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

class RestoreGuardAndFrames : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0); }
    void TearDown() override {
        restore_disarm();
        for (int fd : fds_)
            if (fd >= 0) ::close(fd);
    }

    // Arms the guard on the pipe (no modes to put back) with restore bytes
    // for a screen shown before.
    void arm() {
        restore_arm(fds_[1], nullptr, nullptr);
        restore_prepare("<restore:old>");
    }

    // Everything written to the "terminal" so far.
    std::string terminal() {
        std::string out;
        char buf[256];
        for (;;) {
            const ssize_t n = ::read(fds_[0], buf, sizeof buf);
            if (n <= 0) return out;
            out.append(buf, static_cast<std::size_t>(n));
        }
    }

    int fds_[2] = {-1, -1};
};

// A signal ends the process while the drawing thread has a frame open (it
// checked that the screen was up and is about to write): the frame reaches
// the terminal first, then the restore bytes for that frame, and only then
// does the signal end the process. Were the frame to follow the restore, it
// would put the cursor back into the screen and what comes after (the
// held standard error, a sanitizer's report, the shell's prompt) would be
// written over the last screen.
TEST_F(RestoreGuardAndFrames, ASignalWaitsForTheOpenFrameThenRestoresForIt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        arm();
        std::atomic<bool> open{false};
        std::thread drawer([&] {
            if (!restore_frame_begin()) ::_exit(90);
            open.store(true);
            // The frame is written only once the restore has begun: the
            // order that left the crash report over the screen.
            while (restore_screen_up()) std::this_thread::yield();
            put(fds_[1], "<frame>");
            restore_frame_end("<restore:new>");
        });
        while (!open.load()) std::this_thread::yield();
        std::raise(SIGTERM);
        ::_exit(91);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(terminal(), "<frame><restore:new>");
}

TEST_F(RestoreGuardAndFrames, NoFrameOpensOnceTheTerminalIsGivenBack) {
    arm();
    ASSERT_TRUE(restore_frame_begin());
    put(fds_[1], "<frame>");
    restore_frame_end("<restore:new>");
    restore_run();
    EXPECT_FALSE(restore_frame_begin());
    EXPECT_FALSE(restore_screen_up());
    EXPECT_EQ(terminal(), "<frame><restore:new>");
}

// A restore on the thread that has the frame open (a signal that came in
// the middle of its write) goes ahead at once: the frame cannot end before
// the handler returns.
TEST_F(RestoreGuardAndFrames, ARestoreOnTheFramesOwnThreadDoesNotWaitForIt) {
    arm();
    ASSERT_TRUE(restore_frame_begin());
    std::atomic<bool> restored{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 500 && !restored.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!restored.load()) {
            std::fprintf(stdout, "restore_run waited for a frame of its own thread\n");
            std::fflush(stdout);
            ::_exit(1);
        }
    });
    restore_run();
    restored.store(true);
    watchdog.join();
    restore_frame_end("<restore:new>");
    EXPECT_EQ(terminal(), "<restore:old>");
}

}  // namespace
}  // namespace pc::term
