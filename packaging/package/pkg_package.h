#pragma once
// A package description: what a person writes to put their own DOS
// program on installation floppies. One directive a line, "#" starts a
// comment (the README documents each directive with an example):
//
//   title TITLE             the dialog's " TITLE INSTALL " and the disk prompt
//   start COMMAND           "Please enter COMMAND to play."
//   target PATH             the default target directory (C:\GAME)
//   format KB               floppy format: 360, 720, 1200 or 1440
//   space KB                free space needed (default: see pkg_space_kb)
//   dir PATH                a directory made below the target, in order
//   copy NAME [DEST]        a program file copied from disk 1 as it is
//   check NAME              the installed-program check, copied as NAME
//                           (it answers to NAME without its extension)
//   archive NAME.xpd DEST   an archive unpacked into DEST ("." the target)
//     file PATH             a member: stored path below DEST
//     list NAME             the check's list of installed files, as a member
//                           of an archive unpacked into the target itself
//   end
//   probe N NAME            the file that tells disk N is in the drive
//
// Every file comes from the package folder at its installed place (DEST of
// a copy, DEST\PATH of a member), kept byte for byte. The installer's own
// programs (hopto.com, XPAND.com, tunesys.exe, install.exe) are added to
// disk 1; archives are placed on the disks in order, a new disk starting
// when the next archive does not fit.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "packaging/disks/mkd_build.h"

struct PkgCopy {
    int line = 0;
    std::string disk_name;  // on disk 1
    std::string dest;       // relative to the target, as the installer writes it
    bool is_check = false;  // the built installed-program check
};

struct PkgMember {
    int line = 0;
    std::string path;  // stored path below the archive's destination, backslashes
    bool is_list = false;
};

struct PkgArchive {
    int line = 0;
    std::string name;  // on the disk, .xpd included
    std::string dest;  // relative to the target, "" for the target itself
    std::vector<PkgMember> members;
};

struct PkgFormat {
    int kb = 0;
    uint64_t capacity = 0;  // bytes in the data clusters of an empty disk
    uint32_t cluster = 0;
    uint32_t root_entries = 0;
    uintmax_t image_bytes = 0;
};

struct PkgDescription {
    std::string title;
    std::string start;
    std::string target;
    PkgFormat format;
    uint32_t space_kb = 0;                          // 0: computed
    std::vector<std::pair<int, std::string>> dirs;  // line, path below the target
    std::vector<PkgCopy> copies;
    std::vector<PkgArchive> archives;
    std::map<int, std::pair<int, std::string>> probes;  // disk -> line, file name
};

// The floppy formats a description may name, or nullptr.
const PkgFormat* pkg_format(int kb);

// The margin added to the unpacked size (every installed file: the copies,
// the check, the checker and the archives' members, rounded up to whole KB)
// when no "space" is given: the list, the extractor's working copy and the
// hard disk's cluster rounding.
inline constexpr uint32_t PKG_SPACE_MARGIN_KB = 256;

// False with "line N: why" in error. Checks each line on its own: names
// DOS can hold, formats, numbers; the whole set is checked by pkg_make_set.
bool pkg_parse(std::istream& in, PkgDescription& desc, std::string& error);

// The disk layout the installer is built for.
struct PkgLayout {
    std::vector<std::vector<size_t>> disk_archives;  // archive indexes per disk
    std::vector<std::string> probes;                 // per disk, "" for disk 1
    uint32_t space_kb = 0;
    std::string list;         // the check's list of installed files, as it is carried
    std::string list_name;    // its file name in the target, upper case; "" when there is no check
    std::string deepest_dir;  // the longest directory path left below the target, "" for none
};

// The installer's own programs and the check, by host program name
// (hopto, xpand, tunesys, install, kaldrix).
using PkgPrograms = MkdProgramFile;

// Reads every file of desc from folder, checks the whole set (names that
// fold to one, paths too long under the default target, directories that
// are not made, an archive larger than a disk, disks that do not hold their
// files) and builds the disks. False with "line N: why" or "FILE: why".
bool pkg_make_set(const PkgDescription& desc, const std::filesystem::path& folder, const PkgPrograms& programs,
                  MkdSet& set, PkgLayout& layout, std::string& error);

// The installer's manifest for desc laid out as layout: a C++ header that
// the installer's build includes as "inst_package.h".
std::string pkg_manifest_header(const PkgDescription& desc, const PkgLayout& layout, const std::string& source);

// The disk prompt's first line for disk n of count.
std::string pkg_disk_prompt(const std::string& title, size_t n, size_t count);

// The floppy images' volume label before the disk number: the title's
// letters and digits in upper case, at most 10.
std::string pkg_volume_label(const std::string& title);
