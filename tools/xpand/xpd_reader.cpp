/*
 * Wraps libarchive's forward reading of a ZIP archive in memory. The constructor opens it, next
 * moves to an entry's header, and read_data then streams that entry's contents. Failures leave
 * their text in error_, including one from the constructor, which shows up when next returns
 * error.
 */
#include "xpand/xpd_reader.h"

#include <archive.h>
#include <archive_entry.h>

namespace {

std::string one_line(const char* text) {
    std::string s = text != nullptr ? text : "unknown archive error";
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

XpdReader::XpdReader(const std::vector<unsigned char>& bytes) : a_(archive_read_new()) {
    archive_read_support_format_zip_seekable(a_);
    if (bytes.empty()) {
        error_ = "empty file";
        return;
    }
    // The library reads from this memory without copying it, so bytes must outlive the reader.
    if (archive_read_open_memory(a_, bytes.data(), bytes.size()) != ARCHIVE_OK) {
        error_ = one_line(archive_error_string(a_));
        return;
    }
    open_ = true;
}

XpdReader::~XpdReader() { archive_read_free(a_); }

XpdReader::Next XpdReader::next(XpdEntry& entry) {
    if (!open_) return Next::error;
    archive_entry* e = nullptr;
    int r = archive_read_next_header(a_, &e);
    if (r == ARCHIVE_EOF) return Next::end;
    // Anything but a clean header counts as an error, library warnings included.
    if (r != ARCHIVE_OK) {
        error_ = one_line(archive_error_string(a_));
        return Next::error;
    }
    const char* name = archive_entry_pathname(e);
    entry.name = name != nullptr ? name : "";
    mode_t type = archive_entry_filetype(e);
    entry.directory = type == AE_IFDIR;
    entry.regular = type == AE_IFREG;
    entry.encrypted = archive_entry_is_encrypted(e) != 0;
    return Next::entry;
}

bool XpdReader::read_data(const std::function<bool(const void*, size_t)>& sink) {
    std::vector<unsigned char> buf(32768);
    for (;;) {
        la_ssize_t n = archive_read_data(a_, buf.data(), buf.size());
        if (n < 0) {
            error_ = one_line(archive_error_string(a_));
            return false;
        }
        // Zero marks the end of the entry, reached only after its checksum was accepted.
        if (n == 0) return true;
        // A sink that stops the reading leaves error_ unchanged.
        if (!sink(buf.data(), static_cast<size_t>(n))) return false;
    }
}

std::string XpdReader::error() const { return error_; }
