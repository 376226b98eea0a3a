#pragma once
// What the installation puts where, as the package's manifest gives it
// (the record formats are in inst_contract.h): the program's directory tree,
// the program files copied from disk 1, the archives unpacked from each disk
// and the texts that name the program; and what the installed-program check
// needs of it. The parsers take a record's bytes and check them whole; they
// read no file (inst_manifest_file.h does), so the host packager uses them
// too. Every text of a parsed manifest points into the body it was parsed
// from, and every row into its tables: both must outlive it.
#include <cstddef>
#include <cstdint>

#include "install/inst_contract.h"

// A file to copy: its source on disk 1 and its destination, relative to
// the target directory.
struct InstFile {
    const char* source;
    const char* dest;
};

// The files to copy, in order: the extractor first, the package's files,
// the checker last (inst_contract.h).
struct InstFileList {
    const char* const* texts;  // count rows of source and destination
    uint16_t count;
};

struct InstDisk {
    // count rows of the extractor's archive argument (the archive without
    // its .xpd extension) and the destination relative to the target
    // directory ("" for the target itself), unpacked in order.
    const char* const* archives;
    uint16_t count;
    const char* probe;   // the file that tells this disk is in A:; nullptr for disk 1
    const char* prompt;  // first line of the prompt for this disk; nullptr for disk 1
};

// The installer's manifest.
struct InstManifest {
    const char* title;           // the dialog's title: " KALDRIX INSTALL "
    const char* name;            // the package's title: "KALDRIX"
    const char* default_target;  // "C:\KALDRIX"
    const char* play;            // the completion line: "Please enter KALDRIX to play."
    // The deepest directory the installation leaves below the target
    // ("\rimu\tul\TOOLS"), from which the target's length limit follows.
    const char* deepest_dir;
    const char* usage;  // what "/?" prints, its lines joined by line feeds
    uint16_t min_free_kb;
    // Suffixes of the target path, one run of the directory tool each; the
    // last, empty, makes the target itself current.
    const char* const* directories;
    uint16_t directory_count;
    InstFileList files;
    const InstDisk* disks;  // disk 1 first
    uint16_t disk_count;
    uint16_t steps;  // the installation's steps: one a file copied, one an archive unpacked
};

// The rows a parsed installer's manifest points at.
struct InstManifestTables {
    const char* texts[INST_MAX_TEXTS];
    InstDisk disks[INST_MAX_DISKS];
};

// The installed-program check's part of the manifest.
struct InstCheckManifest {
    const char* name;        // the package's title, by which it reports
    const char* check_name;  // the name it answers to: "MOONCHK"
    const char* list;        // its list of installed files in its directory: "MOONDUST.LST"
};

// CRC-32 (the ZIP and zlib polynomial) of size bytes.
uint32_t inst_crc32(const void* bytes, size_t size);

// The record of kind that ends the size bytes at bytes: null with its body
// (within bytes) and the body's length; else why not, a sentence's end that
// follows the name of the file that holds the bytes ("holds no package
// manifest.", "holds a damaged manifest: its checksum does not match.").
const char* inst_record_at_end(const char* bytes, size_t size, uint8_t kind, const char*& body, uint16_t& length);

// Why a body, or the bytes around a record, are not what the packager
// writes.
inline constexpr const char* INST_DAMAGED_MANIFEST = "holds a damaged manifest.";

// The same for a file that is the record alone (disk 1's INST_MANIFEST):
// bytes before the record make it INST_DAMAGED_MANIFEST. (Inline: the
// installer's one call takes no more code than the check written there.)
inline const char* inst_record_alone(const char* bytes, size_t size, uint8_t kind, const char*& body,
                                     uint16_t& length) {
    const char* why = inst_record_at_end(bytes, size, kind, body, length);
    return why == nullptr && body != bytes ? INST_DAMAGED_MANIFEST : why;
}

// Parses an installer's body whose checksum has been checked: null with
// manifest filled (its rows in tables, its texts in body), else why not
// (manifest untouched), the end of a sentence as for inst_record_at_end.
// The counts must give exactly the texts that the body holds, within the
// tables, and the directories must end with the target itself. (Texts
// longer than the packager writes are cut where the programs use them.)
const char* inst_parse_manifest(const char* body, uint16_t length, InstManifestTables& tables, InstManifest& manifest);

// The same for the check's body.
const char* inst_parse_check_manifest(const char* body, uint16_t length, InstCheckManifest& manifest);
