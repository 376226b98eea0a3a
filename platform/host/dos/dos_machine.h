#pragma once
// The DOS of the emulated PC: drive letters mapped to host folders, DOS path
// rules, handle files, text streams, directories and free space.
//
// The machine owns one Dos and makes it the active one (Dos::set_active);
// the free functions of platform/dos.h for files, text streams, drives and
// directories act on the active Dos. Everything that turns a DOS path into a
// host path goes through Dos::resolve.
//
// Rules of this DOS:
// - Drives A: to Z:. A drive holds a list of disks (host folders); the first
//   is in the drive at start. swap_disk puts in the next one and wraps from
//   the last back to the first; the drive's current directory goes back to
//   its root, as with a new disk.
// - Paths: an optional "X:" prefix (relative to that drive's current
//   directory unless a backslash follows), "\" or "/" as separators, "." and
//   ".."; ".." at a root stays at the root. Whole paths longer than 79
//   characters, or a directory path longer than 63 characters once made
//   absolute (DOS_PATH_MAX and DOS_DIR_MAX of platform/dos_limits.h), are
//   refused.
// - Names: strict 8.3. A component is 1-8 name characters, optionally "." and
//   1-3 extension characters (a trailing "." alone is dropped). Letters,
//   digits, bytes 80h-FFh and ! # $ % & ' ( ) - @ ^ _ ` { } ~ are name
//   characters; anything else (blank, control characters, * ? " < > | + , ;
//   = [ ] :) makes the path invalid. Longer names are refused, not cut.
// - Lookup on the host compares names without regard to case; names that
//   DOS makes (files, directories, rename targets) are made in upper case.
//   A host entry whose name is no valid 8.3 name cannot be reached.
// - Confinement: no path leaves its drive's host folder. Each drive's
//   folder is held open, and the kernel resolves every host path beneath
//   that handle in the call that opens it. A symbolic link inside a drive
//   is followed for reading only when its target lies inside the same drive
//   folder; any other link (and a dangling one) is treated as absent and
//   cannot be made over either. Nothing is made, written, renamed or
//   deleted through a link: a link at the name or on the way to it fails
//   the call (a link entry itself may be deleted or renamed).
// - Names: each disk keeps DOS's names of the host folders it has listed
//   (dos_name_cache.h), so a lookup lists a folder only when it changed.
// - Read-only attribute = the owner write bit of the host file. It is
//   enforced here from the mode bits (the process may run as root).
// - Handles 0-4 are the standard devices and are not served by file_read /
//   file_write (FILE_IO_ERROR) until dos_dup2 makes one of them a copy of a
//   file handle: then it is that file (standard output written to it) until
//   it is made the device again or closed. The nested programs share one
//   table, so a child run meanwhile writes its standard output there too.
//   Files get handles from 5 up; each program
//   (pc::current_program_id) may hold 15 open files or text streams, the 20
//   entries of a DOS handle table less the 5 devices. A program's files and
//   streams are flushed and closed when it ends (close_files_of).
// - The archive attribute has no host equivalent and is not kept.
// - Text streams: a read error ends text_gets with null but leaves text_eof
//   clear, so a caller can tell it from the end of the file; text_close of a
//   writing stream gives -1 when any flush or the close failed.
// - Free space: see dos_free_space.h for the figures of dos_getdfree.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host/dos/dos_drive_config.h"
#include "platform/host/dos/dos_faults.h"

namespace pc {

// The program now running on the machine (its files are tagged with it).
// Implemented by the programs runtime.
int current_program_id();

class Dos {
  public:
    // Maps the drives and makes start_cwd ("C:\\GAMES", "C:") the current
    // drive and directory; an empty start_cwd means the root of C: when C:
    // is mapped, else of the first mapped drive. Throws
    // std::invalid_argument naming the problem when a drive config is bad
    // (letter, no disk, a folder that is not a directory) or start_cwd is
    // not a directory of a mapped drive.
    explicit Dos(std::vector<DriveConfig> drives = {}, const std::string& start_cwd = {});
    ~Dos();  // closes every host file still open
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // The Dos that the platform/dos.h functions act on (null: none, and they fail).
    static Dos* active();
    static void set_active(Dos* dos);

