#pragma once
// DOS and BIOS services: handle files, text streams, drives and free space,
// running programs, interrupt vectors, program exit and restart, extended
// memory and the XMS driver. Paths are DOS paths, relative to the current
// drive and directory. Failure is -1 unless said otherwise.
#include <cstdint>

#include "platform/far.h"
#include "platform/interrupts.h"

// ---- handle files --------------------------------------------------------

inline constexpr uint16_t FILE_READ_EXISTING = 0x8001;  // read, existing file
inline constexpr uint16_t FILE_WRITE_CREATE = 0x8302;   // write, emptied or made
inline constexpr uint16_t FILE_RDWR_EXISTING = 0x8404;  // read and write, existing file
inline constexpr uint16_t FILE_MODE_RW = 0x180;         // permission: not read-only
inline constexpr uint16_t FILE_ATTR_ARCHIVE = 0x20;

// Failure value of the byte-count results of file_read and file_write.
inline constexpr uint16_t FILE_IO_ERROR = 0xFFFF;

// Opens path with one of the flag words above; no byte translation. mode is
// the permission of a file that FILE_WRITE_CREATE makes (FILE_MODE_RW: an
// ordinary writable file; without the write bit: read-only). Handle or -1.
int16_t file_open(const char* path, uint16_t flags, uint16_t mode = FILE_MODE_RW);
// Makes or empties path with the given attribute and opens it read-write.
int16_t file_creat(const char* path, uint16_t attrib);
// Bytes read (0 at the end) or FILE_IO_ERROR.
uint16_t file_read(int16_t handle, void* buf, uint16_t count);
// Bytes written, fewer on a full disk, or FILE_IO_ERROR.
uint16_t file_write(int16_t handle, const void* buf, uint16_t count);
// The same transfers to and from far memory.
uint16_t file_read_far(int16_t handle, FarPtr buf, uint16_t count);
uint16_t file_write_far(int16_t handle, FarPtr buf, uint16_t count);
int16_t file_close(int16_t handle);
inline constexpr int16_t FILE_SEEK_SET = 0;
inline constexpr int16_t FILE_SEEK_END = 2;  // pos from the end: file_seek(h, 0, FILE_SEEK_END) is the size
// New position from the start, or -1.
int32_t file_seek(int16_t handle, int32_t pos, int16_t whence);
// mode 0: 0 if path exists.
int16_t file_access(const char* path, int16_t mode);
// 0, or -1 (also for a read-only file).
int16_t file_unlink(const char* path);
// 0, or -1 (also when new_path exists).
int16_t file_rename(const char* old_path, const char* new_path);
// FILE_MODE_RW clears the read-only attribute; a mode without the write bit
// (0x100) sets it. Other attributes stay. 0 or -1.
int16_t file_chmod(const char* path, uint16_t mode);

// Handles 0-4 are the standard devices: 0 input, 1 output, 2 error output,
// 3 auxiliary, 4 printer.
inline constexpr int16_t FILE_STDOUT = 1;
inline constexpr int16_t FILE_STDERR = 2;
// INT 21h AH=45h: a new handle for the file or device that handle refers
// to, sharing its position. Handle or -1.
int16_t dos_dup(int16_t handle);
// INT 21h AH=46h: makes target refer to what handle refers to, closing
// what target referred to before. Programs started afterwards inherit it.
// 0 or -1.
int16_t dos_dup2(int16_t handle, int16_t target);

// ---- text streams ----------------------------------------------------------

struct TextStream;
// "rt" reads an existing file, "wt" makes or empties one. Null on failure.
// Reading drops CR and stops at the end or at a 0x1A byte; writing turns
// "\n" into CR LF.
TextStream* text_open(const char* path, const char* mode);
// Up to and with the next "\n", at most n - 1 bytes, plus NUL. Returns buf,
// or null (buf untouched) when nothing is left.
char* text_gets(char* buf, int16_t n, TextStream* stream);
// Set when a read meets the end: after a last line without "\n" at once,
// otherwise by the next text_gets.
int16_t text_eof(TextStream* stream);
// 0, or -1 when the bytes could not all be written.
int16_t text_puts(const char* str, TextStream* stream);
// Flushes and closes: 0, or -1 when the flush or the close failed.
int16_t text_close(TextStream* stream);

