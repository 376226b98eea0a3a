/*
 * Checks names and paths as text, and reads and writes files with limits on where and how much.
 * The text checks return a reason, or an empty string when nothing is wrong, and split paths
 * through one shared helper. MkdFolder keeps a descriptor of its folder and opens files relative
 * to it: open comes first, then size_of, which leaves the file open, then read, which consumes it.
 * Names go through mkd_printable before they enter a message.
 */
#include "packaging/disks/mkd_confine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/common/names/dos_names.h"

namespace fs = std::filesystem;

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }
// The cast matters where char is signed: bytes 80h to FFh would be negative there and pass for
// control characters.
bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// The levels of path between its separators ('\' or '/').
std::vector<std::string> levels_of(const std::string& path) {
    // Starts with one level, so there is always at least one. Separators at the start, at the end
    // or side by side give empty levels: A\\B becomes A, an empty level and B, which the callers
    // refuse.
    std::vector<std::string> levels(1);
    for (char c : path) {
        if (is_separator(c))
            levels.emplace_back();
        else
            levels.back() += c;
    }
    return levels;
}

std::string quoted(const std::string& text) { return "\"" + mkd_printable(text) + "\""; }

std::string size_problem(uint64_t size, uint64_t limit) {
    return std::to_string(size) + " bytes, more than the " + std::to_string(limit) + " it may have";
}

}  // namespace

bool mkd_within(const fs::path& path, const fs::path& dir) {
    // Compares whole levels, so /a/bc does not lie in /a/b as it would by plain text. path lies in
    // dir when every level of dir was matched; links and .. are not resolved here.
    auto [d, p] = std::mismatch(dir.begin(), dir.end(), path.begin(), path.end());
    return d == dir.end();
}