    // ---- drives
    // Maps (or remaps) a drive; its current directory becomes its root.
    // Throws std::invalid_argument as the constructor does.
    void map_drive(const DriveConfig& config);
    void unmap_drive(char letter);
    bool is_mapped(char letter) const;
    // Next disk of the drive's list, wrapping to the first; false when unmapped.
    bool swap_disk(char letter);
    // Free KB the drive reports; nullopt: the host's real free space.
    void set_free_kb(char letter, std::optional<uint32_t> kb);
    // Host folder of the disk now in the drive.
    std::optional<std::filesystem::path> drive_dir(char letter) const;
    // The host path a DOS path names, or nullopt when the path is invalid,
    // its drive is unmapped, a directory on the way does not exist, or it
    // would leave the drive. The last component need not exist: then the
    // result ends in its upper-case name, where DOS would make it.
    std::optional<std::filesystem::path> resolve(const char* dos_path) const;
    // Up to n first bytes of the regular file at a DOS path (links inside
    // the drive followed), read beneath the drive's root; nullopt when it
    // cannot be read. Counts as no I/O operation.
    // The file's whole size goes to *size when given.
    std::optional<std::string> read_head(const char* dos_path, std::size_t n, uint64_t* size = nullptr);
    // Host folder listings this DOS has taken (its name cache's misses).
    uint64_t folder_listings() const;
    // The absolute DOS form of a path ("C:\\GAMES\\X.TXT"), or nullopt as resolve.
    std::optional<std::string> full_dos_path(const char* dos_path) const;

    // ---- the operations of platform/dos.h
    int16_t file_open(const char* path, uint16_t flags, uint16_t mode);
    int16_t file_creat(const char* path, uint16_t attrib);
    uint16_t file_read(int16_t handle, void* buf, uint16_t count);
    uint16_t file_write(int16_t handle, const void* buf, uint16_t count);
    int16_t file_close(int16_t handle);
    int32_t file_seek(int16_t handle, int32_t pos, int16_t whence);
    int16_t file_access(const char* path, int16_t mode);
    int16_t file_unlink(const char* path);
    int16_t file_rename(const char* old_path, const char* new_path);
    int16_t file_chmod(const char* path, uint16_t mode);
    int16_t dup(int16_t handle);
    int16_t dup2(int16_t handle, int16_t target);
    // True when standard handle 0-4 now refers to a file.
    bool redirected(int16_t handle);

    TextStream* text_open(const char* path, const char* mode);
    char* text_gets(char* buf, int16_t n, TextStream* stream);
    int16_t text_eof(TextStream* stream);
    int16_t text_puts(const char* str, TextStream* stream);
    int16_t text_close(TextStream* stream);

    int16_t getdisk() const;
    int16_t setdisk(int16_t drive);
    void getdfree(uint8_t drive, DiskFree* df) const;
    int16_t mkdir(const char* path);
    int16_t rmdir(const char* path);
    int16_t chdir(const char* path);
    int16_t getcwd(int16_t drive, char* buf) const;

    // ---- programs
    // Flushes and closes every file and text stream that program_id opened.
    void close_files_of(int program_id);
    // Files and text streams open now (all programs).
    int open_count() const;

    // ---- faults (counted over the operations above)
    // Counted kinds: open (file_open, text_open), creat (file_creat), read
    // (file_read, each buffer fill of a text stream), write (file_write, each
    // buffer flush of a text stream), close (file_close, text_close), seek,
    // unlink, rename, chmod, mkdir, rmdir.
    // The nth (1-based) operation of kind op from now fails (any: of every kind).
    void fail_io(dos::IoOp op, int nth);
    // Writes to the drive stop once its files have grown by `bytes` more bytes
    // (rewriting bytes a file has takes no room). The free space that
    // dos_getdfree reports is not changed by it.
    void fill_disk_after(char letter, uint64_t bytes);
    // The power goes after `operations` more operations: the next one throws
    // dos::PowerCut and every later one fails without touching the disk.
    void cut_power_after(uint64_t operations);
    uint64_t io_count() const;
    void clear_faults();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc
