/*
 * Turns a manifest into a complete disk set in memory, then hands its files over to be written.
 * mkd_make_set works in two passes: the first makes the bytes of programs, payloads and archive
 * members and records what they install, the second zips the archives and places the files on
 * their disks. One pass would not do, because an archive member may be the list of installed
 * files, which needs the size and CRC-32 of the others. Failures come back as false with a
 * one-line reason in error.
 */
#include "packaging/disks/mkd_build.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <cctype>
#include <set>

#include "packaging/disks/mkd_zip.h"
#include "platform/formats/dos_path_text.h"

namespace {

std::string in_game_dir(const std::string& dest, const std::string& path) {
    return dest.empty() ? path : dest + "\\" + path;
}

// ZIP entries separate their levels with forward slashes, while installed paths are joined with a
// backslash.
std::string zip_path(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

uint32_t mkd_crc_of(const std::string& bytes) {
    // zlib returns the starting value for a null buffer, so empty bytes end with a CRC-32 of 0.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    return static_cast<uint32_t>(crc);
}

// Adding cluster - 1 before the whole-number division rounds up: 1025 bytes in clusters of 1024
// give 2048 / 1024 = 2 clusters, so 2048 bytes. 1024 bytes stay 1024 and 0 stays 0. cluster must
// not be 0.
uint64_t mkd_clusters(uint64_t bytes, uint32_t cluster) { return (bytes + cluster - 1) / cluster * cluster; }

void mkd_record_installed(MkdSet& set, const std::string& path, const std::string& bytes) {
    set.installed.push_back({path, static_cast<uint32_t>(bytes.size()), mkd_crc_of(bytes)});
    set.installed_bytes += bytes.size();
}

std::string mkd_installed_list(const std::string& title, const std::vector<ToolListEntry>& installed) {
    std::string list = "; " + title + ": the files of an installation, as size, CRC-32 and path.\r\n";
    for (const ToolListEntry& e : installed) list += tool_list_format(e) + "\r\n";
    return list;
}

bool mkd_check_sizes(const MkdManifest& manifest, std::string& error) {
    uint64_t total = 0;
    for (const MkdDisk& disk : manifest.disks) {
        for (const MkdDiskFile& f : disk.files) {
            // An archive is left out here because its size on the disk is known only once it is
            // zipped; mkd_make_set checks it then.
            if (f.type != MkdDiskFile::Type::archive && f.size > disk.capacity) {
                error = "disk " + std::to_string(disk.number) + ": " + f.name + " is " + std::to_string(f.size) +
                        " bytes, more than the disk holds (" + std::to_string(disk.capacity) + ")";
                return false;
            }
            total += f.size;
            for (const MkdMember& m : f.members) total += m.size;
        }
    }
    // The limit is in KB and total in bytes: 65534 * 1024 = 67106816 bytes still pass, one more is
    // refused.
    if (total > MKD_INSTALLATION_MAX_KB * 1024) {
        error = "the files take " + std::to_string(total) + " bytes, more than an installation holds (" +
                std::to_string(MKD_INSTALLATION_MAX_KB) + " KB)";
        return false;
    }
    return true;
}

bool mkd_make_set(const MkdManifest& manifest, const MkdProgramFile& program_file, MkdSet& set, std::string& error) {
    if (!mkd_check_sizes(manifest, error)) return false;
    MkdSet result;
    std::set<std::string> seen;  // installed paths, upper case as DOS sees them
    auto install = [&](const std::string& path, const std::string& bytes) {
        // The set holds upper-case paths, so two spellings that differ only in case count as one
        // file and the second is refused.
        if (!seen.insert(pc::dos::dos_upper_text(path)).second) {
            error = "two files are installed as " + path;
            return false;
        }
        mkd_record_installed(result, path, bytes);
        return true;
    };

    // First every file's bytes, since the list of installed files (one of
    // the members) must know all the others.
    struct Pending {
        size_t disk;
        // Points into manifest, which must stay unchanged until the second pass has used it.
        const MkdDiskFile* file;
        std::string bytes;                  // program or payload
        std::vector<MkdZipMember> members;  // archive; the list left empty for now
        int list_member = -1;
    };
    std::vector<Pending> pending;
    for (size_t d = 0; d < manifest.disks.size(); ++d) {
        for (const MkdDiskFile& f : manifest.disks[d].files) {
            Pending p{d, &f, {}, {}, -1};
            switch (f.type) {
            case MkdDiskFile::Type::program:
                // The program-file head, then padding to a size a real
                // program of its kind would have.
                p.bytes = program_file(f.program);
                // A head of 3000 bytes with a size of 10000 gets 7000 generated bytes. A head
                // already as long as f.size is neither padded nor cut, and the test keeps the
                // unsigned subtraction from wrapping.
                if (p.bytes.size() < f.size)
                    p.bytes += mkd_generate(manifest.seed, f.name, f.size - static_cast<uint32_t>(p.bytes.size()),
                                            MkdKind::data);
                if (f.program == MKD_CHECK_PROGRAM) {
                    if (manifest.check_record.empty()) {
                        error = f.name +
                                " is the installed-program check, and no package manifest with its "
                                "record was given (--manifest FILE, which mkpackage --manifest makes)";
                        return false;
                    }
                    // Added after the padding, so that the record is the end of the file; the file
                    // is then longer than f.size by the record's length.
                    p.bytes += manifest.check_record;
                }
                break;
            case MkdDiskFile::Type::payload:
                p.bytes = mkd_generate(manifest.seed, f.name, f.size, f.kind);
                break;
            case MkdDiskFile::Type::manifest:
                if (manifest.installer_record.empty()) {
                    error = "disk " + std::to_string(manifest.disks[d].number) + ": " + f.name +
                            " is the installer's manifest, and no package manifest was given (--manifest FILE, which "
                            "mkpackage --manifest makes)";
                    return false;
                }
                p.bytes = manifest.installer_record;
                break;
            case MkdDiskFile::Type::archive:
                for (const MkdMember& m : f.members) {
                    if (m.is_list) {
                        if (p.list_member >= 0) {
                            error = "archive " + f.name + " lists the installed files twice";
                            return false;
                        }
                        // An index rather than a pointer, since members may move its elements as
                        // it grows.
                        p.list_member = static_cast<int>(p.members.size());
                        p.members.push_back({zip_path(m.path), {}});
                        // Only the path is reserved, so a later file at the same place is refused.
                        // The list gets no entry of its own, as its bytes do not exist until the
                        // list is finished.
                        seen.insert(pc::dos::dos_upper_text(in_game_dir(f.dest, m.path)));
                        continue;
                    }
                    std::string bytes = mkd_generate(manifest.seed, f.name + "/" + m.path, m.size, m.kind);
                    // Recording comes before the move below, which gives the bytes away.
                    if (!install(in_game_dir(f.dest, m.path), bytes)) return false;
                    p.members.push_back({zip_path(m.path), std::move(bytes)});
                }
                break;
            }
            // Archive members were recorded one by one above. Any other file counts as installed
            // only when the manifest gives it an installed path.
            if (f.type != MkdDiskFile::Type::archive && !f.installed.empty() && !install(f.installed, p.bytes))
                return false;
            pending.push_back(std::move(p));
        }
    }

    // Made only now, when the first pass has recorded the files of every disk, including those
    // after the archive that carries the list.
    std::string list = mkd_installed_list("KALDRIX", result.installed);
    for (const MkdDisk& disk : manifest.disks) result.disks.push_back({disk.number, disk.capacity, 0, {}});
    for (Pending& p : pending) {
        if (p.file->type == MkdDiskFile::Type::archive) {
            if (p.list_member >= 0) p.members[static_cast<size_t>(p.list_member)].bytes = list;
            if (!mkd_zip(p.members, p.bytes, error)) {
                error = "archive " + p.file->name + ": " + error;
                return false;
            }
        }
        // result.disks was filled in manifest order, so p.disk is a valid index into both.
        MkdDiskImage& image = result.disks[p.disk];
        // The size must be read before the next statement moves the bytes into the image.
        image.used += mkd_clusters(p.bytes.size(), manifest.disks[p.disk].cluster);
        image.files.push_back({p.file->name, std::move(p.bytes)});
    }
    for (const MkdDiskImage& image : result.disks) {
        // Rounding to clusters can overfill a disk whose plain sizes fit: two files of 1025 bytes
        // in clusters of 1024 use 4096 bytes, too many for a capacity of 3072.
        if (image.used > image.capacity) {
            error = "disk " + std::to_string(image.number) + " does not fit: its files take " +
                    std::to_string(image.used) + " bytes, the disk holds " + std::to_string(image.capacity);
            return false;
        }
    }
    // The caller's set is replaced only here, so a failed call leaves it as it was.
    set = std::move(result);
    return true;
}

void mkd_set_files(const MkdSet& set, std::vector<MkdOutFile>& files) {
    // Files are appended to whatever the caller already has; A.DAT on disk 2 becomes disk2/A.DAT.
    for (const MkdDiskImage& image : set.disks)
        for (const MkdDiskImage::File& f : image.files)
            files.push_back({"disk" + std::to_string(image.number) + "/" + f.name, f.bytes});
}

bool mkd_write_set(const MkdSet& set, const std::filesystem::path& out, std::string& error) {
    std::vector<MkdOutFile> files;
    mkd_set_files(set, files);
    return mkd_out_write(out, {}, files, error);
}
