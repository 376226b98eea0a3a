#pragma once
// What the installation puts where: the program's directory tree, the
// program files copied from disk 1, the archives unpacked from each disk and
// the texts that name the program. The tables come from the package
// description, turned into inst_package.h when the installer is built
// (build/bin/mkpackage --header; cmake/Package.cmake).
#include <cstdint>

struct InstFile {
    const char* source;  // on disk 1
    const char* dest;    // relative to the target directory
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
// INST_MIN_FREE_KB; INST_NAME (the title) and the usage's words for the
// disks; INST_DEEPEST_DIR (the deepest directory left below the target,
// from which the target's length limit follows); INST_DIRECTORIES (suffixes of the target path, one run
// of the directory tool each, the last, empty, making the target itself
// current); INST_FILES (the extractor first, the checker last); and
// INST_DISKS, disk 1 first, with each later disk's INST_DISKn_PROBE and
// INST_MSG_DISKn_LINE1.
#include "inst_package.h"

// The extractor's name as it is run from the target directory, and as it
// is deleted at the end.
inline constexpr const char* INST_EXTRACTOR = "XPAND.com";
inline constexpr const char* INST_EXTRACTOR_COPY = "xpand.com";
inline constexpr const char* INST_DIRECTORY_TOOL = "a:\\hopto.com";

// The tools' standard output and error go to this file in the target
// directory while they run; it stays after a failure, for its full story.
inline constexpr const char* INST_TOOL_LOG = "INSTALL.LOG";
