/*
 * Turns the line-based text of a manifest into disks and their files. Each line is cut at '#',
 * split into words and matched by its first word and its word count. A "disk" line opens the disk
 * that later files join, and an "archive" line opens a member list that runs to "end". The first
 * problem stops the parse with its line number, and the caller's manifest is set only once the
 * whole text has passed.
 */
#include "packaging/disks/mkd_manifest.h"

#include <cstdlib>
#include <sstream>

#include "packaging/disks/mkd_confine.h"

namespace {

// Digits only, checked first because strtoull itself takes a sign and stops quietly at a stray
// character: "-1" and "12k" are refused here. A number too large for 64 bits comes back as the
// largest one, which the callers' 32-bit limit then refuses for sizes.
bool number(const std::string& word, uint64_t& value) {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::strtoull(word.c_str(), nullptr, 10);
    return true;
}

std::string backslashes(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// "-" becomes the empty path, which name_problem skips; "sub/a.dat" becomes "sub\a.dat".
std::string installed_path(const std::string& word) { return word == "-" ? "" : backslashes(word); }

// Why a name of the manifest would lead out of the folder it is written
// in ("" when it stays inside): a file on a disk is one name, the others
// relative paths. Empty names ("-" installs nowhere, "." is the game
// directory itself) stand for none.
std::string name_problem(const MkdDiskFile& f) {
    std::string why = mkd_confined_path_problem(f.name);
    if (why.empty() && f.name.find_first_of("\\/") != std::string::npos)
        why = "\"" + mkd_printable(f.name) + "\" is not one name: a file of a disk is in its root";
    if (why.empty() && !f.installed.empty()) why = mkd_confined_path_problem(f.installed);
    if (why.empty() && !f.dest.empty()) why = mkd_confined_path_problem(f.dest);
    return why;
}

}  // namespace

bool mkd_parse_manifest(std::istream& in, MkdManifest& manifest, std::string& error) {
    MkdManifest m;
    bool have_seed = false;
    MkdDiskFile* archive = nullptr;  // the archive being listed
    std::string text;
    int line_no = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(line_no) + ": " + why;
        return false;
    };
    while (std::getline(in, text)) {
        ++line_no;
        if (size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        const std::string& op = w[0];
        uint64_t a = 0, b = 0;
        MkdKind kind{};

        // Besides catching a forgotten "end", this keeps the archive pointer valid: it points into
        // the files vector of the last disk, and a further disk or file added while it is in use
        // could move that element.
        if (archive != nullptr && op != "file" && op != "list" && op != "end")
            return fail("\"" + op + "\" inside archive " + archive->name + " (missing \"end\"?)");
        if (op == "seed" && w.size() == 2 && number(w[1], a)) {
            m.seed = a;
            have_seed = true;
        } else if (op == "disk" && w.size() == 4 && number(w[1], a) && number(w[2], b)) {
            uint64_t cluster = 0;
            if (!number(w[3], cluster) || cluster == 0) return fail("bad cluster size");
            m.disks.push_back({static_cast<int>(a), b, static_cast<uint32_t>(cluster), {}});
        } else if (op == "program" || op == "payload" || op == "archive") {
            if (m.disks.empty()) return fail("\"" + op + "\" before the first \"disk\"");
            MkdDiskFile f;
            // A statement without a name has one word, and 1 % 1 picks word 0 instead of reading
            // past the end; the word counts tested below then refuse it as malformed.
            f.name = w[1 % w.size()];
            // Sizes are stored in 32 bits, so 4294967295 is the largest taken and 4294967296 makes
            // the line malformed.
            if (op == "program" && w.size() == 5 && number(w[2], a) && a <= 0xFFFFFFFFu) {
                f.type = MkdDiskFile::Type::program;
                f.program = w[3];
                f.size = static_cast<uint32_t>(a);
                f.installed = installed_path(w[4]);
            } else if (op == "payload" && w.size() == 5 && number(w[2], a) && a <= 0xFFFFFFFFu &&
                       mkd_kind_from_name(w[3], kind)) {
                f.type = MkdDiskFile::Type::payload;
                f.size = static_cast<uint32_t>(a);
                f.kind = kind;
                f.installed = installed_path(w[4]);
            } else if (op == "archive" && w.size() == 3) {
                f.type = MkdDiskFile::Type::archive;
                f.dest = w[2] == "." ? "" : backslashes(w[2]);
            } else {
                return fail("malformed \"" + op + "\"");
            }
            if (std::string why = name_problem(f); !why.empty()) return fail(why);
            m.disks.back().files.push_back(f);
            if (f.type == MkdDiskFile::Type::archive) archive = &m.disks.back().files.back();
        } else if (op == "file" || op == "list" || op == "end") {
            if (archive == nullptr) return fail("\"" + op + "\" outside an archive");
            if ((op == "list" || op == "file") && w.size() >= 2) {
                if (std::string why = mkd_confined_path_problem(w[1]); !why.empty()) return fail(why);
            }
            if (op == "end" && w.size() == 1) {
                archive = nullptr;
            } else if (op == "list" && w.size() == 2) {
                // A "list" member carries no size of its own: it is entered with 0, as text, and
                // marked by the final true.
                archive->members.push_back({backslashes(w[1]), 0, MkdKind::text, true});
            } else if (op == "file" && w.size() == 4 && number(w[2], a) && a <= 0xFFFFFFFFu &&
                       mkd_kind_from_name(w[3], kind)) {
                archive->members.push_back({backslashes(w[1]), static_cast<uint32_t>(a), kind, false});
            } else {
                return fail("malformed \"" + op + "\"");
            }
        } else {
            return fail("unknown or malformed statement \"" + op + "\"");
        }
    }
    // These need the whole text, so their message carries the number of the last line read.
    if (archive != nullptr) return fail("archive " + archive->name + " has no \"end\"");
    if (!have_seed) return fail("no \"seed\"");
    if (m.disks.empty()) return fail("no \"disk\"");
    manifest = m;
    return true;
}