// ---- drives and directories -----------------------------------------------

// Current drive, 0 = A:.
int16_t dos_getdisk();
// Makes drive (0 = A:) current; returns the number of drives.
int16_t dos_setdisk(int16_t drive);

struct DiskFree {
    uint16_t df_avail;  // free clusters
    uint16_t df_total;  // total clusters
    uint16_t df_bsec;   // bytes per sector
    uint16_t df_sclus;  // sectors per cluster; DOS_NO_DRIVE: no such drive
};
// The df_sclus of a drive that is not there (DOS's own answer in AX).
inline constexpr uint16_t DOS_NO_DRIVE = 0xFFFF;
// drive 0 = current, 1 = A:.
void dos_getdfree(uint8_t drive, DiskFree* df);

int16_t dos_mkdir(const char* path);
// Removes the empty directory path; DOS refuses the root and the current
// directory of a drive. 0 or -1.
int16_t dos_rmdir(const char* path);
// Makes path the current directory of its drive (not the current drive).
int16_t dos_chdir(const char* path);
// The current directory of drive (0 = current, 1 = A:) without drive and
// leading backslash, in buf of at least DOS_CWD_SIZE bytes
// (platform/dos_limits.h): "" for the root.
int16_t dos_getcwd(int16_t drive, char* buf);

// ---- programs --------------------------------------------------------------

// Runs the program file at path (no search) with args (a null-terminated
// list) as its command tail, each after one blank, 126 characters at most.
// Waits; the child's exit status, or -1 when it cannot be started. The child
// shares the current drive and directories, and its changes to them stay.
// It inherits the open handles; each file written through one of them is
// committed before it starts (its end closes its copies).
int16_t dos_spawn(const char* path, const char* const* args);
// The command tail of the running program, as DOS keeps it: the text after
// the program's name, with its leading blank.
const char* dos_command_tail();
// The running program's own file as DOS started it, a full path such as
// "C:\KALDRIX\KALDRIX.EXE" (on DOS the name after the variables of its
// environment block); "" when it is not known.
const char* dos_program_path();
// Ends the program: puts back every interrupt vector that it changed with
// dos_setvect and has not put back, flushes and closes its text streams,
// commits standard output and error and closes every other file it wrote,
// so that DOS's own closes at the end find nothing left to write.
[[noreturn]] void dos_exit(int16_t code);
// Restarts the machine: flushes and closes the text streams, closes
// standard output and error and every file the program wrote, has DOS write
// its buffers to the disks, then jumps to the reset entry FFFF:0000 (the
// BIOS warm-boot flag untouched). The disk holds all that was written.
[[noreturn]] void sys_reboot();

// DOS memory blocks in conventional memory, in paragraphs of 16 bytes.
// Segment of the new block, or 0.
uint16_t dos_allocmem(uint16_t paragraphs);
int16_t dos_freemem(uint16_t segment);

// ---- interrupt vectors -----------------------------------------------------

IntVector dos_getvect(uint8_t n);
void dos_setvect(uint8_t n, IntVector handler);

// ---- BIOS extended memory and the XMS driver --------------------------------

// KB of extended memory above 1 MB, from INT 15h function 88h.
uint16_t bios_ext_size();
// INT 15h function 87h with ES:SI at the 48-byte descriptor table gdt:
// copies words between its source and destination 24-bit addresses. The
// BIOS status in AH: 0 = done.
uint8_t bios_ext_move(const void* gdt, uint16_t words);

// INT 2Fh AX=4300h: nonzero when an XMS driver is present.
int16_t xms_detect();
// INT 2Fh AX=4310h: the driver's entry point (ES:BX).
FarPtr xms_entry_point();
struct XmsRegs {
    uint16_t ax, bx, dx;
};
// Calls the driver at entry with AH = fn, DX = dx, BX = bx; gives AX, BX, DX.
XmsRegs xms_call(FarPtr entry, uint8_t fn, uint16_t dx, uint16_t bx);
