// The extractor as a user runs it (pcrun A:\XPAND.COM -r, process start
// included) against unzip: a large archive of mixed content, and archives
// of 250 to 2000 small files into one folder, with the time each doubling
// of the file count takes.
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "harness/bench/common/bench_machine.h"
#include "harness/bench/common/bench_zip.h"
#include "harness/bench/common/peer_command.h"
#include "ratios.h"

namespace fs = std::filesystem;

namespace bench {
namespace {

// 48 files of 640 KB in two folders, the four kinds of content in turn:
// 30 MB unpacked.
constexpr int kLargeFiles = 48;
constexpr std::size_t kLargeFileBytes = 640u << 10;
constexpr int kSmallCounts[] = {250, 500, 1000, 2000};

std::vector<ZipEntry> large_entries() {
    std::vector<ZipEntry> entries = {{"LEVELS/", ""}, {"SOUNDS/", ""}};
    for (int i = 0; i < kLargeFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s/PART%03d.DAT", i % 2 == 0 ? "LEVELS" : "SOUNDS", i);
        entries.push_back({name, sample_content(i % 4, kLargeFileBytes, static_cast<uint32_t>(i))});
    }
    return entries;
}

// count files of 200 to 1200 bytes of prose or records, in the archive's
// root (so all in the one destination folder).
std::vector<ZipEntry> small_entries(int count) {
    std::vector<ZipEntry> entries;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.TXT", i);
        entries.push_back(
            {name, sample_content(i % 2, 200 + static_cast<std::size_t>(i * 37) % 1000, static_cast<uint32_t>(i))});
    }
    return entries;
}

// The files below folder, counted.
std::size_t files_below(const fs::path& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

// A C: folder holding the archive as NAME.XPD, and the two ways to unpack it.
struct Unpacking {
    fs::path c;        // our C: drive
    fs::path archive;  // C:\NAME.XPD on the host
    std::string name;  // NAME
    std::size_t files = 0;

    double ours() const {
        fs::remove_all(c / "OUT");
        const std::vector<std::string> env = machine_env(c, 2000000);
        const double s = seconds_of([&] {
            run_command({built_program("pcrun").string(), "A:\\XPAND.COM", "-r", "C:\\" + name, "C:\\OUT"}, env);
        });
        if (!fs::is_directory(c / "OUT") || files_below(c / "OUT") != files)
            throw std::runtime_error("the extractor did not unpack " + archive.string());
        return s;
    }
    double unzip(const fs::path& out) const {
        fs::remove_all(out);
        const double s = seconds_of([&] { run_command({"unzip", "-q", "-o", archive.string(), "-d", out.string()}); });
        if (files_below(out) != files) throw std::runtime_error("unzip did not unpack " + archive.string());
        return s;
    }
};

Unpacking make_unpacking(const fs::path& c, const std::string& name, const std::vector<ZipEntry>& entries) {
    fs::remove_all(c);
    fs::create_directories(c);
    Unpacking u{c, c / (name + ".XPD"), name, 0};
    write_zip(u.archive, entries);
    for (const ZipEntry& e : entries) u.files += e.name.ends_with('/') ? 0 : 1;
    return u;
}

}  // namespace

Comparisons compare_extract_large(const RatioRun& run) {
    const Unpacking large = make_unpacking(run.work / "large-c", "LARGE", large_entries());
    std::vector<double> ours, theirs;
    for (int i = 0; i < run.repetitions; ++i) {
        ours.push_back(large.ours());
        theirs.push_back(large.unzip(run.work / "large-unzip"));
    }
    const std::string what = "extraction, " + std::to_string(kLargeFiles * kLargeFileBytes >> 20) + " MB in " +
                             std::to_string(kLargeFiles) + " files (archive " +
                             std::to_string(fs::file_size(large.archive) >> 20) + " MB)";
    fs::remove_all(run.work / "large-c");
    fs::remove_all(run.work / "large-unzip");
    return {{what, "unzip", median(ours) * 1e3, median(theirs) * 1e3, "ms", 0.7}};
}

Comparisons compare_small_files(const RatioRun& run) {
    std::vector<Unpacking> sets;
    for (int count : kSmallCounts)
        sets.push_back(make_unpacking(run.work / ("small-c" + std::to_string(count)), "SMALL", small_entries(count)));
    std::vector<std::vector<double>> ours(sets.size()), theirs(sets.size());
    for (int i = 0; i < run.repetitions; ++i) {
        for (std::size_t s = 0; s < sets.size(); ++s) {
            ours[s].push_back(sets[s].ours());
            theirs[s].push_back(sets[s].unzip(run.work / "small-unzip"));
        }
    }
    Comparisons rows;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        rows.push_back({"extraction, " + std::to_string(kSmallCounts[s]) + " small files into one folder", "unzip",
                        median(ours[s]) * 1e3, median(theirs[s]) * 1e3, "ms", kSmallCounts[s] == 2000 ? 3.0 : 0});
    }
    for (std::size_t s = 1; s < sets.size(); ++s) {
        rows.push_back({"growth: extraction of " + std::to_string(kSmallCounts[s]) + " small files",
                        "ours, " + std::to_string(kSmallCounts[s - 1]) + " files", rows[s].ours, rows[s - 1].ours, "ms",
                        2.2});
    }
    for (const Unpacking& u : sets) fs::remove_all(u.c);
    fs::remove_all(run.work / "small-unzip");
    return rows;
}

}  // namespace bench
