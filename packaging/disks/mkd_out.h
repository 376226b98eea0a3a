#pragma once
// The output folder of the packaging (OUT of mkdisks, mkpackage and
// mkpackage --game-folder): written only inside it and through no link,
// and nothing deleted there that the packaging did not write. A record in
// OUT (MKD_OUT_RECORD) names every file and folder the packaging wrote
// there; a run takes an OUT that is new, empty or holds only what its
// record names (and the names the caller keeps there), writes its files,
// removes what the record names and this run no longer writes (the extra
// disks of an earlier, larger set) and leaves the record of what it wrote.
// The record always names at least what stands in OUT: before anything is
// written it names the earlier and the new files together.
#include <filesystem>
#include <string>
#include <vector>

inline constexpr const char* MKD_OUT_RECORD = "written.txt";
// The record while it is written, renamed over the record when whole.
inline constexpr const char* MKD_OUT_RECORD_NEW = "written.new";

// A file to write: its path in OUT ('/' between levels) and its bytes.
struct MkdOutFile {
    std::string path;
    std::string bytes;
};

struct MkdOutRules {
    // The folder a package's files are read from, "" for none: OUT may lie
    // neither inside it nor around it.
    std::filesystem::path folder;
    // Names in OUT itself that the caller writes there and vouches for
    // (scripts/package.sh's manifest and DOS build): taken as they are,
    // never written, removed or recorded.
    std::vector<std::string> keep;
    // False: a folder made to be read as it stands (mkpackage
    // --game-folder), which gets no record and must be new or empty.
    bool record = true;
};

// Whether out may be written under rules; nothing is written. False with
// one line: OUT is no folder, lies inside the package's folder or holds
// it, holds a link or a file its record does not name, or has a record
// that is no record of the packaging's.
bool mkd_out_check(const std::filesystem::path& out, const MkdOutRules& rules, std::string& error);

// mkd_out_check, then OUT made when it is missing and files written into
// it, each path's folders with it; what the record names and files do not
// is removed. False with one line naming the path that failed and why.
bool mkd_out_write(const std::filesystem::path& out, const MkdOutRules& rules, const std::vector<MkdOutFile>& files,
                   std::string& error);
