#pragma once
// What the installation puts where: the game's directory tree, the program
// files copied from disk 1, and the archives unpacked from each disk.

// Suffixes of the target path, one run of the directory tool each, in
// order; the last (empty) makes the target itself current.
inline constexpr const char* INST_DIRECTORIES[] = {
    "\\vexa", "\\tolm", "\\rimu", "\\rimu\\ossa", "\\rimu\\tul", "",
};

struct InstFile {
    const char* source;  // on disk 1
    const char* dest;    // relative to the target directory
};

// The extractor first: the disk-1 and disk-2 archives are unpacked with
// this copy.
inline constexpr InstFile INST_FILES[] = {
    {"A:\\XPAND.com", "XPAND.com"},        {"A:\\kaldrix.exe", "kaldrix.exe"}, {"A:\\molv.exe", "molv.exe"},
    {"A:\\rimu.exe", ".\\rimu\\rimu.exe"}, {"A:\\sorni.exe", "sorni.exe"},     {"A:\\tunesys.exe", "tunesys.exe"},
};

struct InstArchive {
    const char* archive;  // without its .xpd extension
    const char* dest;     // relative to the target directory; "" for the target itself
};

inline constexpr InstArchive INST_DISK1_ARCHIVES[] = {
    {"A:\\vexa", "vexa"},
    {"A:\\tolm", "tolm"},
    {"A:\\quarn", ""},
    {"A:\\rimu_a", "rimu\\ossa"},
};

inline constexpr InstArchive INST_DISK2_ARCHIVES[] = {
    {"A:\\vexa_g", "vexa"},
    {"A:\\sorni", ""},
    {"A:\\rimu_bk", "rimu\\ossa"},
    {"A:\\rimu_tul", "rimu\\tul"},
};

// The extractor's name as it is run from the target directory, and as it
// is deleted at the end.
inline constexpr const char* INST_EXTRACTOR = "XPAND.com";
inline constexpr const char* INST_EXTRACTOR_COPY = "xpand.com";
inline constexpr const char* INST_DIRECTORY_TOOL = "a:\\hopto.com";

// The deepest directory the installation leaves below the target (an
// archive of disk 2 carries a sub-directory of rimu\tul): the target's
// length limit follows from it.
inline constexpr const char* INST_DEEPEST_DIR = "\\rimu\\tul\\TOOLS";

// The tools' standard output and error go to this file in the target
// directory while they run; it stays after a failure, for its full story.
inline constexpr const char* INST_TOOL_LOG = "INSTALL.LOG";
