/*
 * Packs the members, in the order given, into a ZIP held in a local string that the append
 * callback grows as libarchive hands over output. The caller's archive_bytes is replaced only once
 * the archive has closed without error; until then a failure sets error alone.
 */
#include "packaging/disks/mkd_zip.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

// 1993-11-04 12:00:00 UTC: every member carries the same date.
constexpr time_t STAMP = 752414400;

// libarchive passes back the pointer given to archive_write_open2, here the output string.
// Returning the full size says that everything was taken.
la_ssize_t append(struct archive*, void* out, const void* data, size_t size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return static_cast<la_ssize_t>(size);
}

}  // namespace

bool mkd_zip(const std::vector<MkdZipMember>& members, std::string& archive_bytes, std::string& error) {
    std::unique_ptr<struct archive, int (*)(struct archive*)> a(archive_write_new(), archive_write_free);
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
    std::string out;
    auto failed = [&]() {
        // The library may have no message set, hence the fallback text.
        const char* why = archive_error_string(a.get());
        error = why != nullptr ? why : "archive writer failed";
        return false;
    };
    // A last block of 1 byte turns off padding, so the output ends where the ZIP ends.
    if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK ||
        archive_write_set_options(a.get(), "zip:compression=deflate") != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(a.get(), 1) != ARCHIVE_OK ||
        archive_write_open2(a.get(), &out, nullptr, append, nullptr, nullptr) != ARCHIVE_OK)
        return failed();
    for (const MkdZipMember& m : members) {
        // One entry serves all members, so the previous one's fields are cleared first.
        archive_entry_clear(e.get());
        archive_entry_set_pathname(e.get(), m.path.c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        archive_entry_set_size(e.get(), static_cast<la_int64_t>(m.bytes.size()));
        archive_entry_set_mtime(e.get(), STAMP, 0);
        if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK) return failed();
        if (!m.bytes.empty() &&
            archive_write_data(a.get(), m.bytes.data(), m.bytes.size()) != static_cast<la_ssize_t>(m.bytes.size()))
            return failed();
    }
    // Closing writes the ZIP's central directory, so out is not a complete archive before this.
    if (archive_write_close(a.get()) != ARCHIVE_OK) return failed();
    archive_bytes = std::move(out);
    return true;
}
