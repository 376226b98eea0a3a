// The Dos object: its drives, directories, free space, faults and the
// programs' files.
#include "platform/host/dos/dos_machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/host/dos/dos_free_space.h"
#include "platform/common/names/dos_names.h"
#include "platform/formats/dos_path_text.h"
#include "platform/host/dos/dos_state.h"

namespace pc {
namespace {

Dos* g_active = nullptr;

// The folder r names, links inside followed; -1 when it is none.
int open_folder(const dos::Resolved& r) {
    if (!r.exists) return -1;
    const std::optional<std::string> target =
        r.link ? dos::link_target(r.root_fd(), r.disk->folder, r.rel()) : std::optional<std::string>(r.rel());
    if (!target) return -1;
    // O_DIRECTORY makes a plain file fail here, and O_PATH is enough because callers only need to
    // know that the folder can be reached.
    return open_beneath(r.root_fd(), *target, O_PATH | O_DIRECTORY, 0, Links::inside);
}

}  // namespace

Dos::Dos(std::vector<DriveConfig> drives, const std::string& start_cwd) : impl_(std::make_unique<Impl>()) {
    // Drives are mapped before the current one is chosen, since that choice depends on which
    // letters exist.
    for (const DriveConfig& config : drives) impl_->drives.map(config);
    if (start_cwd.empty()) {
        if (!impl_->drives.set_current('C' - 'A')) {
            // The condition does the work: the loop stops at the first letter set_current accepts,
            // or after Z: when none is.
            for (int d = 0; d < 26 && !impl_->drives.set_current(d); ++d) {}
        }
        return;
    }
    std::optional<dos::ParsedPath> parsed = dos::parse_dos_path(start_cwd);
    // The start directory must carry a drive letter. The chdir here is the member function, so it
    // sets the drive's own directory and leaves the host process's working directory alone.
    if (!parsed || parsed->drive < 0 || !impl_->drives.set_current(parsed->drive) || chdir(start_cwd.c_str()) != 0) {
        throw std::invalid_argument("\"" + start_cwd + "\" is no directory of a mapped drive");
    }
}

Dos::~Dos() {
    // Streams are flushed while their handles are still open; closing the handles first would lose
    // buffered text.
    for (auto& [ptr, stream] : impl_->streams) impl_->flush(*stream);
    impl_->streams.clear();
    // all() returns a separate list of numbers, so closing handles inside the loop does not
    // disturb the iteration.
    for (int16_t h : impl_->handles.all()) impl_->close_handle(h);
    if (g_active == this) g_active = nullptr;
}

Dos* Dos::active() { return g_active; }
void Dos::set_active(Dos* dos) { g_active = dos; }

// ---- drives

void Dos::map_drive(const DriveConfig& config) {
    impl_->drives.map(config);
    // A negative current drive means none is chosen yet, so a drive mapped then becomes the
    // current one; later mappings leave the choice alone.
    if (impl_->drives.current() < 0) impl_->drives.set_current(dos_upper(config.letter) - 'A');
}

void Dos::unmap_drive(char letter) { impl_->drives.unmap(letter); }
bool Dos::is_mapped(char letter) const { return impl_->drives.find(letter) != nullptr; }
bool Dos::swap_disk(char letter) { return impl_->drives.swap_disk(letter); }

void Dos::set_free_kb(char letter, std::optional<uint32_t> kb) {
    if (dos::Drive* drive = impl_->drives.find(letter)) drive->free_kb = kb;
}

std::optional<std::filesystem::path> Dos::drive_dir(char letter) const {
    const dos::Drive* drive = impl_->drives.find(letter);
    if (!drive) return std::nullopt;
    return drive->root();
}

// An existing entry is opened and its host path read back from the descriptor, so links are
// already replaced by their targets. For a missing entry the parent folder is opened instead and
// the name appended. The descriptor is closed on return, so the path describes only that moment.
std::optional<std::filesystem::path> Dos::resolve(const char* dos_path) const {
    if (!dos_path) return std::nullopt;
    std::optional<dos::Resolved> r = impl_->drives.resolve(dos_path);
    if (!r) return std::nullopt;
    if (r->exists) {
        const std::optional<std::string> target =
            r->link ? dos::link_target(r->root_fd(), r->disk->folder, r->rel()) : std::optional<std::string>(r->rel());
        if (!target) return std::nullopt;
        // O_PATH names the entry without opening it for reading, so a file without read permission
        // still resolves.
        UniqueFd fd(open_beneath(r->root_fd(), *target, O_PATH, 0, Links::inside));
        if (!fd) return std::nullopt;
        return dos::path_of_fd(fd.get());
    }
    UniqueFd folder(open_beneath(r->root_fd(), r->parent, O_PATH | O_DIRECTORY, 0, Links::inside));
    if (!folder) return std::nullopt;
    std::optional<std::filesystem::path> at = dos::path_of_fd(folder.get());
    if (!at) return std::nullopt;
    return *at / r->name;
}

std::optional<std::string> Dos::read_head(const char* dos_path, std::size_t n, uint64_t* size) {
    if (!dos_path) return std::nullopt;
    // open_for_reading accepts only regular files and does not touch the fault counters, which
    // keeps this call out of io_count.
    UniqueFd fd(impl_->open_for_reading(dos_path));
    if (!fd) return std::nullopt;
    if (size) {
        // The size comes from the descriptor that is read below, so both describe the same file
        // even if the name is replaced meanwhile.
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) return std::nullopt;
        *size = static_cast<uint64_t>(st.st_size);
    }
    std::string head(n, '\0');
    std::size_t got = 0;
    // A read may return fewer bytes than asked, so it repeats until n bytes or the end of the
    // file. With n 64 and a 10-byte file, got ends at 10 and the resize drops the 54 zero bytes.
    while (got < n) {
        const ssize_t r = ::read(fd.get(), head.data() + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return std::nullopt;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    head.resize(got);
    return head;
}

uint64_t Dos::folder_listings() const { return impl_->drives.listings(); }

std::optional<std::string> Dos::full_dos_path(const char* dos_path) const {
    if (!dos_path) return std::nullopt;
    std::optional<dos::Resolved> r = impl_->drives.resolve(dos_path);
    if (!r) return std::nullopt;
    return std::string(1, r->letter) + ":\\" + dos::join_dos_parts(r->parts);
}

// ---- drives and directories

int16_t Dos::getdisk() const {
    const int current = impl_->drives.current();
    // 0 is the number of A:, and also the answer when no drive is current.
    return static_cast<int16_t>(current < 0 ? 0 : current);
}

int16_t Dos::setdisk(int16_t drive) {
    impl_->drives.set_current(drive);  // an unmapped drive leaves the current one
    return 26;                         // drive letters up to Z:
}

void Dos::getdfree(uint8_t drive, DiskFree* df) const {
    if (!df) return;
    // 0 means the current drive and 1 is A:, so 3 gives index 2, which is C:. The range check on
    // the next line also catches the -1 of a machine with no current drive.
    const int index = drive == 0 ? impl_->drives.current() : drive - 1;
    const dos::Drive* d = index >= 0 && index < 26 ? impl_->drives.find(static_cast<char>('A' + index)) : nullptr;
    struct statvfs vfs {};
    if (!d || ::fstatvfs(d->current().root.get(), &vfs) != 0) {
        *df = dos::no_drive_figures();
        return;
    }
    // f_bavail leaves out blocks reserved for privileged users, and both block counts are in units
    // of f_frsize, not f_bsize.
    uint64_t free_bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    uint64_t total_bytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    if (d->free_kb) {
        free_bytes = static_cast<uint64_t>(*d->free_kb) * 1024;
        // A set amount may exceed the host disk; the total then rises to match it.
        if (total_bytes < free_bytes) total_bytes = free_bytes;
    }
    *df = dos::free_space_figures(free_bytes, total_bytes);
}

int16_t Dos::mkdir(const char* path) {
    if (impl_->faults.hit(dos::IoOp::mkdir) || !path) return -1;
    std::optional<dos::Resolved> r = impl_->drives.resolve(path);
    if (!r || r->exists || r->parts.empty() || r->via_link) return -1;
    // The length is checked before anything is made, with the same limit as chdir, so no directory
    // is made here that chdir would refuse as too long.
    if (dos::join_dos_parts(r->parts).size() > DOS_DIR_MAX) return -1;
    UniqueFd folder(r->open_parent());
    if (!folder || ::mkdirat(folder.get(), r->name.c_str(), 0755) != 0) return -1;
    // The name cache is told only after the host call succeeded; otherwise it would list a folder
    // that does not exist.
    r->names().note_made(r->root_fd(), r->parent, dos::HostEntry{r->name, true, false});
    return 0;
}

int16_t Dos::rmdir(const char* path) {
    if (impl_->faults.hit(dos::IoOp::rmdir) || !path) return -1;
    std::optional<dos::Resolved> r = impl_->drives.resolve(path);
    if (!r || !r->exists || r->parts.empty() || r->link || r->via_link || !r->is_folder) return -1;
    // As DOS: the current directory of its drive stays.
    if (impl_->drives.find(r->letter)->cwd == r->parts) return -1;
    UniqueFd folder(r->open_parent());
    // AT_REMOVEDIR makes unlinkat act as rmdir, so the host refuses a folder that still has
    // entries.
    if (!folder || ::unlinkat(folder.get(), r->name.c_str(), AT_REMOVEDIR) != 0) return -1;
    r->names().note_removed(r->root_fd(), r->parent, r->name);
    return 0;
}

int16_t Dos::chdir(const char* path) {
    if (!path) return -1;
    std::optional<dos::Resolved> r = impl_->drives.resolve(path);
    // The folder is opened only as a test and closed at once; the drive keeps its directory as
    // path parts, not as a descriptor.
    if (!r || !UniqueFd(open_folder(*r))) return -1;
    if (dos::join_dos_parts(r->parts).size() > DOS_DIR_MAX) return -1;
    // This changes the directory of the drive named in the path, not the current drive: with C:
    // current, a change to D:\X leaves C: current.
    impl_->drives.find(r->letter)->cwd = r->parts;
    return 0;
}

int16_t Dos::getcwd(int16_t drive, char* buf) const {
    const int index = drive == 0 ? impl_->drives.current() : drive - 1;
    const dos::Drive* d = index >= 0 && index < 26 ? impl_->drives.find(static_cast<char>('A' + index)) : nullptr;
    if (!d || !buf) return -1;
    const std::string text = dos::join_dos_parts(d->cwd);
    // The text has no drive letter or leading backslash. chdir limits it to DOS_DIR_MAX
    // characters, so buf needs room for one more, the final zero.
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return 0;
}

// ---- programs

void Dos::close_files_of(int program_id) {
    // The streams are collected first, so text_close can remove entries from the map without
    // breaking the iteration.
    std::vector<TextStream*> owned;
    for (auto& [ptr, stream] : impl_->streams) {
        if (stream->owner == program_id) owned.push_back(ptr);
    }
    for (TextStream* s : owned) text_close(s);
    // Runs after the streams are closed, on what is left. The list includes standard handles this
    // program redirected, so its redirections end with it.
    for (int16_t h : impl_->handles.handles_of(program_id)) impl_->close_handle(h);
}

int Dos::open_count() const { return impl_->handles.count(); }

// ---- faults

void Dos::fail_io(dos::IoOp op, int nth) { impl_->faults.fail_nth(op, nth); }
// The letter is folded to upper case, so 'c' and 'C' limit the same drive.
void Dos::fill_disk_after(char letter, uint64_t bytes) { impl_->faults.fill_after(dos_upper(letter), bytes); }
void Dos::cut_power_after(uint64_t operations) { impl_->faults.cut_power_after(operations); }
uint64_t Dos::io_count() const { return impl_->faults.count(); }
void Dos::clear_faults() { impl_->faults.clear(); }

}  // namespace pc
