/*
 * Turns a package description into a set of floppy images and a C++ header for the installer.
 * pkg_parse checks each line and fills a PkgDescription; pkg_make_set reads the files it names,
 * spreads them over disks and records the outcome in an MkdSet and a PkgLayout;
 * pkg_manifest_header then prints the same description and layout as constants. The steps have to
 * run in that order, since each relies on what the one before has checked. Paths are held with
 * backslashes throughout and turned to slashes just for the host's files and the names stored in
 * archives.
 */
#include "packaging/package/pkg_package.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "platform/common/names/dos_names.h"
#include "platform/dos_limits.h"
#include "platform/formats/dos_path_text.h"
#include "packaging/disks/mkd_zip.h"

namespace fs = std::filesystem;
using pc::dos::dos_upper_text;

namespace {

// FAT12 floppies as mformat makes them: data clusters of an empty disk,
// cluster size, root directory slots, image size.
const PkgFormat FORMATS[] = {
    {360, 362496, 1024, 112, 368640},
    {720, 730112, 1024, 112, 737280},
    {1200, 1213952, 512, 224, 1228800},
    {1440, 1457664, 512, 224, 1474560},
};

// DOS keeps what follows a drive ("C:") to its backslash and a directory's
// path: every installed path is held to that.
constexpr size_t AFTER_DRIVE_MAX = 1 + DOS_DIR_MAX;
// The installer's field holds at most this many characters of target.
constexpr size_t TARGET_MAX = 55;
// The message in pkg_parse spells this number out, so the two have to change together.
constexpr size_t TITLE_MAX = 12;
// The dialog's inner width, which the disk prompt must fit.
constexpr size_t DIALOG_WIDTH = 63;

// The installer's own files on disk 1, under the names it opens.
struct SystemFile {
    // The name on the floppy, and next to it the key by which pkg_make_set asks its programs
    // callback for the bytes.
    const char* disk_name;
    const char* program;
};
constexpr SystemFile DIRECTORY_TOOL = {"hopto.com", "hopto"};
constexpr SystemFile EXTRACTOR = {"XPAND.com", "xpand"};
constexpr SystemFile CHECKER = {"tunesys.exe", "tunesys"};
constexpr SystemFile INSTALLER = {"install.exe", "install"};
constexpr const char* CHECK_PROGRAM = "kaldrix";
// The installer's log of the tools' output, in the target while they run.
constexpr const char* INSTALL_LOG = "INSTALL.LOG";

// Lets a description use either slash; what follows in this code can then look for backslashes
// alone.
std::string backslashes(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '\\')) parts.push_back(part);
    if (!path.empty() && path.back() == '\\') parts.emplace_back();
    return parts;
}

// One name DOS can hold, by the rule of the tools that make the names on
// the target (the directory tool, the extractor). Empty when it can, else
// why not.
std::string dos_name_problem(const std::string& name) {
    if (name.empty()) return "an empty name";
    // Refusing both dot names keeps a path from climbing out of the target or the package folder.
    if (name == "." || name == "..") return "\"" + name + "\" leads out of its folder";
    switch (dos_check_name(name.data(), name.size())) {
    case DosNameCheck::ok:
        return {};
    case DosNameCheck::device:
        return "\"" + name + "\" is a DOS device name";
    case DosNameCheck::bad:
        break;
    }
    // Tests each character as a name of its own to choose the message: if all pass, the characters
    // are fine and the lengths or dots are at fault. The dot is let through because it cannot
    // stand as a name alone.
    bool chars_ok = std::all_of(name.begin(), name.end(),
                                [](char c) { return c == '.' || dos_check_name(&c, 1) == DosNameCheck::ok; });
    return "\"" + name +
           (chars_ok ? "\" is not an 8.3 name DOS can hold" : "\" has a character DOS cannot hold in a name");
}

// A relative path of 8.3 names; allow_dot lets it begin with ".\" (as a
// copy's destination may). Empty when sound, else why not.
std::string relative_path_problem(const std::string& path, bool allow_dot) {
    if (path.empty()) return "an empty path";
    if (path[0] == '\\' || path.find(':') != std::string::npos) return "\"" + path + "\" is not relative to the target";
    std::vector<std::string> parts = split(path);
    for (size_t i = 0; i < parts.size(); ++i) {
        // A lone dot is still refused, since a destination needs a name after it: .\GAME.EXE
        // passes, while . by itself goes on to dos_name_problem.
        if (allow_dot && i == 0 && parts[i] == "." && parts.size() > 1) continue;
        std::string why = dos_name_problem(parts[i]);
        if (!why.empty()) return why;
    }
    return {};
}

