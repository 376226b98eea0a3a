/*
 * Parses a package description, one directive to a line, into a PkgDescription. The work is done
 * on a local copy that is moved to the caller only when the whole text has passed, so a failure
 * leaves desc as it was. An archive line opens a block that takes file and list lines until its
 * end line. Values are checked for form as they are read, while two copies to one destination, for
 * example, pass here; entries keep their line number.
 */
#include "packaging/package/pkg_description.h"
#include "platform/formats/dos_path_text.h"

#include <cctype>
#include <set>
#include <sstream>

#include "install/inst_contract.h"
#include "packaging/disks/mkd_confine.h"
#include "packaging/package/pkg_paths.h"
#include "platform/common/names/dos_names.h"

namespace {

// FAT12 floppies as mformat makes them: data clusters of an empty disk,
// cluster size, root directory slots, image size.
const PkgFormat FORMATS[] = {
    {360, 362496, 1024, 112, 368640},
    {720, 730112, 1024, 112, 737280},
    {1200, 1213952, 512, 224, 1228800},
    {1440, 1457664, 512, 224, 1474560},
};

// Takes plain digits only, no sign. Nine digits at most keep stoull from overflowing and let the
// result fit an int; leading zeros pass, so 0720 is 720.
bool number(const std::string& word, uint64_t& value) {
    if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoull(word);
    return true;
}

}  // namespace

// The pointer is into the static table, so it stays valid and is not the caller's to free. Null
// means an unknown size.
const PkgFormat* pkg_format(int kb) {
    for (const PkgFormat& f : FORMATS)
        if (f.kb == kb) return &f;
    return nullptr;
}

std::string pkg_line(int line) { return "line " + std::to_string(line) + ": "; }

