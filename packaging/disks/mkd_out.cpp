/*
 * Writes a set of files into an output folder while keeping a record there of what was written.
 * Both entry points first run check, which opens the folder, compares its place with the package's
 * folder, loads the record and walks the tree for entries the record does not name. Writing then
 * goes in a fixed order: a record of old and new entries together, removal of stale entries,
 * folders, files, and last a record of the new entries alone. The Out object carries the folder's
 * descriptor, the recorded names and the caller's error string through all steps, and work below
 * the folder goes through that descriptor instead of full paths.
 */
#include "packaging/disks/mkd_out.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "packaging/disks/mkd_confine.h"
#include "platform/formats/host_beneath.h"

namespace fs = std::filesystem;

namespace {

// read_record compares a record's first line with this text exactly, so changing the wording makes
// records already written unrecognisable and their folders refused.
constexpr const char* HEADING =
    "# What mkdisks or mkpackage wrote in this folder, one a line (folders end in /): their next run here "
    "replaces or removes these and nothing else.";
// 16 MiB (16 * 1048576 = 16777216 bytes), tested against the file's size before any of it is read
// into memory.
constexpr uint64_t RECORD_MAX = 16u << 20;

using pc::Links;
using pc::UniqueFd;

// OUT while it is checked and written.
struct Out {
    fs::path path;
    UniqueFd fd;                     // OUT's folder; none while OUT does not exist
    std::set<std::string> recorded;  // what its record names, folders with a trailing '/'
    std::string& error;

