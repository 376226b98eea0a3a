// bench_ratios [REPETITIONS [ONLY]]: every comparison (or those whose key
// contains ONLY), then the table of ratios (ours / peer, medians of the
// repetitions) as Markdown on standard output. The rows of whole processes
// come first, then those measured inside one machine.
// Exit status 0 when every goal is met, 1 when one is missed.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "hoardix/hx_query.h"
#include "platform/host/testing/host_files.h"
#include "ratios.h"

namespace fs = std::filesystem;

// Runs the selected comparisons in table order, gathers their rows and prints them as one Markdown
// table, the exit status following from the same rows. The work folder must exist before a step
// runs, since the steps hold the run settings by reference and read them only when called. It is
// removed before the table is printed, whether or not a comparison threw.
int main(int argc, char** argv) {
    bench::RatioRun run;
    if (argc > 1 && (std::string(argv[1]) == "/?" || std::string(argv[1]) == "--help")) {
        std::printf(
            "usage: bench_ratios [REPETITIONS [ONLY]]\n"
            "The system against what a user would run instead, as a Markdown table of ratios\n"
            "(medians of REPETITIONS, default 7; ONLY: the comparisons whose key contains it).\n"
            "Exit status 0 every goal met, 1 a goal missed, 2 a comparison failed.\n");
        return 0;
    }
    // atoi gives 0 for text that is no number, so such an argument, like 0 or a negative count,
    // ends up as one repetition.
    if (argc > 1) run.repetitions = std::max(1, std::atoi(argv[1]));
    const std::string only = argc > 2 ? argv[2] : "";
    try {
        run.work = pc::test::make_temp_dir("bench-peers");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_ratios: %s\n", e.what());
        return 2;
    }

    struct Step {
        const char* key;
        std::function<bench::Comparisons()> compare;
    };
    // Wraps a comparison that yields a single row so that it returns a one-element list like the
    // others. The callable is copied into the returned lambda, because the parameter is gone by
    // the time the step runs.
    auto one = [](auto compare) { return [compare] { return bench::Comparisons{compare()}; }; };
    const std::vector<Step> steps = {
        {"install", [&] { return bench::compare_install(run); }},
        {"extract-large", [&] { return bench::compare_extract_large(run); }},
        {"extract-small", [&] { return bench::compare_small_files(run); }},
        {"tunesys", [&] { return bench::compare_tunesys_growth(run); }},
        {"copy", one([&] { return bench::compare_copy(run); })},
        {"swap-open", one([&] { return bench::compare_swap_open(run); })},
        {"store-xms", one([&] { return bench::compare_store_transfers(run, HX_XMS); })},
        {"store-ext", one([&] { return bench::compare_store_transfers(run, HX_EXTMEM); })},
        {"store-swap", one([&] { return bench::compare_store_transfers(run, HX_SWAP); })},
        {"keystroke", one([&] { return bench::compare_keystroke_bytes(run); })},
    };
    std::vector<bench::Comparison> rows;
    int status = 0;
    try {
        for (const Step& step : steps) {
            // A substring match: "swap" selects both swap-open and store-swap. With no ONLY the
            // string is empty, which is found at position 0 of every key, so nothing is skipped.
            if (std::string(step.key).find(only) == std::string::npos) continue;
            for (bench::Comparison& c : step.compare()) rows.push_back(std::move(c));
        }
    } catch (const std::exception& e) {
        // An exception ends the remaining steps, but rows already gathered are still printed, and
        // the status stays 2.
        std::fprintf(stderr, "bench_ratios: %s\n", e.what());
        status = 2;
    }
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing here, outside the try block,
    // and losing the results.
    fs::remove_all(run.work, ec);
    if (rows.empty() && status == 0) {
        std::fprintf(stderr, "bench_ratios: no comparison's key contains \"%s\"\n", only.c_str());
        return 2;
    }

    std::printf("| measure | ours | peer | ours / peer | goal |\n|---|---|---|---|---|\n");
    for (const bench::Comparison& c : rows) {
        char goal[32] = "-";
        // A goal of 0 leaves the "-" in place; such a row counts as met and cannot change the
        // status.
        if (c.goal > 0) std::snprintf(goal, sizeof goal, "<= %.2f %s", c.goal, c.met() ? "met" : "MISSED");
        std::printf("| %s | %.4g %s | %s: %.4g %s | **%.3f** | %s |\n", c.what.c_str(), c.ours, c.unit.c_str(),
                    c.peer.c_str(), c.theirs, c.unit.c_str(), c.ratio(), goal);
        // A missed goal must not overwrite the 2 of a failed comparison.
        if (!c.met() && status == 0) status = 1;
    }
    std::printf("\n%d repetitions each, medians; every peer measured in the same run.\n", run.repetitions);
    return status;
}