// The path without a leading ".\".
std::string plain(const std::string& path) { return path.rfind(".\\", 0) == 0 ? path.substr(2) : path; }

// An empty dir is the target itself and must add no backslash, or the result would no longer be a
// relative path.
std::string join(const std::string& dir, const std::string& path) { return dir.empty() ? path : dir + "\\" + path; }

// DATA\MAPS gives DATA, and DATA gives the empty string, the target itself. Loops that climb with
// it end on that empty string.
std::string parent(const std::string& path) {
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool number(const std::string& word, uint64_t& value) {
    // Nine digits at most keep stoull from throwing and let the value fit an int, to which the
    // callers cast it. Signs and blanks are refused as well, as they are not digits.
    if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoull(word);
    return true;
}

uint32_t crc_of(const std::string& bytes) {
    // The call with Z_NULL asks zlib for the starting value of the checksum.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    return static_cast<uint32_t>(crc);
}

// Rounds up to whole clusters but returns bytes, not a number of clusters: 1025 bytes with
// 1024-byte clusters give 2048, and an empty file gives 0.
uint64_t clusters(uint64_t bytes, uint32_t cluster) { return (bytes + cluster - 1) / cluster * cluster; }

std::string line_of(int line) { return "line " + std::to_string(line) + ": "; }

// A C++ string literal of text.
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Without this, the backslashes of DOS paths would start escapes in the generated header:
        // C:\GAME has to be printed as C:\\GAME.
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\a') {
            // A one-letter escape ends by itself; a hexadecimal one would swallow any hex digits
            // that come after it in the text.
            out += "\\a";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

// The result points into the static table, so it stays valid for the whole run and must not be
// freed.
const PkgFormat* pkg_format(int kb) {
    for (const PkgFormat& f : FORMATS)
        if (f.kb == kb) return &f;
    return nullptr;
}

std::string pkg_disk_prompt(const std::string& title, size_t n, size_t count) {
    // The title's words with a capital first letter, as "Kaldrix".
    std::string name = title;
    // A blank alone starts a new word, so MY GAME becomes My Game but X-WING becomes X-wing.
    bool word_start = true;
    for (char& c : name) {
        // toupper and tolower are undefined for negative values, which a plain char can have.
        auto u = static_cast<unsigned char>(c);
        c = static_cast<char>(word_start ? std::toupper(u) : std::tolower(u));
        word_start = c == ' ';
    }
    // The first three characters move the cursor and ring the bell. pkg_make_set subtracts 3 for
    // them when it measures the prompt, so a change at the front has to be made there too.
    return "\n\r\a              Please inster " + name + " disk " + std::to_string(n) + "/" + std::to_string(count) +
           "  into A:  ";
}

// Reads line by line into a local description and moves it to desc at the very end, so desc keeps
// its old value on failure. The first bad line stops the reading.
bool pkg_parse(std::istream& in, PkgDescription& desc, std::string& error) {
    PkgDescription d;
    // The archive still open, or nullptr. It points into d.archives, which could move its elements
    // when it grows; that cannot happen while the pointer is in use, because an open archive
    // refuses another archive line.
    PkgArchive* archive = nullptr;
    std::set<std::string> seen;  // directives that may appear once
    std::string text;
    int line_no = 0;
    // Returns false so that a caller can set the error and leave in one statement. It takes
    // line_no by reference and so names the line being read.
    auto fail = [&](const std::string& why) {
        error = line_of(line_no) + why;
        return false;
    };
    while (std::getline(in, text)) {
        ++line_no;
        // The mark cuts the line wherever it stands, even inside a word, so no name or title can
        // contain it.
        if (size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        const std::string& op = w[0];
        // Probes are checked for repeats by disk number below, and a second list is refused in
        // pkg_make_set, so neither is in this group.
        bool once =
            op == "title" || op == "start" || op == "target" || op == "format" || op == "space" || op == "check";
        if (once && !seen.insert(op).second) return fail("a second \"" + op + "\"");
        if (archive != nullptr && op != "file" && op != "list" && op != "end")
            return fail("\"" + op + "\" inside archive " + archive->name + " (missing \"end\"?)");
        std::string why;
        uint64_t n = 0;
        if (op == "title") {
            // The rest of the line, words joined by one blank.
            std::string title;
            // Runs of blanks and tabs shrink to one blank before the length is checked, so extra
            // spacing does not count against the limit.
            for (size_t i = 1; i < w.size(); ++i) title += (i > 1 ? " " : "") + w[i];
            if (title.empty() || title.size() > TITLE_MAX) return fail("a title is 1 to 12 characters");
            for (char c : title)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '-')
                    return fail("a title holds letters, digits, blanks and '-'");
            d.title = title;
        } else if (op == "start" && w.size() == 2) {
            // A dot is refused on top of the usual rule because the player types the command
            // without its extension; that also limits the name to 8 characters.
            if (why = dos_name_problem(w[1]); !why.empty() || w[1].find('.') != std::string::npos)
                return fail("\"start\" names the command that starts the program, 1 to 8 characters DOS can hold");
            d.start = w[1];
        } else if (op == "target" && w.size() == 2) {
            std::string t = backslashes(w[1]);
            if (t.size() < 4 || !std::isalpha(static_cast<unsigned char>(t[0])) || t[1] != ':' || t[2] != '\\')
                return fail("the target is a whole path, drive and backslash: C:\\GAME");
            if (t.size() > TARGET_MAX) return fail("the target is longer than 55 characters");
            if (dos_upper(t[0]) <= 'B')
                return fail("the target is on a floppy drive; the installer reads its disks from A:");
            // The drive and root are cut off first, as the check for relative paths would refuse
            // their colon and backslash.
            if (why = relative_path_problem(t.substr(3), false); !why.empty()) return fail(why);
            d.target = t;
        } else if (op == "format" && w.size() == 2) {
            // The lookup runs only if the word is a number, so a malformed word and an unlisted
            // size end in the same message.
            const PkgFormat* f = number(w[1], n) ? pkg_format(static_cast<int>(n)) : nullptr;
            if (f == nullptr) return fail("the floppy format is 360, 720, 1200 or 1440 (KB)");
            d.format = *f;
        } else if (op == "space" && w.size() == 2) {
            if (!number(w[1], n) || n == 0 || n > 65534)
                return fail("the space needed is 1 to 65534 KB (what DOS's free-space query can report)");
            d.space_kb = static_cast<uint32_t>(n);
        } else if (op == "dir" && w.size() == 2) {
            std::string path = backslashes(w[1]);
            if (why = relative_path_problem(path, false); !why.empty()) return fail(why);
            // The line number is stored with the path because some errors, such as a directory
            // made twice, show up only in pkg_make_set.
            d.dirs.push_back({line_no, path});
        } else if ((op == "copy" && (w.size() == 2 || w.size() == 3)) || (op == "check" && w.size() == 2)) {
            PkgCopy c{line_no, w[1], backslashes(w.size() == 3 ? w[2] : w[1]), op == "check"};
            if (why = dos_name_problem(c.disk_name); !why.empty()) return fail(why);
            if (why = relative_path_problem(c.dest, true); !why.empty()) return fail(why);
            d.copies.push_back(c);
        } else if (op == "archive" && w.size() == 3) {
            std::string name = w[1];
            if (why = dos_name_problem(name); !why.empty()) return fail(why);
            // Five characters are one letter and the extension, and testing that first keeps
            // size() - 4 from wrapping around. pkg_manifest_header later cuts four characters off
            // without a test and relies on this one.
            if (name.size() < 5 || dos_upper_text(name.substr(name.size() - 4)) != ".XPD")
                return fail("an archive's file ends in .xpd, as the extractor opens it");
            // The empty string is how the rest of the code writes the target itself; join() and
            // needs_dir() both depend on it.
            std::string dest = w[2] == "." ? "" : backslashes(w[2]);
            if (!dest.empty())
                if (why = relative_path_problem(dest, false); !why.empty()) return fail(why);
            d.archives.push_back({line_no, name, dest, {}});
            archive = &d.archives.back();
        } else if ((op == "file" || op == "list") && w.size() == 2) {
            if (archive == nullptr) return fail("\"" + op + "\" outside an archive");
            std::string path = backslashes(w[1]);
            if (why = relative_path_problem(path, false); !why.empty()) return fail(why);
            archive->members.push_back({line_no, path, op == "list"});
        } else if (op == "end" && w.size() == 1) {
            if (archive == nullptr) return fail("\"end\" outside an archive");
            if (archive->members.empty()) return fail("archive " + archive->name + " has no files");
            archive = nullptr;
        } else if (op == "probe" && w.size() == 3) {
            // Just the lower bound can be checked here, as the number of disks is not known until
            // pkg_make_set has placed the archives.
            if (!number(w[1], n) || n < 2) return fail("\"probe\" names a disk from 2 on and a file on it");
            if (why = dos_name_problem(w[2]); !why.empty()) return fail(why);
            if (!d.probes.insert({static_cast<int>(n), {line_no, w[2]}}).second)
                return fail("a second probe for disk " + w[1]);
        } else {
            return fail("unknown or malformed directive \"" + op + "\"");
        }
    }
    if (archive != nullptr) {
        // Names the line that opened the archive; fail() would name the last line read, which says
        // little about where the end is missing.
        error = line_of(archive->line) + "archive " + archive->name + " has no \"end\"";
        return false;
    }
    for (const char* needed : {"title", "start", "target", "format"}) {
        // Having been seen is enough: a directive with a missing or bad value has already ended
        // the parse, so each one in the set has stored its value.
        if (seen.count(needed) == 0) {
            error = "no \"" + std::string(needed) + "\" line";
            return false;
        }
    }
    desc = std::move(d);
    return true;
}

// Works in a fixed order: directories, disk 1, the members of the archives, the list of installed
// files, the archives on disks, the probes, then the limits. The list needs each installed file,
// and the probes and prompts need the final number of disks. set is replaced on success alone,
// while layout is filled in place and is complete only when the result is true.
bool pkg_make_set(const PkgDescription& desc, const fs::path& folder, const PkgPrograms& programs, MkdSet& set,
                  PkgLayout& layout, std::string& error) {
    const PkgFormat& format = desc.format;
    MkdSet result;
    auto fail = [&](int line, const std::string& why) {
        error = (line > 0 ? line_of(line) : "") + why;
        return false;
    };

    // Each file of the folder at its installed place, read whole.
    auto read = [&](int line, const std::string& installed, std::string& bytes) {
        // An installed path is also the path below the package folder, apart from its backslashes.
        std::string rel = installed;
        std::replace(rel.begin(), rel.end(), '\\', '/');
        fs::path path = folder / rel;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) return fail(line, path.string() + ": no such file");
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) return fail(line, path.string() + ": cannot be read");
        return true;
    };

    // The paths the installation leaves (folded as DOS sees them), and the
    // paths under the default target that must fit DOS's limit.
    std::map<std::string, int> installed_at;
    auto other = [](int line) {
        return line > 0 ? "the file of line " + std::to_string(line) : std::string("the installer's own file");
    };
    // On a clash the earlier entry stays in the map, so the message can name the line that took
    // the name first.
    auto claim = [&](int line, const std::string& path) {
        auto [at, fresh] = installed_at.insert({dos_upper_text(path), line});
        if (!fresh) return fail(line, path + " and " + other(at->second) + " fold to one name in DOS");
        return true;
    };
    // The drive letter and colon are not counted: C:\GAME with DATA\A.DAT is 18 characters, and 16
    // are held to the limit. The test uses the default target, while layout.deepest_dir serves for
    // a different one.
    auto check_path = [&](int line, const std::string& path) {
        std::string whole = desc.target + "\\" + path;
        if (whole.size() - 2 > AFTER_DRIVE_MAX)
            return fail(line, whole + " passes DOS's limit of " + std::to_string(AFTER_DRIVE_MAX) +
                                  " characters after the drive");
        return true;
    };
    // Files that stay after the installation go through here, which gives each its line in the
    // list of sizes and CRCs. The name is claimed first, so a refused file is not recorded.
    auto install = [&](int line, const std::string& path, const std::string& bytes) {
        if (!claim(line, path) || !check_path(line, path)) return false;
        result.installed.push_back({path, static_cast<uint32_t>(bytes.size()), crc_of(bytes)});
        result.installed_bytes += bytes.size();
        return true;
    };

    // The directories made, each with the ones above it (the directory
    // tool makes missing parents).
    std::set<std::string> made = {""};
    for (const auto& [line, dir] : desc.dirs) {
        // Because parents are entered as well, a parent's own line has to come before its child's:
        // DATA then DATA\MAPS passes, the other way round DATA counts as made twice.
        if (!made.insert(dos_upper_text(dir)).second) return fail(line, "directory " + dir + " is made twice");
        if (!check_path(line, dir)) return false;
        for (std::string up = parent(dir); !up.empty(); up = parent(up)) made.insert(dos_upper_text(up));
    }
    // The set starts with the empty path, so files placed in the target itself pass without any
    // directory line.
    auto needs_dir = [&](int line, const std::string& dir) {
        if (made.count(dos_upper_text(dir)) != 0) return true;
        return fail(line, "directory " + dir + " is not made by any \"dir\" line");
    };

    // Disk 1: the installer's programs and the copied files.
    std::map<std::string, int> disk_names;  // every disk's, folded, to the line
    // There is at least disk 1, which the installer's programs and the copied files go to; the
    // archives may add more.
    std::vector<MkdDiskImage> disks(1);
    // Names are unique over the whole set and not just on one disk, so a probe file can be on one
    // disk only. The size is counted in whole clusters, and it has to be read before the bytes are
    // moved away.
    auto add_to_disk = [&](MkdDiskImage& disk, int line, const std::string& name, std::string bytes) {
        auto [at, fresh] = disk_names.insert({dos_upper_text(name), line});
        if (!fresh) return fail(line, name + " and " + other(at->second) + " fold to one name on the disks");
        disk.used += clusters(bytes.size(), format.cluster);
        disk.files.push_back({name, std::move(bytes)});
        return true;
    };
    if (!add_to_disk(disks[0], 0, DIRECTORY_TOOL.disk_name, programs(DIRECTORY_TOOL.program)) ||
        !add_to_disk(disks[0], 0, EXTRACTOR.disk_name, programs(EXTRACTOR.program)))
        return false;
    // Both names are reserved without install(): a package file that would land on one of them is
    // refused, yet neither enters the list of installed files.
    installed_at[dos_upper_text(EXTRACTOR.disk_name)] = 0;  // the working copy, deleted at the end
    installed_at[dos_upper_text(INSTALL_LOG)] = 0;          // the tools' log while they run
    for (const PkgCopy& c : desc.copies) {
        std::string bytes;
        if (c.is_check) {
            // The check's bytes come from the callback, so the package folder needs no file for
            // it.
            bytes = programs(CHECK_PROGRAM);
        } else if (!read(c.line, plain(c.dest), bytes)) {
            return false;
        }
        // The operands run from left to right, so install() has taken its size and CRC before the
        // last call moves the bytes away.
        if (!needs_dir(c.line, parent(plain(c.dest))) || !install(c.line, plain(c.dest), bytes) ||
            !add_to_disk(disks[0], c.line, c.disk_name, std::move(bytes)))
            return false;
    }
    // Kept in a variable because it is used twice: the checker is both installed and put on disk
    // 1, whereas the installer itself goes on the disk alone.
    std::string checker = programs(CHECKER.program);
    if (!install(0, CHECKER.disk_name, checker) || !add_to_disk(disks[0], 0, CHECKER.disk_name, checker) ||
        !add_to_disk(disks[0], 0, INSTALLER.disk_name, programs(INSTALLER.program)))
        return false;
    // Has to come before the archives are placed. They would merely start disk 2 when disk 1 is
    // full, and an overfull disk 1 would go unnoticed.
    if (disks[0].used > format.capacity)
        return fail(0, "disk 1's program files take " + std::to_string(disks[0].used) + " bytes, a " +
                           std::to_string(format.kb) + " KB disk holds " + std::to_string(format.capacity));

    // Every member's bytes; the list of installed files is known only when
    // all of them are.
    struct Zipped {
        std::vector<MkdZipMember> members;
        // Index in members of the list of installed files, or -1 when this archive has none; its
        // bytes are filled in just before zipping.
        int list = -1;
        std::string bytes;
    };
    // Runs parallel to desc.archives, with the same index for the same archive.
    std::vector<Zipped> zipped(desc.archives.size());
    int list_line = 0;
    std::string list_name;
    for (size_t a = 0; a < desc.archives.size(); ++a) {
        const PkgArchive& arc = desc.archives[a];
        if (!needs_dir(arc.line, arc.dest)) return false;
        for (const PkgMember& m : arc.members) {
            // Two forms of one member: path is where it ends up below the target, stored is its
            // name inside the archive, relative to the destination and with the forward slashes
            // that ZIP uses.
            std::string path = join(arc.dest, m.path);
            std::string stored = m.path;
            std::replace(stored.begin(), stored.end(), '\\', '/');
            if (m.is_list) {
                if (!arc.dest.empty() || m.path.find('\\') != std::string::npos)
                    return fail(m.line, "the check reads its list " + m.path +
                                            " from the target itself (a name in an archive unpacked into \".\")");
                if (list_line != 0)
                    return fail(m.line, "a second list of installed files (the first on line " +
                                            std::to_string(list_line) + ")");
                list_line = m.line;
                list_name = dos_upper_text(m.path);
                // The list claims its name but skips install(), because a file cannot hold its own
                // size and CRC. For the same reason it adds nothing to the computed space.
                if (!claim(m.line, path) || !check_path(m.line, path)) return false;
                // An empty member holds the place, so the list keeps its position among the files
                // of the archive.
                zipped[a].list = static_cast<int>(zipped[a].members.size());
                zipped[a].members.push_back({stored, {}});
                continue;
            }
            std::string bytes;
            if (!read(m.line, path, bytes) || !install(m.line, path, bytes)) return false;
            zipped[a].members.push_back({stored, std::move(bytes)});
        }
    }
    for (const PkgCopy& c : desc.copies)
        if (c.is_check && list_line == 0)
            return fail(c.line, "the check needs its list: a \"list NAME\" line in an archive unpacked into \".\"");

    // Clears what an earlier call may have left, since the code below appends to the disks and
    // compares against the deepest directory.
    layout = PkgLayout{};
    layout.list_name = list_name;
    std::string& list = layout.list;
    // Lines end in CR and LF, as DOS text files do. The entries follow the order of installation:
    // copies, checker, then members.
    list = "; " + desc.title + ": the files of an installation, as size, CRC-32 and path.\r\n";
    for (const ToolListEntry& e : result.installed) list += tool_list_format(e) + "\r\n";

    // The deepest directory below the target, which bounds how long a
    // target the installer can take.
    auto deeper = [&](const std::string& dir) {
        // Deepest means the most characters and not the most levels: LONGNAME with 8 beats A\B
        // with 3. On a tie the first one stays.
        if (dir.size() > layout.deepest_dir.size()) layout.deepest_dir = dir;
    };
    for (const auto& [line, dir] : desc.dirs) deeper(dir);
    for (const ToolListEntry& e : result.installed) deeper(parent(e.path));

    // Archives on the disks in order: the next disk starts when an archive
    // does not fit the current one.
    layout.disk_archives.resize(1);
    for (size_t a = 0; a < desc.archives.size(); ++a) {
        const PkgArchive& arc = desc.archives[a];
        Zipped& z = zipped[a];
        // The list's text is complete by now, so it can take the place of the empty member before
        // the archive is built.
        if (z.list >= 0) z.members[static_cast<size_t>(z.list)].bytes = list;
        std::string why;
        if (!mkd_zip(z.members, z.bytes, why)) return fail(arc.line, "archive " + arc.name + ": " + why);
        uint64_t size = clusters(z.bytes.size(), format.cluster);
        // Such an archive would not fit an empty disk either, so starting another one below could
        // not help.
        if (size > format.capacity)
            return fail(arc.line, "archive " + arc.name + " takes " + std::to_string(size) + " bytes, larger than a " +
                                      std::to_string(format.kb) + " KB disk (" + std::to_string(format.capacity) + ")");
        // With 1440 KB disks (capacity 1457664), 1000448 bytes used and an archive of 500224 make
        // 1500672, so a new disk starts. Earlier disks are not tried again, even if they have
        // room, which keeps the archives in the description's order.
        if (disks.back().used + size > format.capacity) {
            disks.emplace_back();
            // disks and layout.disk_archives grow together, so one index names the same disk in
            // both.
            layout.disk_archives.emplace_back();
        }
        if (!add_to_disk(disks.back(), arc.line, arc.name, std::move(z.bytes))) return false;
        layout.disk_archives.back().push_back(a);
    }

    // Probes: named, or the first archive of the disk.
    layout.probes.assign(disks.size(), "");
    for (const auto& [disk, named] : desc.probes) {
        const std::pair<int, std::string>& probe = named;  // a lambda below takes it
        // Disk numbers count from 1 and the parser admits none below 2, so taking 1 off for the
        // index cannot wrap around.
        if (static_cast<size_t>(disk) > disks.size())
            return fail(probe.first, "disk " + std::to_string(disk) + " is not in the set (" +
                                         std::to_string(disks.size()) + " disks)");
        const MkdDiskImage& image = disks[static_cast<size_t>(disk) - 1];
        bool there = std::any_of(image.files.begin(), image.files.end(), [&](const MkdDiskImage::File& f) {
            return dos_upper_text(f.name) == dos_upper_text(probe.second);
        });
        if (!there) return fail(probe.first, probe.second + " is not a file of disk " + std::to_string(disk));
        // The name is compared folded but stored as the description writes it.
        layout.probes[static_cast<size_t>(disk) - 1] = probe.second;
    }
    // Starts at the second disk, as disk 1 gets no probe. Each later disk was created for an
    // archive that was then added to it, so front() has a file to return.
    for (size_t d = 1; d < disks.size(); ++d)
        if (layout.probes[d].empty()) layout.probes[d] = disks[d].files.front().name;

    // Each disk within its floppy: clusters and root directory slots.
    for (size_t d = 0; d < disks.size(); ++d) {
        MkdDiskImage& image = disks[d];
        image.number = static_cast<int>(d + 1);
        image.capacity = format.capacity;
        // A FAT12 root directory has a fixed number of slots, so many small files can fill it long
        // before the clusters run out.
        if (image.files.size() > format.root_entries)
            return fail(0, "disk " + std::to_string(d + 1) + " has " + std::to_string(image.files.size()) +
                               " files, a " + std::to_string(format.kb) + " KB disk's root holds " +
                               std::to_string(format.root_entries));
        std::string prompt = pkg_disk_prompt(desc.title, d + 1, disks.size());
        // The digits of the disk number and the count add to the width, so this can be checked
        // only now that the number of disks is final.
        if (prompt.size() - 3 > DIALOG_WIDTH)  // after "\n\r\a"
            return fail(0, "the prompt for disk " + std::to_string(d + 1) + " of " + std::to_string(disks.size()) +
                               " does not fit the dialog: shorten the title");
    }

    // A value from the description is taken as it stands, without a comparison with the sizes of
    // the files.
    if (desc.space_kb != 0) {
        layout.space_kb = desc.space_kb;
    } else {
        uint64_t folder_bytes = 0;
        for (const ToolListEntry& e : result.installed) folder_bytes += e.size;
        // Rounds up to whole KB before the margin is added: 2049 bytes count as 3 KB. The upper
        // limit is the one pkg_parse puts on a space line.
        uint64_t kb = (folder_bytes + 1023) / 1024 + PKG_SPACE_MARGIN_KB;
        if (kb > 65534) return fail(0, "the program needs " + std::to_string(kb) + " KB, more than 65534 KB");
        layout.space_kb = static_cast<uint32_t>(kb);
    }
    result.disks = std::move(disks);
    set = std::move(result);
    return true;
}

