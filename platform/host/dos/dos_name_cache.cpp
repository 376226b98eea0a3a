#include "platform/host/dos/dos_name_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/formats/dos_path_text.h"
#include "platform/formats/host_beneath.h"

namespace pc::dos {
namespace {

// How long a folder must have been unchanged before its listing can be
// trusted to show every change: above the coarsest host timestamps (FAT's
// two seconds).
constexpr time_t kQuietSeconds = 3;

// The DOS name a host name answers to, or nullopt when DOS cannot reach it
// (no 8.3 name, or one that differs from the host name in more than case).
std::optional<std::string> dos_key(std::string_view host_name) {
    std::string upper = dos_upper_text(host_name);
    std::optional<std::string> name = dos_component_name(upper);
    if (!name || *name != upper) return std::nullopt;
    return upper;
}

// Whether candidate, a spelling of key, goes before current in the lookup
// order: the exact upper-case spelling, then name order.
bool better(const std::string& key, const std::string& candidate, const std::string& current) {
    if (current == key) return false;
    return candidate == key || candidate < current;
}

}  // namespace

NameCache::Stamp NameCache::stamp_from(const struct stat& st) {
    Stamp s;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    return s;
}

bool NameCache::stamp_of(int root_fd, const std::string& folder, Stamp& out) {
    // Only a change detector: what is read or written is always opened
    // beneath the root, so a plain stat of the folder does here.
    struct stat st {};
    const int rc = folder.empty() ? ::fstat(root_fd, &st) : ::fstatat(root_fd, folder.c_str(), &st, 0);
    if (rc != 0 || !S_ISDIR(st.st_mode)) return false;
    out = stamp_from(st);
    return true;
}

bool NameCache::old_enough(const Stamp& stamp) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - stamp.mtime.tv_sec > kQuietSeconds;
}

NameCache::Folder* NameCache::list(int root_fd, const std::string& folder) {
    folders_.erase(folder);
    const int fd = open_beneath(root_fd, folder, O_RDONLY | O_DIRECTORY, 0, Links::inside);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return nullptr;
    }
    ++listings_;
    Folder f;
    f.stamp = stamp_from(st);
    f.sure = old_enough(f.stamp);
    while (const dirent* e = ::readdir(dir)) {
        std::optional<std::string> key = dos_key(e->d_name);
        if (!key) continue;
        HostEntry host{e->d_name, false, false};
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat est {};
            if (::fstatat(fd, e->d_name, &est, AT_SYMLINK_NOFOLLOW) == 0) {
                type = S_ISDIR(est.st_mode) ? DT_DIR : S_ISLNK(est.st_mode) ? DT_LNK : DT_REG;
            }
        }
        host.folder = type == DT_DIR;
        host.link = type == DT_LNK;
        auto [it, made] = f.names.try_emplace(*key, Entry{host, 1});
        if (made) continue;
        ++it->second.spellings;
        if (better(*key, host.name, it->second.host.name)) it->second.host = host;
    }
    ::closedir(dir);
    return &folders_.emplace(folder, std::move(f)).first->second;
}

std::optional<std::optional<HostEntry>> NameCache::find(int root_fd, const std::string& folder,
                                                        const std::string& dos_name, bool check) {
    if (!check) {
        auto it = folders_.find(folder);
        if (it != folders_.end()) {
            auto hit = it->second.names.find(dos_name);
            if (hit != it->second.names.end()) return std::optional<HostEntry>(hit->second.host);
        }
    }
    Stamp now;
    if (!stamp_of(root_fd, folder, now)) {
        folders_.erase(folder);
        return std::nullopt;
    }
    auto it = folders_.find(folder);
    Folder* f = it == folders_.end() ? nullptr : &it->second;
    // Listed again when it changed, or once it is quiet after an unsure listing.
    if (!f || !(f->stamp == now) || (!f->sure && old_enough(now))) f = list(root_fd, folder);
    if (!f) return std::nullopt;
    if (auto hit = f->names.find(dos_name); hit != f->names.end()) {
        if (f->sure || still_there(root_fd, folder, hit->second.host))
            return std::optional<HostEntry>(hit->second.host);
        // Gone in the same tick as the last listing: what else changed, a new listing tells.
        f = list(root_fd, folder);
        if (!f) return std::nullopt;
        hit = f->names.find(dos_name);
        if (hit != f->names.end()) return std::optional<HostEntry>(hit->second.host);
        return std::optional<HostEntry>();
    }
    if (!f->sure) {
        // A name made on the host in the same tick as the listing.
        struct stat st {};
        const std::string rel = join_rel(folder, dos_name);
        if (::fstatat(root_fd, rel.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            HostEntry host{dos_name, S_ISDIR(st.st_mode), S_ISLNK(st.st_mode)};
            f->names[dos_name] = Entry{host, 1};
            return std::optional<HostEntry>(host);
        }
    }
    return std::optional<HostEntry>();
}

bool NameCache::still_there(int root_fd, const std::string& folder, const HostEntry& entry) {
    struct stat st {};
    const std::string rel = join_rel(folder, entry.name);
    if (::fstatat(root_fd, rel.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISLNK(st.st_mode) == entry.link && S_ISDIR(st.st_mode) == entry.folder;
}

void NameCache::restamp(int root_fd, const std::string& folder, Folder& f) {
    if (!stamp_of(root_fd, folder, f.stamp)) {
        folders_.erase(folder);
        return;
    }
    f.sure = false;
}

void NameCache::note_made(int root_fd, const std::string& folder, const HostEntry& entry) {
    auto it = folders_.find(folder);
    if (it == folders_.end()) return;
    if (std::optional<std::string> key = dos_key(entry.name)) {
        auto [e, made] = it->second.names.try_emplace(*key, Entry{entry, 1});
        if (!made) {
            ++e->second.spellings;
            if (better(*key, entry.name, e->second.host.name)) e->second.host = entry;
        }
    }
    restamp(root_fd, folder, it->second);
}

void NameCache::note_removed(int root_fd, const std::string& folder, const std::string& name) {
    auto it = folders_.find(folder);
    if (it == folders_.end()) return;
    std::optional<std::string> key = dos_key(name);
    auto e = key ? it->second.names.find(*key) : it->second.names.end();
    if (e != it->second.names.end()) {
        if (e->second.spellings > 1) {
            folders_.erase(it);  // another spelling takes the name: which one, a listing tells
            return;
        }
        it->second.names.erase(e);
    }
    restamp(root_fd, folder, it->second);
}

}  // namespace pc::dos
