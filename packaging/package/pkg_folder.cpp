/*
 * Walks a package folder into a map from each file's folded path to its host path, and answers
 * later questions from that map alone. pkg_scan_folder has to fill the PkgFolder before the two
 * lookups can find anything. Both lookups fold their names with dos_upper_text, the call that also
 * built the keys, so a change to the folding on one side needs the same change on the other.
 */
#include "packaging/package/pkg_folder.h"

#include <set>

#include "packaging/package/pkg_paths.h"
#include "platform/formats/dos_path_text.h"

namespace fs = std::filesystem;

namespace {

// The entries of dir (below root as rel) into scanned, and those of its
// folders.
bool scan(const fs::path& dir, const std::string& folded_dir, const fs::path& rel, PkgFolder& scanned,
          std::string& error) {
    std::error_code ec;
    std::map<std::string, std::string> names;  // folded name -> the host's name, in this folder
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        const std::string folded = pc::dos::dos_upper_text(name);
        // The map is new for each folder, so names clash only within one folder: DATA\A.DAT and
        // SAVE\A.DAT both stand, while readme.txt beside README.TXT is refused.
        auto [at, fresh] = names.emplace(folded, name);
        if (!fresh) {
            error = (dir / at->second).string() + " and " + name + " are one name on DOS (" + folded +
                    "): rename or remove one of them";
            return false;
        }
        const std::string path = folded_dir.empty() ? folded : folded_dir + "\\" + folded;
        std::error_code kind;
        // A link to a directory is recorded like a file and not entered, so a link that points
        // back up cannot make the recursion endless.
        if (entry.is_directory(kind) && !entry.is_symlink(kind)) {
            if (!scan(entry.path(), path, rel / name, scanned, error)) return false;
        } else {
            scanned.files[path] = rel / name;
        }
    }
    // The loop also ends when opening or advancing sets ec; without this test a half-read folder
    // would pass for a complete one.
    if (ec) {
        error = dir.string() + " cannot be read: " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool pkg_scan_folder(const fs::path& folder, PkgFolder& scanned, std::string& error) {
    // Filled apart and moved out at the end, so a failed scan leaves scanned as it was.
    PkgFolder found;
    found.root = folder;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = folder.string() + ": no such folder";
        return false;
    }
    if (!scan(folder, "", {}, found, error)) return false;
    scanned = std::move(found);
    return true;
}

fs::path pkg_folder_file(const PkgFolder& folder, const std::string& path) {
    auto at = folder.files.find(pc::dos::dos_upper_text(pkg_backslashes(path)));
    return at == folder.files.end() ? fs::path() : at->second;
}

std::vector<fs::path> pkg_unlisted(const PkgDescription& desc, const PkgFolder& folder) {
    // The check program and the list are passed over because their bytes do not come from the
    // folder; a folder file that has the name of one of them counts as unlisted.
    std::set<std::string> named;
    for (const PkgCopy& c : desc.copies)
        if (!c.is_check) named.insert(pc::dos::dos_upper_text(pkg_plain(c.dest)));
    for (const PkgArchive& arc : desc.archives)
        for (const PkgMember& m : arc.members)
            if (!m.is_list) named.insert(pc::dos::dos_upper_text(pkg_join(arc.dest, m.path)));
    std::vector<fs::path> unlisted;
    for (const auto& [folded, rel] : folder.files)
        if (named.count(folded) == 0) unlisted.push_back(rel);
    return unlisted;
}
