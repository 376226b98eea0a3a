#pragma once
// The programs a user would run instead (cp, unzip, dd), started as a shell
// would start them, and the clock the comparisons share.
#include <chrono>
#include <string>
#include <vector>

namespace bench {

// Runs argv[0] (looked up on PATH) with the arguments, standard output and
// error to /dev/null, and waits. Throws std::runtime_error unless it exits
// with status 0.
void run_command(const std::vector<std::string>& argv);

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
