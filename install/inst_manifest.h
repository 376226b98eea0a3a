#pragma once
// What the installation puts where: the program's directory tree, the
// program files copied from disk 1, the archives unpacked from each disk and
// the texts that name the program. The tables come from the package
// description, turned into inst_package.h when the installer is built
// (build/bin/mkpackage --header; cmake/Package.cmake); the installer's own
// files and limits, the same for every package, are in inst_contract.h.
#include <cstdint>

#include "install/inst_contract.h"

struct InstFile {
    const char* source;  // on disk 1
    const char* dest;    // relative to the target directory
};

struct InstFileList {
    const InstFile* files;  // copied in order; nullptr when there are none
    uint16_t count;
};

struct InstArchive {
    const char* archive;  // without its .xpd extension
    const char* dest;     // relative to the target directory; "" for the target itself
};

struct InstDisk {
    const InstArchive* archives;  // unpacked in order; nullptr when there are none
    uint16_t count;
    const char* probe;   // the file that tells this disk is in A:; nullptr for disk 1
    const char* prompt;  // first line of the prompt for this disk; nullptr for disk 1
};

// Generated: INST_TITLE (the dialog's title), INST_DEFAULT_TARGET,
// INST_MSG_PLAY (the completion line that names the start command),
// INST_MIN_FREE_KB; INST_NAME (the title); INST_DEEPEST_DIR (the deepest
// directory left below the target, from which the target's length limit
// follows); INST_DIRECTORIES (suffixes of the target path, one run of the
// directory tool each, the last, empty, making the target itself current);
// INST_CHECK_NAME and INST_CHECK_LIST (the installed-program check's name
// and list); INST_FILES (the package's files, copied after the extractor
// and before the checker); and INST_DISKS, disk 1 first, with each later
// disk's INST_DISKn_PROBE and INST_MSG_DISKn_LINE1.
#include "inst_package.h"

// The disks of the set, disk 1 included.
inline constexpr uint16_t INST_DISK_COUNT = sizeof INST_DISKS / sizeof INST_DISKS[0];
