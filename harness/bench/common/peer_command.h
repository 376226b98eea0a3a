#pragma once
// Whole processes as a shell would start them (ours through pcrun, and the
// programs a user would run instead: mkdir, cp, unzip, dd), and the clock
// the comparisons share.
#include <chrono>
#include <string>
#include <vector>

namespace bench {

// Runs argv[0] (looked up on PATH, or a path) with the arguments and the
// environment plus the "NAME=value" entries of env (when env is given, no
// inherited PC_ machine setting is passed on), standard input from
// /dev/null, standard output and error to /dev/null, and waits. Throws
// std::runtime_error unless it exits with status 0.
void run_command(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// Seconds that f takes.
template <typename F>
double seconds_of(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The middle value (the mean of the two middle ones for an even count).
double median(std::vector<double> values);

}  // namespace bench