bool mkd_read_all(int fd, uint64_t size, std::string& bytes) {
    // Sized in advance, so the caller must have bounded size. After a failure the part not read is
    // still zero bytes and must not be used.
    bytes.assign(size, '\0');
    for (uint64_t done = 0; done < size;) {
        ssize_t got = ::read(fd, bytes.data() + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        // A result of 0 is the end of the file, which comes too early while bytes are still
        // wanted. A size of 0 never enters the loop and succeeds.
        if (got <= 0) return false;
        done += static_cast<uint64_t>(got);
    }
    return true;
}

bool mkd_write_all(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string mkd_confined_path_problem(const std::string& path) {
    if (path.empty()) return "an empty name";
    if (std::any_of(path.begin(), path.end(), is_control)) return quoted(path) + " has a control character";
    if (is_separator(path[0])) return quoted(path) + " is not relative to its folder";
    if (path.find(':') != std::string::npos) return quoted(path) + " names a drive";
    for (const std::string& level : levels_of(path)) {
        if (level.empty()) return quoted(path) + " has an empty level";
        // Refused at any level, even where the path as a whole would stay inside, as in A\..\B.
        if (level == "." || level == "..") return quoted(path) + " leads out of its folder";
    }
    return {};
}

std::string mkd_dos_name_problem(const std::string& name) {
    if (name.empty()) return "an empty name";
    if (name == "." || name == "..") return quoted(name) + " leads out of its folder";
    switch (dos_check_name(name.data(), name.size())) {
    case DosNameCheck::ok:
        return {};
    case DosNameCheck::device:
        return quoted(name) + " is a DOS device name";
    case DosNameCheck::bad:
        break;
    }
    // Only the wording depends on this: the name is already refused, and when each character is
    // allowed the fault must lie in its form.
    bool chars_ok = std::all_of(name.begin(), name.end(), [](char c) { return c == '.' || dos_name_char(c); });
    return quoted(name) +
           (chars_ok ? " is not an 8.3 name DOS can hold" : " has a character DOS cannot hold in a name");
}

std::string mkd_dos_path_problem(const std::string& path, bool allow_dot) {
    if (path.empty()) return "an empty path";
    if (is_separator(path[0]) || path.find(':') != std::string::npos)
        return quoted(path) + " is not relative to the target";
    std::vector<std::string> levels = levels_of(path);
    for (size_t i = 0; i < levels.size(); ++i) {
        // Skips the dot of .\A.DAT only. A lone dot has no second level and is refused below, and
        // so is a dot further on, as in A\.\B.
        if (allow_dot && i == 0 && levels[i] == "." && levels.size() > 1) continue;
        std::string why = mkd_dos_name_problem(levels[i]);
        if (!why.empty()) return why;
    }
    return {};
}

std::string mkd_printable(std::string text) {
    std::replace_if(text.begin(), text.end(), is_control, '?');
    return text;
}

bool mkd_read_file(const fs::path& file, uint64_t limit, std::string& bytes, std::string& error) {
    const std::string name = mkd_printable(file.string());
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a pipe; the type is
    // then checked on the open descriptor, so the file examined is the one read.
    pc::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) {
        error = name + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = name + ": not a plain file";
        return false;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > limit) {
        error = name + ": " + size_problem(size, limit);
        return false;
    }
    if (!mkd_read_all(fd.get(), size, bytes)) {
        error = name + ": cannot be read";
        return false;
    }
    return true;
}

bool mkd_write_file(const fs::path& file, const std::string& bytes, std::string& error) {
    const std::string name = mkd_printable(file.string());
    std::error_code ec;
    // The result is not looked at, because a folder that could not be made lets the open below
    // fail with the reason.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    pc::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (!fd) {
        // ELOOP is what O_NOFOLLOW gives when the name itself is a link, and it gets its own
        // wording.
        error = name + (errno == ELOOP ? ": a link, and nothing is written through links" : ": cannot be written: ") +
                (errno == ELOOP ? "" : std::strerror(errno));
        return false;
    }
    if (!mkd_write_all(fd.get(), bytes)) {
        error = name + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    // Some file systems report a failed write only on close, so its result counts. release gives
    // up the descriptor first, which keeps it from being closed a second time.
    if (::close(fd.release()) != 0) {
        error = name + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool MkdFolder::open(const fs::path& dir, std::string& error) {
    dir_ = dir;
    std::error_code ec;
    canonical_ = fs::canonical(dir, ec);
    // An O_PATH descriptor cannot be read from; it serves as the starting point for opening files
    // beneath the folder.
    fd_ = pc::UniqueFd(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (ec || !fd_) {
        error = mkd_printable(dir.string()) + ": no such folder";
        return false;
    }
    return true;
}

bool MkdFolder::size_of(const std::string& rel_text, uint64_t& size, std::string& error) {
    std::string rel = rel_text;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    // Kept for the messages of read and why_not, which have no full path of their own.
    file_name_ = mkd_printable((dir_ / rel).string());
    file_ = pc::UniqueFd(pc::open_beneath(fd_.get(), rel, O_RDONLY | O_NONBLOCK, 0, pc::Links::inside));
    if (!file_ && errno == EXDEV) {
        // An absolute link that leads back inside: the kernel refuses to
        // follow it beneath the folder, so the file is taken by where it is.
        std::error_code ec;
        fs::path real = fs::canonical(dir_ / rel, ec);
        // The folder itself is left out, as its relative path would be a mere dot and no file.
        if (!ec && mkd_within(real, canonical_) && real != canonical_)
            file_ = pc::UniqueFd(pc::open_beneath(fd_.get(), real.lexically_relative(canonical_).string(),
                                                  O_RDONLY | O_NONBLOCK, 0, pc::Links::inside));
        // The calls above may have changed errno, and the message below is chosen from it.
        if (!file_) errno = EXDEV;
    }
    struct stat st {};
    if (!file_ || ::fstat(file_.get(), &st) != 0) {
        error = errno == ENOENT ? file_name_ + ": no such file" : why_not(rel, errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = file_name_ + ": not a plain file";
        return false;
    }
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool MkdFolder::read(uint64_t size, std::string& bytes, std::string& error) {
    bool done = file_ && mkd_read_all(file_.get(), size, bytes);
    // Closed whether or not the read succeeded, so each read needs its own size_of before it;
    // without one it returns false.
    file_ = pc::UniqueFd();
    if (!done) error = file_name_ + ": cannot be read";
    return done;
}

// Walks rel from the folder down, for a/b/c looking at a, a/b and a/b/c, and names the first link
// that leads outside. If there is none, the system's text is used. error_number is handed in
// because the calls made here can overwrite errno.
std::string MkdFolder::why_not(const std::string& rel, int error_number) const {
    std::string prefix;
    for (const std::string& level : levels_of(rel)) {
        prefix = pc::join_rel(prefix, level);
        struct stat st {};
        if (::fstatat(fd_.get(), prefix.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) break;
        if (!S_ISLNK(st.st_mode)) continue;
        std::error_code ec;
        // The weak form also resolves a link whose target does not exist, so a dangling link to
        // the outside is still named.
        fs::path real = fs::weakly_canonical(dir_ / prefix, ec);
        if (!ec && mkd_within(real, canonical_)) continue;
        std::string target(256, '\0');
        ssize_t n = ::readlinkat(fd_.get(), prefix.c_str(), target.data(), target.size());
        // readlinkat writes no ending zero, so the text is cut to the length it returned; a target
        // over 256 bytes is shown shortened.
        target.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return mkd_printable((dir_ / prefix).string()) + ": a link that leads out of " + mkd_printable(dir_.string()) +
               " (to " + mkd_printable(target) + ")";
    }
    return file_name_ + ": " + std::strerror(error_number);
}
