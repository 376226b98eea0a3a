#include "packaging/package/pkg_manifest.h"
#include "platform/formats/dos_path_text.h"

#include <sstream>

#include "install/inst_contract.h"
#include "packaging/package/pkg_paths.h"
#include "packaging/package/pkg_texts.h"

namespace {

// A C++ string literal of text: every byte that is not printable ASCII as
// an escape, so that nothing of the text can end the literal or its line.
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\a') {
            out += "\\a";
        } else if (byte < 0x20 || byte >= 0x7F) {
            const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                                  static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7)),
                                  '\0'};
            out += octal;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// text for a line comment: printable ASCII but the backslash, which would
// carry the comment on to the next line; anything else as '?'.
std::string comment_text(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F || c == '\\') c = '?';
    return text;
}

// The archive's name as the extractor is given it: on disk 1's drive,
// without its extension.
std::string archive_argument(const PkgArchive& arc) {
    return INST_FLOPPY_ROOT + arc.name.substr(0, arc.name.size() - std::string(INST_ARCHIVE_EXTENSION).size());
}

// The name the installed-program check answers to: its file's name without
// the extension, else the title.
std::string check_name(const PkgDescription& desc) {
    std::string name = pc::dos::dos_upper_text(desc.title);
    for (const PkgCopy& c : desc.copies)
        if (c.is_check) name = pc::dos::dos_upper_text(c.disk_name.substr(0, c.disk_name.find('.')));
    return name;
}

// The texts and values that name the package.
void write_values(std::ostream& h, const PkgDescription& desc, const PkgLayout& layout) {
    h << "inline constexpr const char* INST_TITLE = " << literal(pkg_dialog_title(desc.title)) << ";\n";
    h << "inline constexpr const char* INST_DEFAULT_TARGET = " << literal(desc.target) << ";\n";
    h << "inline constexpr const char* INST_MSG_PLAY = " << literal(pkg_play_line(desc.start)) << ";\n";
    h << "inline constexpr uint16_t INST_MIN_FREE_KB = " << layout.space_kb << ";\n";
    h << "inline constexpr const char* INST_NAME = " << literal(desc.title) << ";\n";
    h << "// The deepest directory the installation leaves below the target.\n";
    h << "inline constexpr const char* INST_DEEPEST_DIR = "
      << literal(layout.deepest_dir.empty() ? "" : "\\" + layout.deepest_dir) << ";\n\n";

    h << "inline constexpr const char* INST_DIRECTORIES[] = {\n";
    for (const auto& [line, dir] : desc.dirs) h << "    " << literal("\\" + dir) << ",\n";
    h << "    \"\",\n};\n\n";

    // The installed-program check and the list it reads in its directory.
    h << "inline constexpr const char* INST_CHECK_NAME = " << literal(check_name(desc)) << ";\n";
    h << "inline constexpr const char* INST_CHECK_LIST = " << literal(layout.list_name) << ";\n\n";
}

// The package's files, copied in order between the extractor and the checker.
void write_files(std::ostream& h, const PkgDescription& desc) {
    if (!desc.copies.empty()) {
        h << "inline constexpr InstFile INST_PACKAGE_FILES[] = {\n";
        for (const PkgCopy& c : desc.copies)
            h << "    {" << literal(INST_FLOPPY_ROOT + c.disk_name) << ", " << literal(c.dest) << "},\n";
        h << "};\n";
    }
    h << "inline constexpr InstFileList INST_FILES = {"
      << (desc.copies.empty() ? std::string("nullptr") : std::string("INST_PACKAGE_FILES")) << ", "
      << desc.copies.size() << "};\n\n";
}

// Each disk's archives, and each later disk's probe and prompt.
void write_disks(std::ostream& h, const PkgDescription& desc, const PkgLayout& layout) {
    size_t count = layout.disk_archives.size();
    for (size_t d = 0; d < count; ++d) {
        std::string n = std::to_string(d + 1);
        if (!layout.disk_archives[d].empty()) {
            h << "inline constexpr InstArchive INST_DISK" << n << "_ARCHIVES[] = {\n";
            for (size_t a : layout.disk_archives[d]) {
                const PkgArchive& arc = desc.archives[a];
                h << "    {" << literal(archive_argument(arc)) << ", " << literal(arc.dest) << "},\n";
            }
            h << "};\n";
        }
        if (d > 0) {
            h << "inline constexpr const char* INST_DISK" << n
              << "_PROBE = " << literal(INST_PROBE_ROOT + layout.probes[d]) << ";\n";
            h << "inline constexpr const char* INST_MSG_DISK" << n
              << "_LINE1 = " << literal(pkg_disk_prompt(desc.title, d + 1, count)) << ";\n";
        }
        h << "\n";
    }
    h << "inline constexpr InstDisk INST_DISKS[] = {\n";
    for (size_t d = 0; d < count; ++d) {
        std::string n = std::to_string(d + 1);
        bool any = !layout.disk_archives[d].empty();
        h << "    {" << (any ? "INST_DISK" + n + "_ARCHIVES" : std::string("nullptr")) << ", "
          << layout.disk_archives[d].size() << ", "
          << (d > 0 ? "INST_DISK" + n + "_PROBE, INST_MSG_DISK" + n + "_LINE1" : std::string("nullptr, nullptr"))
          << "},\n";
    }
    h << "};\n";
}

}  // namespace

std::string pkg_manifest_header(const PkgDescription& desc, const PkgLayout& layout, const std::string& source) {
    std::ostringstream h;
    h << "#pragma once\n"
      << "// The installer's manifest, made by mkpackage from " << comment_text(source) << ".\n"
      << "// Included by install/inst_manifest.h, which declares its types.\n\n";
    write_values(h, desc, layout);
    write_files(h, desc);
    write_disks(h, desc, layout);
    return h.str();
}
