#pragma once
// Host files and folders for the tests, sweeps, fuzz targets and
// benchmarks: a file's bytes, a file written with its folders, and a fresh
// temporary folder. Nothing of the emulated machine.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace pc::test {

// The bytes of a host file, read whole; "" when it cannot be read (a
// missing file included).
std::string slurp(const std::filesystem::path& file);

// Writes bytes to file (made or emptied), with the folders above it;
// throws std::runtime_error naming the file when it cannot be written.
void put_file(const std::filesystem::path& file, std::string_view bytes);

// A new empty folder below the system's temporary folder, named prefix and
// a unique suffix; throws std::runtime_error when none can be made. Its
// owner removes it.
std::filesystem::path make_temp_dir(const std::string& prefix);

// Every entry below dir, but skip and what it holds, as a path relative to
// dir ("/" separated) mapped to what it is: a file's bytes (for one over
// 64 MB "file of N bytes"), "link to TARGET" or "folder". Links are not
// followed.
std::map<std::string, std::string> tree_below(const std::filesystem::path& dir, const std::filesystem::path& skip = {});

// A folder of make_temp_dir for one test, removed with everything in it
// when the object goes.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "kaldrix-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace pc::test
