#pragma once
// The disk set for a real DOS: the real-mode programs of the DOS build in
// place of the host program files, and each disk also as a 1.44 MB FAT12
// floppy image made with mtools (mformat, mcopy), which proves that the
// set fits real floppies.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "packaging/disks/mkd_build.h"
#include "packaging/disks/mkd_manifest.h"
#include "packaging/disks/mkd_out.h"

// The DOS build's file that stands for each host program of a manifest.
inline const std::map<std::string, std::string> MKD_DOS_PROGRAMS = {
    {"hopto", "HOPTO.COM"},     {"xpand", "XPAND.COM"},     {"kaldrix", "KALDRIX.EXE"},
    {"tunesys", "TUNESYS.EXE"}, {"install", "INSTALL.EXE"},
};

// The largest DOS program read: one that fits the largest floppy.
inline constexpr uint64_t MKD_DOS_PROGRAM_MAX = 1457664;

// Bytes of the DOS build's programs, by host program name.
using MkdDosPrograms = std::map<std::string, std::string>;

// Checks every file name of every disk as DOS holds it: an 8.3 name of
// DOS's characters (upper-cased as DOS does), no device name, and no two
// names of one disk that are one name on DOS ("a.dat" and "A.DAT"). False
// with a one-line reason naming the disk and the file.
bool mkd_dos_check_names(const MkdManifest& manifest, std::string& error);

// Reads from dos_bin the DOS program of every program file that manifest
// names, and marks those files to be carried as they are (a real program
// is not padded). False with a one-line reason: a program without a DOS
// counterpart, a file missing or unreadable.
bool mkd_dos_prepare(MkdManifest& manifest, const std::filesystem::path& dos_bin, MkdDosPrograms& programs,
                     std::string& error);

// Bytes of a 1.44 MB floppy image.
inline constexpr uintmax_t MKD_FLOPPY_IMAGE_BYTES = 1474560;

// Adds diskN.img to images for every disk of set: a fresh FAT12 image of
// format_kb (1.44 MB unless told; image_bytes long) labelled label + N,
// holding the disk's files under their upper-case DOS names. mtools makes
// them in a folder of this run's own under the system's temporary folder,
// which goes afterwards. The same set gives the same bytes on every run:
// every entry carries one fixed time and the volume serial number comes
// from the disk's content. False with a one-line reason (mtools missing or
// failing, a disk that does not fit).
bool mkd_dos_images(const MkdSet& set, std::vector<MkdOutFile>& images, std::string& error, int format_kb = 1440,
                    uintmax_t image_bytes = MKD_FLOPPY_IMAGE_BYTES, const std::string& label = "KALDRIX");
