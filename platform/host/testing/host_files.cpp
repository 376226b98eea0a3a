/*
 * Reads and writes host files whole, makes temporary folders and records a folder tree as a map,
 * so that two states of it can be compared. A failed write or folder creation throws, a failed
 * read gives an empty string, and removing a temporary folder ignores errors.
 */
#include "platform/host/testing/host_files.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace pc::test {

namespace fs = std::filesystem;

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put_file(const fs::path& file, std::string_view bytes) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test because buffered bytes may fail to reach the disk only at this point.
    // A parent folder that could not be made shows up here too, as a file that did not open.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

fs::path make_temp_dir(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder " + pattern);
    return pattern;
}

TempDir::TempDir(const std::string& prefix) : path_(make_temp_dir(prefix)) {}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// Files larger than this stand in the tree by their size: the tests plant
// sparse files of gigabytes, which reading whole would only make slow.
constexpr std::uintmax_t kWholeFileMax = 64u << 20;

std::map<std::string, std::string> tree_below(const std::filesystem::path& dir, const std::filesystem::path& skip) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Paths are compared as spelled, so skip has to start with the same text as dir. Without
        // the next call the walk would still go down into the skipped folder.
        if (!skip.empty() && it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string rel = it->path().lexically_relative(dir).generic_string();
        // Links are tested first, since is_directory and file_size look at the link's target.
        if (it->is_symlink())
            entries[rel] = "link to " + std::filesystem::read_symlink(it->path()).string();
        else if (it->is_directory())
            entries[rel] = "folder";
        else if (const auto size = it->file_size(ec); !ec && size > kWholeFileMax)
            entries[rel] = "file of " + std::to_string(size) + " bytes";  // a sparse giant, not read
        else
            entries[rel] = slurp(it->path());
    }
    return entries;
}

}  // namespace pc::test
