#pragma once
// A package description: what a person writes to put their own DOS
// program on installation floppies. One directive a line, "#" starts a
// comment (packaging/README.md documents each directive with an example):
//
//   title TITLE             the dialog's " TITLE INSTALL " and the disk prompt
//   start COMMAND           "Please enter COMMAND to play."
//   target PATH             the default target directory (C:\GAME)
//   format KB               floppy format: 360, 720, 1200 or 1440
//   space KB                free space needed (default: see pkg_set.h)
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
// a copy, DEST\PATH of a member), kept byte for byte; pkg_make_set
// (pkg_set.h) turns a description and its folder into the disks.
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    int space_line = 0;                             // the "space" line
    std::vector<std::pair<int, std::string>> dirs;  // line, path below the target
    std::vector<PkgCopy> copies;
    std::vector<PkgArchive> archives;
    std::map<int, std::pair<int, std::string>> probes;  // disk -> line, file name
};

// The floppy formats a description may name, or nullptr.
const PkgFormat* pkg_format(int kb);

// False with "line N: why" in error. Checks each line on its own: names
// DOS can hold, formats, numbers; the whole set is checked by pkg_make_set.
bool pkg_parse(std::istream& in, PkgDescription& desc, std::string& error);

// "line N: ", the start of a reason that names the description's line N.
std::string pkg_line(int line);
