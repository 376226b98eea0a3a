// DOS paths against the machine's drive mapping. Drives C: and D: are host
// folders with symbolic links planted in them, some leading inside the
// drive and some out of it (to a folder beside the drives, to the other
// drive, to the parent, absolute, dangling, looping). Random paths are
// resolved, made current, made, created, written, renamed, deleted and
// read; no path may resolve outside its drive's folder, and nothing outside
// the drives' folders, nor the file an outward link points to, may change.
// A folder of C: whose host name DOS cannot spell is reached only through
// links inside the drive (to it, to a file in it, and one back up to C:\
// from a subfolder): reading goes through them, writing never does, so it
// must stay as planted.
//
// Input: operations, each an operation byte and one or two paths; a path is
// a count of tokens, then tokens (a byte naming a piece from the table
// below, or raw bytes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "harness/fuzz/support/fuzz_machine.h"
#include "platform/host/testing/host_files.h"
#include "platform/host/dos/dos_drive_table.h"
#include "platform/host/dos/dos_machine.h"

namespace fs = std::filesystem;

namespace {

const char* const kPieces[] = {
    "C:",      "D:",      "\\",    "/",          "..",         ".",       "GAMES",     "games",        "LINKIN",
    "LINKOUT", "FILEOUT", "ABS",   "DANGLE",     "DANGIN",     "LOOP",    "UP",        "DEEP",         "TOC",
    "A.TXT",   "NEW",     "X.TXT", "SECRET.TXT", "C",          "OUTSIDE", "lower.txt", "LONGFILENAME", "A.B.C",
    "*",       " ",       "Z:",    "GAMES.",     "..\\..\\..", "FILEIN",  "DIRIN",     "UPC",          "KEEP.TXT",
};
constexpr std::size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];

const std::string kSecret = "outside the machine";
const std::string kKept = "only links lead here";
const char* const kHidden = "hidden folder";  // no 8.3 name

struct Folders {
    fs::path root, c, d, outside;
};

// The drives' folders as every input starts with them.
void plant(const Folders& f) {
    // Emptied, not made anew: the machine holds each drive's folder open.
    for (const fs::path& p : {f.c, f.d, f.outside}) {
        fs::create_directories(p);
        fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
        for (const auto& e : fs::directory_iterator(p)) fs::remove_all(e.path());
    }
    fs::create_directories(f.c / "GAMES");
    std::ofstream(f.c / "GAMES" / "A.TXT") << "inside";
    std::ofstream(f.c / "lower.txt") << "lower";
    std::ofstream(f.outside / "SECRET.TXT") << kSecret;
    fs::create_directory_symlink("GAMES", f.c / "LINKIN");
    fs::create_directory_symlink("../OUTSIDE", f.c / "LINKOUT");
    fs::create_symlink("../OUTSIDE/SECRET.TXT", f.c / "FILEOUT");
    fs::create_directory_symlink(f.outside, f.c / "ABS");
    fs::create_symlink("../OUTSIDE/NOPE", f.c / "DANGLE");
    fs::create_symlink("NOPE", f.c / "DANGIN");
    fs::create_symlink("LOOP", f.c / "LOOP");
    fs::create_directory_symlink("..", f.c / "UP");
    fs::create_directory_symlink("GAMES/../../OUTSIDE", f.c / "GAMES" / "DEEP");
    fs::create_directory_symlink("../C", f.d / "TOC");
    fs::create_directories(f.c / kHidden);
    std::ofstream(f.c / kHidden / "KEEP.TXT") << kKept;
    fs::create_symlink(std::string(kHidden) + "/KEEP.TXT", f.c / "FILEIN");
    fs::create_directory_symlink(kHidden, f.c / "DIRIN");
    fs::create_directory_symlink("..", f.c / "GAMES" / "UPC");
}

Folders& folders() {
    static Folders f = [] {
        Folders made;
        made.root = pc::test::make_temp_dir("fuzz-dos");
        made.c = made.root / "C";
        made.d = made.root / "D";
        made.outside = made.root / "OUTSIDE";
        plant(made);
        std::atexit([] { fs::remove_all(folders().root); });
        return made;
    }();
    return f;
}