bool pkg_parse(std::istream& in, PkgDescription& desc, std::string& error) {
    PkgDescription d;
    // Null outside a block, else the last element of d.archives. It stays valid because a second
    // archive line is refused while a block is open, so the vector cannot grow under it.
    PkgArchive* archive = nullptr;
    std::set<std::string> seen;  // directives that may appear once
    std::string text;
    int line_no = 0;
    auto fail = [&](const std::string& why) {
        error = pkg_line(line_no) + why;
        return false;
    };
    while (std::getline(in, text)) {
        ++line_no;
        // A '#' starts a comment anywhere, even inside a word, so no name, path or title can
        // contain one.
        if (size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        const std::string& op = w[0];
        bool once =
            op == "title" || op == "start" || op == "target" || op == "format" || op == "space" || op == "check";
        // A repeat is refused even when it gives the same value.
        if (once && !seen.insert(op).second) return fail("a second \"" + op + "\"");
        if (archive != nullptr && op != "file" && op != "list" && op != "end")
            return fail("\"" + op + "\" inside archive " + archive->name + " (missing \"end\"?)");
        std::string why;
        uint64_t n = 0;
        if (op == "title") {
            // The rest of the line, words joined by one blank.
            std::string title;
            // Runs of blanks collapse before the length is checked: "My   Game" counts as 7
            // characters.
            for (size_t i = 1; i < w.size(); ++i) title += (i > 1 ? " " : "") + w[i];
            if (title.empty() || title.size() > INST_TITLE_MAX)
                return fail("a title is 1 to " + std::to_string(INST_TITLE_MAX) + " characters");
            for (char c : title)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '-')
                    return fail("a title holds letters, digits, blanks and '-'");
            d.title = title;
        } else if (op == "start" && w.size() == 2) {
            // The dot is refused separately, because the command is given without an extension:
            // GAME passes, GAME.EXE does not.
            if (why = mkd_dos_name_problem(w[1]); !why.empty() || w[1].find('.') != std::string::npos)
                return fail("\"start\" names the command that starts the program, 1 to 8 characters DOS can hold");
            d.start = w[1];
        } else if (op == "target" && w.size() == 2) {
            std::string t = pkg_backslashes(w[1]);
            // The length test comes first because it guards the indexing after it. It also refuses
            // a bare root such as C:\, which has only 3 characters.
            if (t.size() < 4 || !std::isalpha(static_cast<unsigned char>(t[0])) || t[1] != ':' || t[2] != '\\')
                return fail("the target is a whole path, drive and backslash: C:\\GAME");
            if (t.size() > static_cast<size_t>(INST_TARGET_MAX))
                return fail("the target is longer than " + std::to_string(INST_TARGET_MAX) + " characters");
            // The first character is known to be a letter here, so this catches exactly A and B,
            // in either case.
            if (dos_upper(t[0]) <= 'B')
                return fail("the target is on a floppy drive; the installer reads its disks from A:");
            // Only the part after the drive and root is checked as a path: C:\GAMES\DEMO is tested
            // as GAMES\DEMO.
            if (why = mkd_dos_path_problem(t.substr(3), false); !why.empty()) return fail(why);
            d.target = t;
        } else if (op == "format" && w.size() == 2) {
            // A word that is no number and a number that is no known size both end as null and get
            // the same message.
            const PkgFormat* f = number(w[1], n) ? pkg_format(static_cast<int>(n)) : nullptr;
            if (f == nullptr) return fail("the floppy format is 360, 720, 1200 or 1440 (KB)");
            d.format = *f;
        } else if (op == "space" && w.size() == 2) {
            if (!number(w[1], n) || n == 0 || n > 65534)
                return fail("the space needed is 1 to 65534 KB (what DOS's free-space query can report)");
            d.space_kb = static_cast<uint32_t>(n);
            d.space_line = line_no;
        } else if (op == "dir" && w.size() == 2) {
            std::string path = pkg_backslashes(w[1]);
            if (why = mkd_dos_path_problem(path, false); !why.empty()) return fail(why);
            d.dirs.push_back({line_no, path});
        } else if ((op == "copy" && (w.size() == 2 || w.size() == 3)) || (op == "check" && w.size() == 2)) {
            // With a single word the disk name is also the destination, so "copy READ.ME" installs
            // as READ.ME. A check line has only this short form and becomes a copy with its flag
            // set.
            PkgCopy c{line_no, w[1], pkg_backslashes(w.size() == 3 ? w[2] : w[1]), op == "check"};
            if (why = mkd_dos_name_problem(c.disk_name); !why.empty()) return fail(why);
            if (why = mkd_dos_path_problem(c.dest, true); !why.empty()) return fail(why);
            d.copies.push_back(c);
        } else if (op == "archive" && w.size() == 3) {
            std::string name = w[1];
            if (why = mkd_dos_name_problem(name); !why.empty()) return fail(why);
            const std::string extension = INST_ARCHIVE_EXTENSION;
            // A name that is nothing but the extension is refused too, and the size test keeps the
            // subtraction from wrapping. Case does not matter.
            if (name.size() <= extension.size() ||
                pc::dos::dos_upper_text(name.substr(name.size() - extension.size())) !=
                    pc::dos::dos_upper_text(extension))
                return fail("an archive's file ends in " + extension + ", as the extractor opens it");
            // "." stands for the target directory itself and is stored as an empty dest.
            std::string dest = w[2] == "." ? "" : pkg_backslashes(w[2]);
            if (!dest.empty())
                if (why = mkd_dos_path_problem(dest, false); !why.empty()) return fail(why);
            d.archives.push_back({line_no, name, dest, {}});
            archive = &d.archives.back();
        } else if ((op == "file" || op == "list") && w.size() == 2) {
            if (archive == nullptr) return fail("\"" + op + "\" outside an archive");
            std::string path = pkg_backslashes(w[1]);
            if (why = mkd_dos_path_problem(path, false); !why.empty()) return fail(why);
            archive->members.push_back({line_no, path, op == "list"});
        } else if (op == "end" && w.size() == 1) {
            if (archive == nullptr) return fail("\"end\" outside an archive");
            // Emptiness can be judged only here, once the block's members are all read.
            if (archive->members.empty()) return fail("archive " + archive->name + " has no files");
            archive = nullptr;
        } else if (op == "probe" && w.size() == 3) {
            // Disk 1 cannot have a probe. A number beyond the last disk passes, since the number
            // of disks is not known here.
            if (!number(w[1], n) || n < 2) return fail("\"probe\" names a disk from 2 on and a file on it");
            if (why = mkd_dos_name_problem(w[2]); !why.empty()) return fail(why);
            // insert does not overwrite, so a second probe for a disk is reported instead of
            // replacing the first. The key is the number, so 2 and 02 clash.
            if (!d.probes.insert({static_cast<int>(n), {line_no, w[2]}}).second)
                return fail("a second probe for disk " + w[1]);
        } else {
            // A known directive with the wrong number of words lands here as well: "target C:\MY
            // GAME" splits into three words and matches no branch.
            return fail("unknown or malformed directive \"" + op + "\"");
        }
    }
    // The text ended inside a block. The message gives the line that opened the archive, not the
    // last line read.
    if (archive != nullptr) {
        error = pkg_line(archive->line) + "archive " + archive->name + " has no \"end\"";
        return false;
    }
    // The first one missing, in this order, is reported without a line number; an empty
    // description therefore complains about the title. The other directives may be left out.
    for (const char* needed : {"title", "start", "target", "format"}) {
        if (seen.count(needed) == 0) {
            error = "no \"" + std::string(needed) + "\" line";
            return false;
        }
    }
    desc = std::move(d);
    return true;
}
