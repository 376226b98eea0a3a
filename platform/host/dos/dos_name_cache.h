#pragma once
// DOS's names of the host folders of one disk: per folder it has listed, a
// map from the upper-case DOS name to the host entry, so that a lookup does
// not list the folder again. The map is kept true by this DOS's own
// creates, renames and deletes (note_*) and read again when the folder
// changes under it: its inode, size or modification time (nanoseconds)
// differ from when it was listed.
//
// Timestamps are coarse (a kernel tick, two seconds on some file systems),
// so a change in the same tick as the listing can leave them as they were.
// While a folder's time is that recent the map is unsure: a name it holds
// is checked on the host (and the folder listed again when it is gone), a
// name it lacks is looked for by its exact upper-case spelling, and once
// the folder has been quiet long enough it is listed once more.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>

namespace pc::dos {

struct HostEntry {
    std::string name;  // as the host spells it
    bool folder = false;
    bool link = false;
};

class NameCache {
  public:
    // The entry of folder (root-relative host path, "" the root) whose DOS
    // name is dos_name: the exact upper-case spelling first, else the first
    // in name order. Outer nullopt: the folder cannot be reached beneath the
    // root or is no folder; inner nullopt: it has no such entry. With
    // `check` false, a name the map holds is given without looking at the
    // folder on the host (a miss is always checked).
    std::optional<std::optional<HostEntry>> find(int root_fd, const std::string& folder, const std::string& dos_name,
                                                 bool check = true);

    // This DOS made, or took away, the entry `name` (host spelling) of folder.
    void note_made(int root_fd, const std::string& folder, const HostEntry& entry);
    void note_removed(int root_fd, const std::string& folder, const std::string& name);
    void clear() { folders_.clear(); }

    uint64_t listings() const { return listings_; }

  private:
    struct Stamp {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        timespec mtime{};
        bool operator==(const Stamp& o) const {
            return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
                   mtime.tv_nsec == o.mtime.tv_nsec;
        }
    };
    struct Entry {
        HostEntry host;
        int spellings = 1;  // host entries with this DOS name
    };
    struct Folder {
        Stamp stamp;
        bool sure = false;  // the listing was taken when the folder's time was old enough
        std::unordered_map<std::string, Entry> names;
    };

    static bool stamp_of(int root_fd, const std::string& folder, Stamp& out);
    static Stamp stamp_from(const struct stat& st);
    static bool old_enough(const Stamp& stamp);
    Folder* list(int root_fd, const std::string& folder);
    static bool still_there(int root_fd, const std::string& folder, const HostEntry& entry);
    void restamp(int root_fd, const std::string& folder, Folder& f);

    std::unordered_map<std::string, Folder> folders_;
    uint64_t listings_ = 0;
};

}  // namespace pc::dos
