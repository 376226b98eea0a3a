#include "xpand/xpand.h"

#include <string>
#include <vector>

#include "common/tool_args.h"
#include "common/tool_path.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "xpand/xpd_names.h"
#include "xpand/xpd_output.h"
#include "xpand/xpd_reader.h"

namespace {

// One line, whatever the archive's entry names hold: a control byte in
// them (a line end, a bell, a NUL) shows as '?' instead of acting on the
// console or cutting the line short.
int16_t say(int16_t status, const std::string& line) {
    std::string shown = "xpand: " + line;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    out_puts(shown.c_str());
    return status;
}

// The whole file at path, through the DOS handle services.
bool load(const std::string& path, std::vector<unsigned char>& bytes) {
    int16_t h = file_open(path.c_str(), FILE_READ_EXISTING);
    if (h < 0) return false;
    std::vector<unsigned char> buf(32768);
    for (;;) {
        uint16_t n = file_read(h, buf.data(), static_cast<uint16_t>(buf.size()));
        if (n == FILE_IO_ERROR) {
            file_close(h);
            return false;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf.begin(), buf.begin() + n);
    }
    file_close(h);
    return true;
}

// First pass: every entry acceptable and every entry's data intact.
bool check_archive(const std::vector<unsigned char>& bytes, std::string& problem) {
    XpdReader reader(bytes);
    XpdEntry entry;
    for (;;) {
        XpdReader::Next next = reader.next(entry);
        if (next == XpdReader::Next::end) return true;
        if (next == XpdReader::Next::error) {
            problem = "damaged archive: " + reader.error();
            return false;
        }
        XpdName name;
        if (!xpd_entry_path(entry.name, name)) {
            problem = "refused entry name \"" + entry.name + "\"";
            return false;
        }
        if (entry.encrypted) {
            problem = "encrypted entry " + entry.name;
            return false;
        }
        if (!entry.regular && !entry.directory) {
            problem = "entry " + entry.name + " is neither a file nor a directory";
            return false;
        }
        if (entry.regular && !reader.read_data([](const void*, size_t) { return true; })) {
            problem = "damaged entry " + entry.name + ": " + reader.error();
            return false;
        }
    }
}

// Second pass: the entries written below dest.
bool extract_archive(const std::vector<unsigned char>& bytes, const std::string& dest, std::string& problem) {
    XpdReader reader(bytes);
    XpdEntry entry;
    for (;;) {
        XpdReader::Next next = reader.next(entry);
        if (next == XpdReader::Next::end) return true;
        XpdName name;
        if (next == XpdReader::Next::error || !xpd_entry_path(entry.name, name)) {
            problem = "damaged archive: " + reader.error();
            return false;
        }
        std::string target = tool_join(dest, name.path);
        if (entry.directory) {
            xpd_make_dirs(target);
            continue;
        }
        xpd_make_dirs(tool_dir_of(target));
        XpdOutFile out;
        if (!out.open(target)) {
            problem = "cannot create " + target;
            return false;
        }
        bool disk_ok = true;
        bool data_ok = reader.read_data([&](const void* data, size_t size) {
            disk_ok = out.write(data, size);
            return disk_ok;
        });
        if (!disk_ok) {
            problem = "disk full or write error on " + target;
            return false;
        }
        if (!data_ok) {
            problem = "damaged entry " + entry.name + ": " + reader.error();
            return false;
        }
        if (!out.commit()) {
            problem = "cannot put " + target + " in place";
            return false;
        }
    }
}

}  // namespace

int16_t xpand_main() {
    std::vector<std::string> args = tool_args();
    if (args.size() < 2 || args.size() > 3 || (args[0] != "-r" && args[0] != "-R"))
        return say(XPAND_USAGE, "usage: xpand -r ARCHIVE [DESTINATION]");
    std::string archive_path = args[1] + ".xpd";
    std::string dest = args.size() == 3 ? args[2] : "";

    std::vector<unsigned char> bytes;
    if (!load(archive_path, bytes)) return say(XPAND_FAILED, "cannot read " + archive_path);

    std::string problem;
    if (!check_archive(bytes, problem)) return say(XPAND_FAILED, archive_path + ": " + problem);
    xpd_make_dirs(dest);
    if (!extract_archive(bytes, dest, problem)) return say(XPAND_FAILED, archive_path + ": " + problem);
    return XPAND_OK;
}
