/*
 * Packs a package's values into binary records: a body of numbers and NUL-ended texts, then a
 * fixed-size tail with length, version, kind, CRC and mark. pkg_installer_record checks the limits
 * first, writes the body in one fixed order and hands it to pkg_record; pkg_check_record does the
 * same with three texts for the check. Nothing in a body names its fields, so a change of order or
 * count has to be matched by whatever reads it. The layout must belong to the same description,
 * since its disk_archives hold indexes into desc.archives.
 */
#include "packaging/package/pkg_manifest.h"
#include "platform/formats/dos_path_text.h"

#include <algorithm>

#include "install/inst_contract.h"
#include "install/inst_manifest.h"
#include "packaging/package/pkg_paths.h"
#include "packaging/package/pkg_texts.h"

namespace {

// The NUL marks where a text ends, so an empty text still takes one byte and keeps its place in
// the order.
void add_text(std::string& body, const std::string& text) {
    body += text;
    body += '\0';
}

// Keeps the low byte alone: 256 would be written as 0, which is why pkg_installer_record checks
// its counts before it writes them.
void add_count(std::string& body, size_t n) { body += static_cast<char>(static_cast<uint8_t>(n)); }

// Two bytes, low one first: 1000 is 0x03E8 and goes out as E8 03. Higher bits are dropped, so n
// must stay below 65536.
void add_word(std::string& body, uint32_t n) {
    body += static_cast<char>(n & 0xFF);
    body += static_cast<char>((n >> 8) & 0xFF);
}

// n's low bytes at at, little-endian.
void put_number(char* at, uint32_t n, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
}

// The archive's name as the extractor is given it: on disk 1's drive,
// without its extension.
std::string archive_argument(const PkgArchive& arc) {
    return INST_FLOPPY_ROOT + arc.name.substr(0, arc.name.size() - std::string(INST_ARCHIVE_EXTENSION).size());
}

// "the installer takes at most N" when count passes most.
bool within(size_t count, size_t most, const std::string& what, std::string& error) {
    if (count <= most) return true;
    error = "the package has " + std::to_string(count) + " " + what + "; the installer takes at most " +
            std::to_string(most);
    return false;
}

}  // namespace

// Length and CRC cover the body and not the tail. The length field has two bytes, so a body has to
// stay below 65536 bytes.
std::string pkg_record(uint8_t kind, const std::string& body) {
    char tail[INST_RECORD_TAIL];
    put_number(tail + INST_RECORD_LENGTH_AT, static_cast<uint32_t>(body.size()), 2);
    tail[INST_RECORD_VERSION_AT] = static_cast<char>(INST_RECORD_VERSION);
    tail[INST_RECORD_KIND_AT] = static_cast<char>(kind);
    put_number(tail + INST_RECORD_CRC_AT, inst_crc32(body.data(), body.size()), 4);
    for (size_t i = 0; i < INST_RECORD_MARK_LENGTH; ++i) tail[INST_RECORD_MARK_AT + i] = INST_RECORD_MARK[i];
    // The size is passed because the tail may hold zero bytes, at which a plain C string would
    // end.
    return body + std::string(tail, sizeof tail);
}