// Prints each text through literal(), so that quotes and backslashes survive as C++ source. The
// layout has to come from pkg_make_set for the same desc, as it holds indexes into desc.archives.
std::string pkg_manifest_header(const PkgDescription& desc, const PkgLayout& layout, const std::string& source) {
    std::ostringstream h;
    h << "#pragma once\n"
      << "// The installer's manifest, made by mkpackage from " << source << ".\n"
      << "// Included by install/inst_manifest.h, which declares its types.\n\n";
    h << "inline constexpr const char* INST_TITLE = " << literal(" " + desc.title + " INSTALL ") << ";\n";
    h << "inline constexpr const char* INST_DEFAULT_TARGET = " << literal(desc.target) << ";\n";
    h << "inline constexpr const char* INST_MSG_PLAY = " << literal("Please enter " + desc.start + " to play.")
      << ";\n";
    // The value fits 16 bits either way, since both the parser and pkg_make_set stop at 65534.
    h << "inline constexpr uint16_t INST_MIN_FREE_KB = " << layout.space_kb << ";\n";
    size_t disks = layout.disk_archives.size();
    // The first two entries are fillers that let the number of disks serve as the index: 3 gives
    // three. One disk has its own wording, and from 10 on digits are used.
    static const char* const WORDS[] = {"", "", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    h << "inline constexpr const char* INST_NAME = " << literal(desc.title) << ";\n";
    h << "inline constexpr const char* INST_MSG_USAGE_DISKS = "
      << literal(disks == 1   ? std::string("its floppy disk")
                 : disks < 10 ? std::string("its ") + WORDS[disks] + " floppy disks"
                              : "its " + std::to_string(disks) + " floppy disks")
      << ";\n";
    h << "inline constexpr const char* INST_MSG_USAGE_ASKS = "
      << literal(disks == 1 ? std::string("and checks that C:\\CONFIG.SYS sets FILES")
                 : disks == 2
                     ? std::string("asks for disk 2 when it needs it, and checks that C:\\CONFIG.SYS sets FILES")
                     : "asks for disks 2 to " + std::to_string(disks) +
                           " when it needs them, and checks that C:\\CONFIG.SYS sets FILES")
      << ";\n";
    h << "// The deepest directory the installation leaves below the target.\n";
    h << "inline constexpr const char* INST_DEEPEST_DIR = "
      << literal(layout.deepest_dir.empty() ? "" : "\\" + layout.deepest_dir) << ";\n\n";

    h << "inline constexpr const char* INST_DIRECTORIES[] = {\n";
    for (const auto& [line, dir] : desc.dirs) h << "    " << literal("\\" + dir) << ",\n";
    // The target itself, as an empty path after all the others.
    h << "    \"\",\n};\n\n";

    // The installed-program check: the name it answers to (its file's
    // name without the extension) and the list it reads in its directory.
    std::string check_name = dos_upper_text(desc.title);
    // The name is cut at its first dot, so play.exe answers to PLAY. Without a check the title set
    // above remains.
    for (const PkgCopy& c : desc.copies)
        if (c.is_check) check_name = dos_upper_text(c.disk_name.substr(0, c.disk_name.find('.')));
    h << "inline constexpr const char* INST_CHECK_NAME = " << literal(check_name) << ";\n";
    // Empty when the description has no list line; pkg_make_set allows that only if there is no
    // check either.
    h << "inline constexpr const char* INST_CHECK_LIST = " << literal(layout.list_name) << ";\n\n";

    // The order is the extractor, the package's copies as described, then the checker.
    h << "inline constexpr InstFile INST_FILES[] = {\n";
    h << "    {" << literal(std::string("A:\\") + EXTRACTOR.disk_name) << ", " << literal(EXTRACTOR.disk_name)
      << "},\n";
    for (const PkgCopy& c : desc.copies)
        h << "    {" << literal("A:\\" + c.disk_name) << ", " << literal(c.dest) << "},\n";
    h << "    {" << literal(std::string("A:\\") + CHECKER.disk_name) << ", " << literal(CHECKER.disk_name)
      << "},\n};\n\n";

    size_t count = layout.disk_archives.size();
    for (size_t d = 0; d < count; ++d) {
        std::string n = std::to_string(d + 1);
        // C++ has no arrays of length zero, so a disk without archives, which disk 1 can be, gets
        // no array here and a nullptr in the table below.
        if (!layout.disk_archives[d].empty()) {
            h << "inline constexpr InstArchive INST_DISK" << n << "_ARCHIVES[] = {\n";
            for (size_t a : layout.disk_archives[d]) {
                const PkgArchive& arc = desc.archives[a];
                // The name goes out without its four-character extension, which pkg_parse has made
                // sure is there.
                h << "    {" << literal("A:\\" + arc.name.substr(0, arc.name.size() - 4)) << ", " << literal(arc.dest)
                  << "},\n";
            }
            h << "};\n";
        }
        // Disk 1 gets no probe or prompt constants, and its row in the table has nullptr in both
        // places.
        if (d > 0) {
            h << "inline constexpr const char* INST_DISK" << n << "_PROBE = " << literal("a:\\" + layout.probes[d])
              << ";\n";
            h << "inline constexpr const char* INST_MSG_DISK" << n
              << "_LINE1 = " << literal(pkg_disk_prompt(desc.title, d + 1, count)) << ";\n";
        }
        h << "\n";
    }
    // The table has to follow the constants it names. Its two conditions repeat those of the loop
    // above; if they differed, a row could name a constant that was not printed.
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
    return h.str();
}

// Keeps letters and digits in upper case, 10 at most: My Game-2 gives MYGAME2.
std::string pkg_volume_label(const std::string& title) {
    std::string label;
    for (char c : title)
        if (std::isalnum(static_cast<unsigned char>(c)) && label.size() < 10) label += dos_upper(c);
    // A title may consist of hyphens alone, which leaves nothing to keep, so a fixed word takes
    // its place.
    return label.empty() ? "DISK" : label;
}