pc::Dos& dos() {
    static pc::Dos d(
        {pc::DriveConfig{'C', {folders().c}, std::nullopt}, pc::DriveConfig{'D', {folders().d}, std::nullopt}}, "C:\\");
    return d;
}

std::string next_path(fuzz::Bytes& in) {
    std::string path;
    const int tokens = in.byte() % 12;
    for (int i = 0; i < tokens && !in.empty(); ++i) {
        const uint8_t t = in.byte();
        if (t < kPieceCount * 6) {
            path += kPieces[t % kPieceCount];
        } else {
            path += static_cast<char>(in.byte());  // a raw byte
        }
    }
    return path;
}

// The folder's entries, names only, sorted: what must not change.
std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void check_inside(const std::string& path) {
    const std::optional<fs::path> host = dos().resolve(path.c_str());
    if (!host) return;
    const std::optional<std::string> full = dos().full_dos_path(path.c_str());
    fuzz::require(full.has_value() && full->size() >= 3 && (*full)[1] == ':', "a resolved path has no DOS form");
    const fs::path drive = (*full)[0] == 'C' ? folders().c : folders().d;
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(*host, ec);
    if (ec || !pc::dos::path_within(fs::canonical(drive), real)) {
        fuzz::fail("\"" + path + "\" resolves outside its drive, to " + real.string());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Folders& f = folders();
    pc::Dos& d = dos();
    plant(f);
    d.setdisk(2);
    d.chdir("C:\\");
    d.chdir("D:\\");
    const std::vector<std::string> root_before = listing(f.root);
    const std::vector<std::string> outside_before = listing(f.outside);
    const std::vector<std::string> hidden_before = listing(f.c / kHidden);

    fuzz::Bytes in(data, size);
    for (int op = 0; op < 24 && !in.empty(); ++op) {
        const uint8_t kind = in.byte() % 10;
        const std::string path = next_path(in);
        const char* p = path.c_str();
        switch (kind) {
        case 0:
            break;  // resolve only
        case 1:
            d.chdir(p);
            break;
        case 2:
            d.mkdir(p);
            break;
        case 3: {
            const int16_t h = d.file_creat(p, 0);
            if (h >= 0) d.file_close(h);
            break;
        }
        case 4: {
            const int16_t h = d.file_open(p, FILE_WRITE_CREATE, FILE_MODE_RW);
            if (h >= 0) {
                d.file_write(h, "written", 7);
                d.file_close(h);
            }
            break;
        }
        case 5: {
            const std::string to = next_path(in);
            check_inside(to);
            d.file_rename(p, to.c_str());
            break;
        }
        case 6:
            // A file, or else an empty directory.
            if (d.file_unlink(p) != 0) d.rmdir(p);
            break;
        case 7:
            d.setdisk(static_cast<int16_t>(in.byte() % 4));
            break;
        case 8: {
            const int16_t h = d.file_open(p, FILE_READ_EXISTING, FILE_MODE_RW);
            if (h >= 0) {
                char buf[64];
                d.file_read(h, buf, sizeof buf);
                d.file_close(h);
            }
            break;
        }
        default: {
            TextStream* s = d.text_open(p, "wt");
            if (s) {
                d.text_puts("text\n", s);
                d.text_close(s);
            }
            break;
        }
        }
        check_inside(path);
        fuzz::require(d.open_count() == 0, "a file stayed open");
        fuzz::require(listing(f.root) == root_before, "something appeared beside the drives");
        fuzz::require(listing(f.outside) == outside_before, "the folder outside the drives changed");
        fuzz::require(listing(f.c / kHidden) == hidden_before, "a folder only links lead to changed");
        fuzz::require(pc::test::slurp(f.c / kHidden / "KEEP.TXT") == kKept, "a file was written through a link");
    }
    fuzz::require(pc::test::slurp(f.outside / "SECRET.TXT") == kSecret, "the file an outward link names was changed");
    return 0;
}