bool pkg_installer_record(const PkgDescription& desc, const PkgLayout& layout, std::string& record,
                          std::string& error) {
    const size_t count = layout.disk_archives.size();
    // The head: the numbers and counts (each a byte) before the texts.
    const size_t dirs = desc.dirs.size() + 1;  // the target itself the last
    // The total goes into the count of texts; the largest single disk matters because each disk's
    // archive count is one byte.
    size_t archives = 0;
    size_t most_archives = 0;
    for (const std::vector<size_t>& disk : layout.disk_archives) {
        archives += disk.size();
        most_archives = std::max(most_archives, disk.size());
    }
    // The two extra files are the extractor and the checker, so of the 255 that a byte can count,
    // 253 are left for the package's own copies.
    const size_t texts = inst_manifest_texts(dirs, desc.copies.size() + 2, count, archives);
    if (!within(dirs, 255, "directories with the target itself", error) ||
        !within(desc.copies.size() + 2, 255, "files to copy with the extractor and the checker", error) ||
        !within(most_archives, 255, "archives on one disk", error) || !within(count, INST_MAX_DISKS, "disks", error) ||
        !within(texts, INST_MAX_TEXTS, "texts in its manifest (directories, files, archives)", error))
        return false;

    std::string body;
    add_word(body, layout.space_kb);
    add_count(body, dirs);
    add_count(body, desc.copies.size() + 2);
    add_count(body, count);
    for (const std::vector<size_t>& disk : layout.disk_archives) add_count(body, disk.size());

    add_text(body, pkg_dialog_title(desc.title));
    add_text(body, desc.title);
    add_text(body, desc.target);
    add_text(body, pkg_play_line(desc.start));
    add_text(body, layout.deepest_dir.empty() ? "" : "\\" + layout.deepest_dir);
    add_text(body, pkg_usage(desc.title, desc.target, count));
    for (const auto& [line, dir] : desc.dirs) add_text(body, "\\" + dir);
    // The empty text stands for the target itself, the extra one in the count of directories
    // written above.
    add_text(body, "");
    // The extractor first and the checker last, the installer's own files.
    add_text(body, INST_EXTRACTOR_SOURCE);
    add_text(body, INST_EXTRACTOR);
    for (const PkgCopy& c : desc.copies) {
        add_text(body, INST_FLOPPY_ROOT + c.disk_name);
        add_text(body, c.dest);
    }
    add_text(body, INST_CHECKER_SOURCE);
    add_text(body, INST_CHECKER);
    // Each archive gives two texts, its name and its destination. From disk 2 on a probe and a
    // prompt follow; disk 1 has neither, so the number of texts depends on the disk's position.
    for (size_t d = 0; d < count; ++d) {
        for (size_t a : layout.disk_archives[d]) {
            const PkgArchive& arc = desc.archives[a];
            add_text(body, archive_argument(arc));
            add_text(body, arc.dest);
        }
        if (d > 0) {
            add_text(body, INST_PROBE_ROOT + layout.probes[d]);
            add_text(body, pkg_disk_prompt(desc.title, d + 1, count));
        }
    }
    if (body.size() > INST_MANIFEST_MAX) {
        error = "the installer's manifest of the package takes " + std::to_string(body.size()) +
                " bytes; the installer reads at most " + std::to_string(INST_MANIFEST_MAX) +
                " (fewer archives, directories or files)";
        return false;
    }
    record = pkg_record(INST_RECORD_INSTALLER, body);
    return true;
}

std::string pkg_check_name(const PkgDescription& desc) {
    std::string name = pc::dos::dos_upper_text(desc.title);
    // A name without a dot makes find return npos, and substr then keeps all of it. Without a
    // check program the title stands in.
    for (const PkgCopy& c : desc.copies)
        if (c.is_check) name = pc::dos::dos_upper_text(c.disk_name.substr(0, c.disk_name.find('.')));
    return name;
}

std::string pkg_check_record(const PkgDescription& desc) {
    bool has_check = false;
    for (const PkgCopy& c : desc.copies) has_check = has_check || c.is_check;
    // The list the check reads: the description's "list" line (the set
    // builder refuses a check without one, and a second one).
    std::string list;
    for (const PkgArchive& arc : desc.archives)
        for (const PkgMember& m : arc.members)
            if (m.is_list && list.empty()) list = pc::dos::dos_upper_text(m.path);
    // An empty string tells the caller that the package has no check record, which is not an
    // error.
    if (!has_check || list.empty()) return {};
    std::string body;
    add_text(body, desc.title);
    add_text(body, pkg_check_name(desc));
    add_text(body, list);
    return pkg_record(INST_RECORD_CHECK, body);
}
