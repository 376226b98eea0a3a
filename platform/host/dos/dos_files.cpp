// Handle files: open, create, read, write, seek, close, and the operations
// on names (access, unlink, rename, chmod).
//
// Every host path is opened beneath the drive's root handle
// (platform/formats/host_beneath.h). Reading follows symbolic links that
// stay inside the drive; anything that makes, changes or removes a file
// goes through no link: a link on the way to the entry, or the entry itself
// being a link, fails the call as access denied would. Deleting or renaming
// a link entry itself is allowed: that changes the link's folder, never its
// target.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/host/dos/dos_state.h"

namespace pc {
using dos::IoOp;
namespace {

// The owner's write bit alone stands for the DOS read-only attribute.
bool read_only(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// The root-relative path of what r names, a link at its end replaced by its
// target; nullopt for a link whose target is not inside the drive.
std::optional<std::string> target_of(const dos::Resolved& r) {
    if (!r.link) return r.rel();
    return dos::link_target(r.root_fd(), r.disk->folder, r.rel());
}

// The status of the existing entry r names, links inside followed.
bool stat_target(const dos::Resolved& r, struct stat& st) {
    if (!r.exists) return false;
    const std::optional<std::string> target = target_of(r);
    return target && stat_beneath(r.root_fd(), *target, Links::inside, st);
}

// The DOS flag word: access 0001h read, 0002h write, 0004h read-write;
// 0100h make a missing file, 0200h empty an existing one, 0400h (with 0100h)
// only a new file; 8000h (binary) and 4000h (text) change nothing here.
constexpr uint16_t kFlagRead = 0x0001, kFlagWrite = 0x0002, kFlagReadWrite = 0x0004;
constexpr uint16_t kFlagCreate = 0x0100, kFlagTruncate = 0x0200, kFlagExclusive = 0x0400;
// The write bit of a mode word. When it is clear, file_open makes a new file read-only and
// file_chmod takes write access away.
constexpr uint16_t kModeWrite = 0x0080;
constexpr uint16_t kAttrReadOnly = 0x01, kAttrVolume = 0x08, kAttrDirectory = 0x10;

}  // namespace

int Dos::Impl::open_for_reading(const char* path) {
    std::optional<dos::Resolved> r = drives.resolve(path);
    if (!r || !r->exists) return -1;
    const std::optional<std::string> target = target_of(*r);
    if (!target) return -1;
    // O_NONBLOCK: a FIFO in the folder must not stop the machine; regular
    // files ignore it.
    UniqueFd fd(open_beneath(r->root_fd(), *target, O_RDONLY | O_NONBLOCK, 0, Links::inside));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return fd.release();
}

int16_t Dos::Impl::open(const char* path, const OpenRequest& request) {
    if (!path || request.access < 0 || request.access > 2) return -1;
    std::optional<dos::Resolved> r = drives.resolve(path);
    if (!r) return -1;
    const bool writes = request.access != 0;
    const int access = request.access == 0 ? O_RDONLY : request.access == 1 ? O_WRONLY : O_RDWR;
    UniqueFd fd;
    if (r->exists) {
        if (request.create && request.exclusive) return -1;
        if (!writes && !request.set_attributes) {
            fd = UniqueFd(open_for_reading(path));
            if (!fd) return -1;
        } else {
            // A file to change: no link at its name or on the way to it.
            if (r->link || r->via_link) return -1;
            fd = UniqueFd(open_beneath(r->root_fd(), r->rel(), access | O_NONBLOCK, 0, Links::none));
            struct stat st {};
            if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
            if (writes && read_only(st)) return -1;
            if (writes && request.truncate && ::ftruncate(fd.get(), 0) != 0) return -1;
            if (request.set_attributes && request.read_only) ::fchmod(fd.get(), st.st_mode & 07555);
        }
    } else {
        if (!request.create || r->via_link) return -1;
        fd = UniqueFd(open_beneath(r->root_fd(), r->rel(), access | O_CREAT | O_EXCL, request.read_only ? 0444 : 0644,
                                   Links::none));
        if (!fd) return -1;
        r->names().note_made(r->root_fd(), r->parent, dos::HostEntry{r->name, false, false});
    }
    dos::OpenFile file;
    file.fd = fd.get();
    file.position = std::make_shared<uint64_t>(0);
    file.owner = current_program_id();
    file.drive = r->letter;
    file.readable = request.access != 1;
    file.writable = writes;
    file.stream = request.stream;
    const int16_t handle = handles.add(file);
    if (handle >= 0) fd.release();
    return handle;
}

long Dos::Impl::write(dos::OpenFile& file, const char* data, std::size_t n) {
    // Bytes past the end of the file take room on a drive that fills up;
    // on any other drive a write needs no size.
    if (!file.position) return -1;  // a device copy: no file to write
    uint64_t& position = *file.position;
    if (faults.limits_room(file.drive)) {
        struct stat st {};
        if (::fstat(file.fd, &st) != 0) return -1;
        const uint64_t end = position + n;
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        if (end > size) {
            const uint64_t growth = end - size;
            const uint64_t room = faults.take_room(file.drive, growth);
            const uint64_t missing = growth - room;
            n = missing >= n ? 0 : n - static_cast<std::size_t>(missing);
        }
    }
    std::size_t done = 0;
    bool failed = false;
    while (done < n) {
        const ssize_t w = ::pwrite(file.fd, data + done, n - done, static_cast<off_t>(position + done));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) failed = errno != ENOSPC && errno != EFBIG;  // a full disk writes fewer
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    position += done;
    if (done == 0 && failed) return -1;
    return static_cast<long>(done);
}

long Dos::Impl::read(dos::OpenFile& file, char* data, std::size_t n) {
    if (!file.position) return -1;  // a device copy: no file to read
    uint64_t& position = *file.position;
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(file.fd, data + done, n - done, static_cast<off_t>(position + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && done == 0) return -1;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    position += done;
    return static_cast<long>(done);
}

bool Dos::Impl::close_handle(int16_t handle) {
    std::optional<dos::OpenFile> file = handles.take(handle);
    if (!file) return false;
    return file->fd < 0 || ::close(file->fd) == 0;  // a device copy holds no descriptor
}

bool Dos::Impl::duplicate(int16_t handle, dos::OpenFile& copy) {
    if (const dos::OpenFile* file = handles.find(handle)) {
        if (file->stream) return false;
        copy = *file;
        if (file->fd >= 0) {
            copy.fd = ::fcntl(file->fd, F_DUPFD_CLOEXEC, 0);  // the copy shares file.position, as DOS's copy does
            if (copy.fd < 0) return false;
        }
    } else if (handle >= 0 && handle < dos::HandleTable::kFirst) {
        copy = dos::OpenFile{};
        copy.device = handle;
    } else {
        return false;
    }
    copy.owner = current_program_id();
    return true;
}

int16_t Dos::file_open(const char* path, uint16_t flags, uint16_t mode) {
    if (impl_->faults.hit(IoOp::open)) return -1;
    Impl::OpenRequest request;
    switch (flags & (kFlagRead | kFlagWrite | kFlagReadWrite)) {
    case kFlagRead:
        request.access = 0;
        break;
    case kFlagWrite:
        request.access = 1;
        break;
    case kFlagReadWrite:
        request.access = 2;
        break;
    default:
        return -1;
    }
    request.create = (flags & kFlagCreate) != 0;
    request.truncate = (flags & kFlagTruncate) != 0;
    request.exclusive = (flags & kFlagExclusive) != 0;
    request.read_only = (mode & kModeWrite) == 0;
    return impl_->open(path, request);
}

int16_t Dos::file_creat(const char* path, uint16_t attrib) {
    if (impl_->faults.hit(IoOp::creat)) return -1;
    // Volume labels and directories cannot be made as files; mkdir makes directories.
    if (attrib & (kAttrVolume | kAttrDirectory)) return -1;
    Impl::OpenRequest request;
    request.access = 2;
    request.create = true;
    request.truncate = true;
    request.read_only = (attrib & kAttrReadOnly) != 0;
    request.set_attributes = true;
    return impl_->open(path, request);
}

uint16_t Dos::file_read(int16_t handle, void* buf, uint16_t count) {
    if (impl_->faults.hit(IoOp::read)) return FILE_IO_ERROR;
    dos::OpenFile* file = impl_->handles.find(handle);
    // A null buffer is accepted only together with a count of 0.
    if (!file || file->stream || !file->readable || (!buf && count)) return FILE_IO_ERROR;
    const long got = impl_->read(*file, static_cast<char*>(buf), count);
    return got < 0 ? FILE_IO_ERROR : static_cast<uint16_t>(got);
}

uint16_t Dos::file_write(int16_t handle, const void* buf, uint16_t count) {
    if (impl_->faults.hit(IoOp::write)) return FILE_IO_ERROR;
    dos::OpenFile* file = impl_->handles.find(handle);
    if (!file || file->stream || !file->writable || (!buf && count)) return FILE_IO_ERROR;
    if (count == 0) return 0;
    const long done = impl_->write(*file, static_cast<const char*>(buf), count);
    return done < 0 ? FILE_IO_ERROR : static_cast<uint16_t>(done);
}

int16_t Dos::file_close(int16_t handle) {
    const bool fault = impl_->faults.hit(IoOp::close);
    dos::OpenFile* file = impl_->handles.find(handle);
    if (!file || file->stream) return -1;
    const bool closed = impl_->close_handle(handle);  // the descriptor goes even on a fault
    return (closed && !fault) ? 0 : -1;
}

int16_t Dos::dup(int16_t handle) {
    dos::OpenFile copy;
    if (!impl_->duplicate(handle, copy)) return -1;
    const int16_t h = impl_->handles.add(copy);
    if (h < 0 && copy.fd >= 0) ::close(copy.fd);
    return h;
}

int16_t Dos::dup2(int16_t handle, int16_t target) {
    if (target < 0 || target > dos::HandleTable::kLast) return -1;
    if (const dos::OpenFile* old = impl_->handles.find(target); old && old->stream) return -1;
    dos::OpenFile copy;
    if (!impl_->duplicate(handle, copy)) return -1;
    std::optional<dos::OpenFile> old = impl_->handles.put(target, copy);
    if (old && old->fd >= 0) ::close(old->fd);
    return 0;
}

bool Dos::redirected(int16_t handle) {
    const dos::OpenFile* file = handle < dos::HandleTable::kFirst ? impl_->handles.find(handle) : nullptr;
    return file != nullptr && file->fd >= 0;
}

int32_t Dos::file_seek(int16_t handle, int32_t pos, int16_t whence) {
    if (impl_->faults.hit(IoOp::seek)) return -1;
    dos::OpenFile* file = impl_->handles.find(handle);
    if (!file || file->stream || !file->position || whence < 0 || whence > 2) return -1;
    int64_t base = 0;
    if (whence == 1) {
        base = static_cast<int64_t>(*file->position);
    } else if (whence == 2) {
        struct stat st {};
        if (::fstat(file->fd, &st) != 0) return -1;
        base = st.st_size;
    }
    const int64_t at = base + pos;
    if (at < 0 || at > INT32_MAX) return -1;
    *file->position = static_cast<uint64_t>(at);
    return static_cast<int32_t>(at);
}

int16_t Dos::file_access(const char* path, int16_t mode) {
    if (!path) return -1;
    std::optional<dos::Resolved> r = impl_->drives.resolve(path);
    struct stat st {};
    if (!r || !stat_target(*r, st)) return -1;
    if ((mode & 2) && S_ISREG(st.st_mode) && read_only(st)) return -1;
    return 0;
}

int16_t Dos::file_unlink(const char* path) {
    if (impl_->faults.hit(IoOp::unlink) || !path) return -1;
    std::optional<dos::Resolved> r = impl_->drives.resolve(path);
    struct stat st {};
    if (!r || !stat_target(*r, st) || !S_ISREG(st.st_mode) || read_only(st)) return -1;
    UniqueFd folder(r->open_parent());
    if (!folder || ::unlinkat(folder.get(), r->name.c_str(), 0) != 0) return -1;
    r->names().note_removed(r->root_fd(), r->parent, r->name);
    return 0;
}

int16_t Dos::file_rename(const char* old_path, const char* new_path) {
    if (impl_->faults.hit(IoOp::rename) || !old_path || !new_path) return -1;
    std::optional<dos::Resolved> from = impl_->drives.resolve(old_path);
    std::optional<dos::Resolved> to = impl_->drives.resolve(new_path);
    if (!from || !from->exists || from->parts.empty()) return -1;
    if (!to || to->exists || from->letter != to->letter) return -1;
    UniqueFd from_folder(from->open_parent());
    UniqueFd to_folder(to->open_parent());
    if (!from_folder || !to_folder) return -1;
    // RENAME_NOREPLACE: a name that appears meanwhile is not overwritten either.
    if (::renameat2(from_folder.get(), from->name.c_str(), to_folder.get(), to->name.c_str(), RENAME_NOREPLACE) != 0) {
        return -1;
    }
    from->names().note_removed(from->root_fd(), from->parent, from->name);
    to->names().note_made(to->root_fd(), to->parent, dos::HostEntry{to->name, from->is_folder, from->link});
    return 0;
}

int16_t Dos::file_chmod(const char* path, uint16_t mode) {
    if (impl_->faults.hit(IoOp::chmod) || !path) return -1;
    std::optional<dos::Resolved> r = impl_->drives.resolve(path);
    if (!r || !r->exists || r->link || r->via_link) return -1;
    UniqueFd fd(open_beneath(r->root_fd(), r->rel(), O_PATH, 0, Links::none));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const mode_t bits = st.st_mode & 07777;
    const mode_t next = (mode & kModeWrite) ? (bits | S_IWUSR) : (bits & ~mode_t{0222});
    // The file the descriptor holds, not whatever bears its name by now.
    const std::string held = "/proc/self/fd/" + std::to_string(fd.get());
    return ::chmod(held.c_str(), next) == 0 ? 0 : -1;
}

}  // namespace pc
