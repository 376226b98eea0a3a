/*
 * Opens and examines files below a directory descriptor through the Linux openat2 call, which
 * limits the lookup in the kernel. open_beneath hands a raw descriptor to its caller, who must
 * close it; stat_beneath shows the usual way, wrapping it in a UniqueFd at once.
 */
#include "platform/formats/host_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace pc {
namespace {
constexpr int kTries = 32;
}

// Closes the descriptor held so far before taking the other one. Without the self test, a
// self-move would close the descriptor and then keep its stale number.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int open_beneath(int root_fd, std::string_view rel, int flags, mode_t mode, Links links) {
    // openat2 fails on an empty path, so the folder itself is opened as ".". The copy also
    // supplies the terminating null that a string_view need not have.
    const std::string path = rel.empty() ? std::string(".") : std::string(rel);
    struct open_how how {};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    if (links == Links::none) {
        how.flags |= O_NOFOLLOW;
        how.resolve |= RESOLVE_NO_SYMLINKS;
    }
    // EAGAIN: a rename on the host raced a ".." of the lookup; a few more
    // tries, then the path counts as not reachable.
    for (int tries = 0;; ++tries) {
        const long fd = ::syscall(SYS_openat2, root_fd, path.c_str(), &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        if ((errno != EAGAIN && errno != EINTR) || tries == kTries) return -1;
    }
}

bool stat_beneath(int root_fd, std::string_view rel, Links links, struct stat& st) {
    // O_PATH gets a handle for fstat without opening the file for reading, so no read permission
    // on the file is needed.
    UniqueFd fd(open_beneath(root_fd, rel, O_PATH, 0, links));
    return fd && ::fstat(fd.get(), &st) == 0;
}

std::string join_rel(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    if (name.empty()) return std::string(folder);
    std::string out(folder);
    out += '/';
    out += name;
    return out;
}

}  // namespace pc
