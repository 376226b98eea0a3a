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

// The host program of the installed-program check, whose program files end
// in the check's record of the package manifest.
inline constexpr const char* MKD_CHECK_PROGRAM = "kaldrix";

// The head of a program file that runs the named host program.
using MkdProgramFile = std::function<std::string(const std::string& program)>;

// False with a one-line reason: a disk that does not hold its files, two
// files installed at one path, a failing archive writer, a manifest file or
// a check without the package manifest's record for it.
bool mkd_make_set(const MkdManifest& manifest, const MkdProgramFile& program_file, MkdSet& set, std::string& error);

// Writes each disk as the folder out/diskN, replacing an earlier one.
bool mkd_write_set(const MkdSet& set, const std::filesystem::path& out, std::string& error);
