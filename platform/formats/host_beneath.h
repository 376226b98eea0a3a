#pragma once
// Host files reached through a folder's directory handle: the kernel
// resolves every path beneath that handle in the same call that opens it,
// so no name swapped on the way can lead out of the folder. The emulated
// DOS opens its drives' files this way, and the packaging side the files
// of a package's folder and of its output folder. Paths here are relative
// to the folder, "/" separated; "" is the folder itself.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace pc {

// An owned host descriptor, closed when it goes.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();

  private:
    int fd_ = -1;
};

// How a path may meet symbolic links on its way.
enum class Links {
    inside,  // followed while they stay beneath the root (relative targets only)
    none,    // any link on the way, the last component included, fails the open
};

// openat2 of rel beneath root_fd with open flags and mode. The descriptor,
// or -1 with errno set (EXDEV: the path leads out, ELOOP: a link where none
// may be).
int open_beneath(int root_fd, std::string_view rel, int flags, mode_t mode, Links links);

// The status of what rel names (a link followed while it stays inside, or,
// with Links::none, not followed and refused). False when it cannot be reached.
bool stat_beneath(int root_fd, std::string_view rel, Links links, struct stat& st);

// "a/b" from a folder and a name; either may be empty.
std::string join_rel(std::string_view folder, std::string_view name);

}  // namespace pc
