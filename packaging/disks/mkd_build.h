#pragma once
// Building a disk set from its manifest: every file's bytes are made in
// memory and every disk is checked against its capacity before anything
// is written.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/kit/tool_list.h"
#include "packaging/disks/mkd_manifest.h"
#include "packaging/disks/mkd_out.h"

// The most an installation may hold, in KB: the highest free-space figure
// the installer can ask DOS's query for. A file or a set larger cannot be
// installed with its room checked, and is refused before it is made or read.
inline constexpr uint64_t MKD_INSTALLATION_MAX_KB = 65534;

struct MkdDiskImage {
    int number = 0;
    uint64_t capacity = 0;
    uint64_t used = 0;  // bytes taken, each file rounded up to whole clusters
    struct File {
        std::string name;
        std::string bytes;
    };
    std::vector<File> files;
};

struct MkdSet {
    std::vector<MkdDiskImage> disks;
    std::vector<ToolListEntry> installed;  // what an installation leaves, in manifest order
    uint64_t installed_bytes = 0;
};

// The CRC-32 of bytes, as the list of installed files and the archives carry it.
uint32_t mkd_crc_of(const std::string& bytes);

// bytes in whole clusters of cluster bytes.
uint64_t mkd_clusters(uint64_t bytes, uint32_t cluster);

// The file an installation leaves at path, with its size and CRC-32, added
// to set's installed files and bytes.
void mkd_record_installed(MkdSet& set, const std::string& path, const std::string& bytes);

// The check's list of installed files: a heading naming title, then size,
// CRC-32 and path of every installed file, CR LF line ends.
std::string mkd_installed_list(const std::string& title, const std::vector<ToolListEntry>& installed);

// The host program of the installed-program check, whose program files end
// in the check's record of the package manifest.
inline constexpr const char* MKD_CHECK_PROGRAM = "kaldrix";

// The head of a program file that runs the named host program.
using MkdProgramFile = std::function<std::string(const std::string& program)>;

// The sizes the manifest gives, before anything is made of them: no
// payload or program larger than its disk, no more than
// MKD_INSTALLATION_MAX_KB of files and members. False with a one-line reason.
bool mkd_check_sizes(const MkdManifest& manifest, std::string& error);

// False with a one-line reason: a disk that does not hold its files, two
// files installed at one path, a failing archive writer, the sizes of
// mkd_check_sizes (checked before any file is made), a manifest file or a
// check without the package manifest's record for it.
bool mkd_make_set(const MkdManifest& manifest, const MkdProgramFile& program_file, MkdSet& set, std::string& error);

// Each disk's files as files of OUT: diskN/NAME (mkd_out.h writes them).
void mkd_set_files(const MkdSet& set, std::vector<MkdOutFile>& files);
// Writes each disk as the folder out/diskN, through mkd_out_write: OUT new,
// empty or the packaging's, an earlier set's disks replaced.
bool mkd_write_set(const MkdSet& set, const std::filesystem::path& out, std::string& error);
