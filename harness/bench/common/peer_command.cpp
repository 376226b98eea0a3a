/*
 * Starts a child process with a merged environment and silent standard streams, waits for it, and
 * turns a failed start or a bad end into an exception. It also gives the median used to sum up
 * repeated timings.
 */
#include "peer_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace bench {

namespace {

// The name part of a "NAME=value" entry, with its '='.
std::string name_of(const char* entry) {
    const char* eq = std::strchr(entry, '=');
    return eq == nullptr ? std::string(entry) : std::string(entry, static_cast<std::size_t>(eq - entry + 1));
}

}  // namespace

void run_command(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which outlive the call; the array must end in a
    // null.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The caller's entries replace those of the same name; a caller that
    // describes a machine describes all of it, so no inherited PC_ setting
    // (a key script, a display) changes the run.
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string name = name_of(*e);
        const bool machine = !env.empty() && name.rfind("PC_", 0) == 0;
        // The name keeps its '=', so an entry "PATH=/x" replaces PATH but leaves an inherited
        // PATHS alone.
        if (!machine &&
            std::none_of(env.begin(), env.end(), [&](const std::string& s) { return s.rfind(name, 0) == 0; }))
            envp.push_back(*e);
    }
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, which is why strerror gets spawned and not
    // errno.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));

    int status = 0;
    // A signal caught here can interrupt the wait while the child still runs, so EINTR waits
    // again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("lost " + argv[0]);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                                  : "signal " + std::to_string(WTERMSIG(status));
        throw std::runtime_error(argv[0] + " failed (" + how + ")");
    }
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Sorted 1, 2, 4, 9 has n = 4 and gives (values[1] + values[2]) / 2 = 3; with five values it
    // is values[2].
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace bench