    std::string name(const std::string& rel) const { return mkd_printable((path / rel).string()); }
    // Gives false so that a caller can set the message and return in one statement.
    bool fail(const std::string& why) {
        error = why;
        return false;
    }
    bool fail_at(const std::string& rel, const std::string& why) { return fail(name(rel) + ": " + why); }
};

// "a/b/c" gives "a/b" and "c" gives "", which ends the climb through the parents in mkd_out_write.
std::string parent_of(const std::string& rel) {
    size_t slash = rel.rfind('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}
// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name comes back.
std::string base_of(const std::string& rel) { return rel.substr(rel.rfind('/') + 1); }
bool is_folder(const std::string& entry) { return !entry.empty() && entry.back() == '/'; }
std::string without_slash(const std::string& entry) {
    return is_folder(entry) ? entry.substr(0, entry.size() - 1) : entry;
}
// How many folders down an entry lies: what it holds is deeper than a folder.
size_t depth(const std::string& entry) {
    const std::string rel = without_slash(entry);
    return static_cast<size_t>(std::count(rel.begin(), rel.end(), '/'));
}

// Whether name, an entry of OUT itself, is one the packaging keeps there:
// its record (when it keeps one) or a name the caller keeps.
bool kept_name(const MkdOutRules& rules, const std::string& name) {
    return (rules.record && (name == MKD_OUT_RECORD || name == MKD_OUT_RECORD_NEW)) ||
           std::find(rules.keep.begin(), rules.keep.end(), name) != rules.keep.end();
}

// A missing folder counts as success with fd left empty; later steps must test fd before they use
// it.
bool open_out(Out& o) {
    int fd = ::open(o.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        o.fd = UniqueFd(fd);
        return true;
    }
    if (errno == ENOENT) return true;  // made when it is written
    return o.fail(mkd_printable(o.path.string()) + ": " + (errno == ENOTDIR ? "not a folder" : std::strerror(errno)));
}

// Both paths are made canonical first, so that links and ".." do not hide that one holds the
// other; the weak form also takes an OUT that does not exist yet.
bool check_apart(Out& o, const fs::path& folder) {
    if (folder.empty()) return true;
    std::error_code ec1, ec2;
    fs::path f = fs::weakly_canonical(folder, ec1);
    fs::path out = fs::weakly_canonical(o.path, ec2);
    if (ec1 || ec2) return true;
    const std::string shown = mkd_printable(folder.string());
    if (mkd_within(out, f))
        return o.fail(mkd_printable(o.path.string()) + ": lies inside the package's folder " + shown +
                      ", where nothing is written");
    if (mkd_within(f, out))
        return o.fail(mkd_printable(o.path.string()) + ": holds the package's folder " + shown +
                      ": give a folder of its own");
    return true;
}

// Without a folder or a record this succeeds with recorded left empty, and walk then accepts
// nothing but kept names.
bool read_record(Out& o) {
    if (!o.fd) return true;
    // O_NONBLOCK keeps the open from waiting when a pipe stands under the record's name; the
    // S_ISREG test below then refuses it.
    UniqueFd fd(pc::open_beneath(o.fd.get(), MKD_OUT_RECORD, O_RDONLY | O_NONBLOCK, 0, Links::none));
    if (!fd) {
        if (errno == ENOENT) return true;
        return o.fail_at(MKD_OUT_RECORD, errno == ELOOP ? "a link, which the packaging writes through never"
                                                        : std::string(std::strerror(errno)));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > RECORD_MAX)
        return o.fail_at(MKD_OUT_RECORD, "no record of what the packaging wrote");
    std::string text;
    if (!mkd_read_all(fd.get(), static_cast<uint64_t>(st.st_size), text))
        return o.fail_at(MKD_OUT_RECORD, "cannot be read");
    size_t at = text.find('\n');
    if (at == std::string::npos || text.compare(0, at, HEADING) != 0)
        return o.fail_at(MKD_OUT_RECORD, "no record of what the packaging wrote (its first line says what it is)");
    for (size_t from = at + 1; from < text.size(); from = at + 1) {
        at = text.find('\n', from);
        if (at == std::string::npos) at = text.size();
        std::string entry = text.substr(from, at - from);
        // Entries of the record are later handed to remove_entry, so a path that leads out of the
        // folder has to stop the run here.
        if (!mkd_confined_path_problem(without_slash(entry)).empty())
            return o.fail_at(MKD_OUT_RECORD, "names " + mkd_printable(entry) + ", which lies outside its folder");
        o.recorded.insert(entry);
    }
    return true;
}

// Every entry below the folder dir_fd (rel in OUT) is named by the record
// (or kept); no link.
bool walk(Out& o, const MkdOutRules& rules, int dir_fd, const std::string& rel) {
    // closedir closes the descriptor that fdopendir was given, so the stream gets a duplicate and
    // dir_fd stays usable for the fstatat and openat calls below.
    DIR* dir = ::fdopendir(::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0));
    if (dir == nullptr) return o.fail_at(rel, std::strerror(errno));
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    // readdir has no set order; sorted, the same folder reports the same first problem on every
    // run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = pc::join_rel(rel, name);
        // Only entries directly in OUT can be kept: "sub/written.txt" must be in the record like
        // any other file. Kept ones are passed over before their type is looked at.
        if (rel.empty() && kept_name(rules, name)) continue;
        struct stat st {};
        if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return o.fail_at(path, std::strerror(errno));
        if (S_ISLNK(st.st_mode))
            return o.fail_at(path, "a link, which the packaging neither writes nor writes through");
        const bool folder = S_ISDIR(st.st_mode);
        if (!rules.record) return o.fail_at(path, "there already: the files are written into a new or empty folder");
        // The slash makes the type part of the match: a file "a" is refused when the record names
        // the folder "a/".
        if (o.recorded.count(folder ? path + "/" : path) == 0)
            return o.fail_at(path, "not written by mkdisks or mkpackage: give an OUT that is new, empty or theirs");
        if (!folder) continue;
        // O_NOFOLLOW makes the open fail if a link has taken the folder's place since fstatat
        // looked at it.
        UniqueFd sub(::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!sub) return o.fail_at(path, std::strerror(errno));
        if (!walk(o, rules, sub.get(), path)) return false;
    }
    return true;
}

// The order matters: the record is read through the descriptor open_out sets, and walk compares
// against the names read_record loads. The first failure ends the chain with its message in place.
bool check(Out& o, const MkdOutRules& rules) {
    return open_out(o) && check_apart(o, rules.folder) && (!rules.record || read_record(o)) &&
           (!o.fd || walk(o, rules, o.fd.get(), ""));
}

// The folder holding rel, reached through no link.
UniqueFd parent_fd(Out& o, const std::string& rel) {
    return UniqueFd(pc::open_beneath(o.fd.get(), parent_of(rel), O_PATH | O_DIRECTORY, 0, Links::none));
}

// The file rel written anew with bytes, whatever stood there gone first.
bool put(Out& o, const std::string& rel, const std::string& bytes) {
    // Removing the old file and creating with O_EXCL gives a new file instead of overwriting the
    // old one's contents, so another hard link to the old file keeps its bytes. A folder under
    // this name is not removed but fails the call.
    UniqueFd parent = parent_fd(o, rel);
    if (!parent) return o.fail_at(rel, std::string("cannot be written: ") + std::strerror(errno));
    if (::unlinkat(parent.get(), base_of(rel).c_str(), 0) != 0 && errno != ENOENT)
        return o.fail_at(rel, std::string("cannot be replaced: ") + std::strerror(errno));
    UniqueFd fd(pc::open_beneath(o.fd.get(), rel, O_WRONLY | O_CREAT | O_EXCL, 0644, Links::none));
    if (!fd) return o.fail_at(rel, std::string("cannot be written: ") + std::strerror(errno));
    if (!mkd_write_all(fd.get(), bytes))
        return o.fail_at(rel, std::string("cannot be written: ") + std::strerror(errno));
    // Closed by hand because close can still report a write error; release gives up ownership
    // first, so the descriptor is not closed twice.
    if (::close(fd.release()) != 0) return o.fail_at(rel, std::string("cannot be written: ") + std::strerror(errno));
    return true;
}

bool write_record(Out& o, const std::set<std::string>& entries) {
    std::string text = std::string(HEADING) + "\n";
    for (const std::string& e : entries) text += e + "\n";
    // The text goes to a second name and is renamed over the record, so the earlier record stands
    // whole until the new one is complete. A leftover from a broken run is passed over by walk and
    // replaced by put.
    if (!put(o, MKD_OUT_RECORD_NEW, text)) return false;
    if (::renameat(o.fd.get(), MKD_OUT_RECORD_NEW, o.fd.get(), MKD_OUT_RECORD) != 0)
        return o.fail_at(MKD_OUT_RECORD, std::string("cannot be written: ") + std::strerror(errno));
    return true;
}

bool make_folder(Out& o, const std::string& rel) {
    UniqueFd parent = parent_fd(o, rel);
    if (parent && ::mkdirat(parent.get(), base_of(rel).c_str(), 0755) == 0) return true;
    struct stat st {};
    // A folder already there is fine, as on a repeated run. The look does not follow links, so a
    // link to a folder fails as "not a directory", like a plain file.
    if (parent && errno == EEXIST && ::fstatat(parent.get(), base_of(rel).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode))
        return true;
    return o.fail_at(rel, std::string("cannot be made: ") + std::strerror(errno == EEXIST ? ENOTDIR : errno));
}

bool remove_entry(Out& o, const std::string& entry) {
    const std::string rel = without_slash(entry);
    UniqueFd parent = parent_fd(o, rel);
    // A missing parent means the entry is gone too, which counts as removed; an earlier run that
    // stopped midway can leave such names in the record.
    if (!parent) return errno == ENOENT || o.fail_at(rel, std::string("cannot be removed: ") + std::strerror(errno));
    if (::unlinkat(parent.get(), base_of(rel).c_str(), is_folder(entry) ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT)
        return true;
    return o.fail_at(rel, std::string("cannot be removed: ") + std::strerror(errno));
}

}  // namespace

bool mkd_out_check(const fs::path& out, const MkdOutRules& rules, std::string& error) {
    Out o{out, {}, {}, error};
    return check(o, rules);
}

bool mkd_out_write(const fs::path& out, const MkdOutRules& rules, const std::vector<MkdOutFile>& files,
                   std::string& error) {
    Out o{out, {}, {}, error};
    if (!check(o, rules)) return false;
    // What this run writes: every file and the folders on its way.
    std::set<std::string> fresh;
    // Every path is checked before the first change to the disk, so a bad one leaves OUT
    // untouched.
    for (const MkdOutFile& f : files) {
        std::string why = mkd_confined_path_problem(f.path);
        // The first level decides: for "written.txt/a" it is "written.txt", so a kept name can
        // serve neither as a file nor as a folder.
        const std::string top = f.path.substr(0, f.path.find('/'));
        if (why.empty() && kept_name(rules, top)) why = "the name of a file the packaging keeps in OUT";
        if (!why.empty()) return o.fail_at(f.path, why);
        fresh.insert(f.path);
        // "a/b/c.dat" adds "a/b/" and then "a/".
        for (std::string up = parent_of(f.path); !up.empty(); up = parent_of(up)) fresh.insert(up + "/");
    }
    if (!o.fd) {
        std::error_code ec;
        fs::create_directories(out, ec);
        if (ec || !open_out(o) || !o.fd)
            return o.fail(mkd_printable(out.string()) + ": cannot be made: " + (ec ? ec.message() : error));
    }
    // Until the last file is written the record names the earlier files and
    // the new ones alike, so that no run ever leaves a file it does not name.
    std::set<std::string> both = o.recorded;
    both.insert(fresh.begin(), fresh.end());
    if (rules.record && !write_record(o, both)) return false;
    std::vector<std::string> stale;
    // set_difference needs both ranges sorted alike, which the two sets are. With disk1.img to
    // disk3.img recorded and only the first two written now, disk3.img is stale.
    std::set_difference(o.recorded.begin(), o.recorded.end(), fresh.begin(), fresh.end(), std::back_inserter(stale));
    // Deepest first, because a folder can be removed only when empty: "old/sub/x" (2) goes before
    // "old/sub/" (1) and "old/" (0). All removals come before anything is made, so a former file
    // "a" makes way for a folder "a/".
    std::stable_sort(stale.begin(), stale.end(),
                     [](const std::string& a, const std::string& b) { return depth(a) > depth(b); });
    for (const std::string& entry : stale)
        if (!remove_entry(o, entry)) return false;
    for (const std::string& entry : fresh)  // a folder sorts before what it holds
        if (is_folder(entry) && !make_folder(o, without_slash(entry))) return false;
    for (const MkdOutFile& f : files)
        if (!put(o, f.path, f.bytes)) return false;
    // Reached only when everything above succeeded; after a failure the wider record stays, and
    // the next run can still account for what was left behind.
    return !rules.record || write_record(o, fresh);
}
