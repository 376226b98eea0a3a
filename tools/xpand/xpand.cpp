#include "tools/xpand/xpand.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/common/dos/dos_tail.h"
#include "platform/far.h"
#include "tools/xpand/xpd_data.h"
#include "tools/xpand/xpd_inflate.h"
#include "tools/xpand/xpd_names.h"
#include "tools/xpand/xpd_output.h"
#include "tools/kit/tool_text.h"
#include "tools/xpand/xpd_zip.h"

namespace {

constexpr uint16_t NO_TEMP = 0xFFFF;

// An entry's name as DOS compares it, for finding two entries that name
// the same file: the name's hash with its lowest bit replaced by whether
// the entry is a directory.
using NameKey = uint64_t;
constexpr NameKey KEY_DIRECTORY = 1;

NameKey name_key(uint64_t hash, bool directory) { return (hash & ~KEY_DIRECTORY) | (directory ? KEY_DIRECTORY : 0); }
bool key_is_file(NameKey key) { return (key & KEY_DIRECTORY) == 0; }

// One run's state, static: a real-mode program has a small stack.
XpdZip zip;
XpdEntry entry;
char entry_path[TOOL_PATH_MAX];
bool entry_is_dir = false;
ToolPath archive_path;
ToolPath target;
ToolPath temp_dir;
ToolPath temp;
const char* dest = "";
uint16_t next_temp = 0;  // the next temporary number to try
// Per entry, in DOS memory blocks outside the data segment (which on DOS
// the inflater's window nearly fills), so that the number of entries is
// bounded by conventional memory only: the names' keys (8 bytes each,
// sorted) and the numbers of the temporaries (2 bytes each, NO_TEMP: none).
uint16_t keys_segment = 0;
uint16_t temps_segment = 0;

NameKey key_at(uint16_t k) {
    NameKey key;
    far_read(&key, far_ptr(static_cast<uint16_t>(keys_segment + k / 2), static_cast<uint16_t>(k % 2 * 8)), 8);
    return key;
}

void set_key(uint16_t k, NameKey key) {
    far_write(far_ptr(static_cast<uint16_t>(keys_segment + k / 2), static_cast<uint16_t>(k % 2 * 8)), &key, 8);
}

uint16_t temp_at(uint16_t k) {
    return peek16(static_cast<uint16_t>(temps_segment + k / 8), static_cast<uint16_t>(k % 8 * 2));
}

void set_temp(uint16_t k, uint16_t n) {
    poke16(static_cast<uint16_t>(temps_segment + k / 8), static_cast<uint16_t>(k % 8 * 2), n);
}

// A DOS memory block of at least bytes; its segment, or 0.
uint16_t block_of(uint32_t bytes) {
    uint32_t paragraphs = (bytes + 15) / 16;
    return paragraphs > 0xFFFF ? uint16_t{0} : dos_allocmem(static_cast<uint16_t>(paragraphs));
}

// One line, whatever the archive's entry names hold: a control byte in
// them (a line end, a bell) shows as '?' instead of acting on the console.
int16_t say(int16_t status, const char* a, const char* b = "", const char* c = "", const char* d = "",
            const char* e = "", const char* f = "") {
    char line[400] = "xpand: ";
    size_t n = 7;
    const char* parts[] = {a, b, c, d, e, f};
    for (const char* part : parts) {
        for (; *part != '\0' && n + 1 < sizeof line; ++part) {
            unsigned char byte = static_cast<unsigned char>(*part);
            line[n++] = (byte < 0x20 || byte == 0x7F) ? '?' : *part;
        }
    }
    line[n] = '\0';
    out_puts(line);
    return status;
}

// A failure of this archive: "xpand: ARCHIVE.xpd: ..."
int16_t refuse(const char* a, const char* b = "", const char* c = "", const char* d = "") {
    return say(XPAND_FAILED, archive_path.text, ": ", a, b, c, d);
}

// The range [first, end) of names with the hash of path[0..len).
struct KeyRange {
    uint16_t first, end;
    bool any_file;
};

KeyRange find_keys(const char* path, size_t len) {
    NameKey h = name_key(xpd_name_hash(path, len), false);
    uint16_t lo = 0, hi = zip.entries;
    while (lo < hi) {
        uint16_t mid = static_cast<uint16_t>(lo + (hi - lo) / 2);
        if (key_at(mid) < h)
            lo = static_cast<uint16_t>(mid + 1);
        else
            hi = mid;
    }
    KeyRange r{lo, lo, false};
    for (NameKey key; r.end < zip.entries && ((key = key_at(r.end)) & ~KEY_DIRECTORY) == h; ++r.end)
        r.any_file |= key_is_file(key);
    return r;
}

void sort_names() {
    // Shell sort: in place, no recursion, and quick enough for 65535 keys.
    uint16_t n = zip.entries;
    uint32_t gap = 1;
    while (gap < n / 3u) gap = gap * 3 + 1;
    for (; gap > 0; gap /= 3) {
        for (uint32_t i = gap; i < n; ++i) {
            NameKey key = key_at(static_cast<uint16_t>(i));
            uint32_t j = i;
            for (NameKey before; j >= gap && key < (before = key_at(static_cast<uint16_t>(j - gap))); j -= gap)
                set_key(static_cast<uint16_t>(j), before);
            set_key(static_cast<uint16_t>(j), key);
        }
    }
}

// The next entry of the directory, its name turned into entry_path. A
// refusal (or damage) is reported, and status set.
bool next_entry(XpdNext& next, int16_t& status) {
    const char* problem = "";
    next = xpd_zip_next(zip, entry, problem);
    if (next == XpdNext::end) return false;
    if (next == XpdNext::error) {
        status = refuse("damaged archive: ", problem);
        return false;
    }
    XpdNameCheck check = xpd_entry_path(entry.name, entry.name_len, entry_path, sizeof entry_path, entry_is_dir);
    if (check == XpdNameCheck::ok) {
        tool_path_join(target, dest, entry_path);
        if (target.overflow) check = XpdNameCheck::too_long;
    }
    if (check != XpdNameCheck::ok) {
        status = refuse("refused entry name \"", entry.name, "\": ", xpd_name_problem(check));
        return false;
    }
    entry_is_dir = entry_is_dir || entry.directory;
    return true;
}

// Every entry acceptable before anything is written: names, kinds and
// local headers; the names' keys gathered and the inflater told the sizes.
int16_t check_entries() {
    xpd_zip_rewind(zip);
    XpdNext next;
    int16_t status = XPAND_OK;
    for (uint16_t i = 0; next_entry(next, status); ++i) {
        if (entry.encrypted) return refuse("encrypted entry ", entry.name);
        if (!entry.regular && !entry.directory)
            return refuse("entry ", entry.name, " is neither a file nor a directory");
        const char* problem = "";
        uint32_t data_start = 0;
        if (!xpd_zip_local(zip, entry, data_start, problem)) return refuse("damaged entry ", entry.name, ": ", problem);
        if (!entry_is_dir) {
            if (entry.method != 0 && entry.method != 8)
                return refuse("damaged entry ", entry.name, ": unsupported compression method");
            if (entry.method == 0 && entry.packed_size != entry.size)
                return refuse("damaged entry ", entry.name, ": stored entry with two sizes");
            xpd_inflater_expect(entry.packed_size, entry.size);
        }
        set_key(i, name_key(xpd_name_hash(entry_path, std::strlen(entry_path)), entry_is_dir));
    }
    return status;
}

// No two entries name the same file (a directory may be named twice), and
// no entry lies below one that is a file. The first entry of a pair is the
// one named.
int16_t check_names() {
    sort_names();
    xpd_zip_rewind(zip);
    XpdNext next;
    int16_t status = XPAND_OK;
    for (uint16_t i = 0; next_entry(next, status); ++i) {
        KeyRange same = find_keys(entry_path, std::strlen(entry_path));
        if (same.end - same.first > 1 && same.any_file)
            return refuse("refused entry name \"", entry.name, "\": ", "names the same file as another entry");
        for (size_t len = 0; entry_path[len] != '\0'; ++len) {
            if (entry_path[len] == '\\' && find_keys(entry_path, len).any_file)
                return refuse("refused entry name \"", entry.name, "\": ", "below a file of the archive");
        }
    }
    return status;
}

struct TempFile {
    int16_t handle;
    bool written;
};

bool write_temp(void* context, const uint8_t* data, uint32_t size) {
    TempFile& t = *static_cast<TempFile*>(context);
    t.written = t.written && xpd_write_all(t.handle, data, size);
    return t.written;
}

// A free temporary name in temp_dir: no file has it, and no entry of the
// archive (the destination may be temp_dir itself).
bool open_temp(uint16_t index, int16_t& handle) {
    for (; next_temp != NO_TEMP; ++next_temp) {
        char name[13];
        xpd_temp_name(next_temp, name);
        KeyRange taken = find_keys(name, 12);
        if (taken.end != taken.first) continue;
        tool_path_join(temp, temp_dir.text, name);
        if (temp.overflow) return false;
        if (file_access(temp.text, 0) == 0) continue;
        handle = file_open(temp.text, FILE_WRITE_CREATE, FILE_MODE_RW);
        if (handle < 0) return false;
        set_temp(index, next_temp++);
        return true;
    }
    return false;
}

// Each file inflated once, into its temporary, checked as it is written.
int16_t unpack_entries() {
    xpd_temp_dir(dest, temp_dir);
    xpd_zip_rewind(zip);
    XpdNext next;
    int16_t status = XPAND_OK;
    for (uint16_t i = 0; next_entry(next, status); ++i) {
        if (entry_is_dir) continue;
        const char* problem = "";
        uint32_t data_start = 0;
        if (!xpd_zip_local(zip, entry, data_start, problem)) return refuse("damaged entry ", entry.name, ": ", problem);
        TempFile t{-1, true};
        if (!open_temp(i, t.handle)) return refuse("cannot create ", target.text);
        XpdData result = xpd_entry_data(zip, data_start, entry, write_temp, &t, problem);
        bool closed = file_close(t.handle) == 0;
        if (result == XpdData::sink_failed || (result == XpdData::ok && !closed))
            return refuse("disk full or write error on ", target.text);
        if (result != XpdData::ok) return refuse("damaged entry ", entry.name, ": ", problem);
    }
    return status;
}

// The archive proved sound: its directories made, its files put in place.
int16_t place_entries() {
    ToolPath failed;
    if (!xpd_make_dirs(dest, failed)) return refuse("cannot create ", failed.text, " (a directory)");
    ToolPath made;  // the last directory made, which the next entries often share
    tool_path_set(made, dest);
    xpd_zip_rewind(zip);
    XpdNext next;
    int16_t status = XPAND_OK;
    while (next_entry(next, status)) {
        // A directory entry's own path; a file's directory.
        ToolPath dir = target;
        if (!entry_is_dir) {
            while (dir.length > 0 && dir.text[dir.length - 1] != '\\') --dir.length;
            if (dir.length > 0) --dir.length;
            dir.text[dir.length] = '\0';
        }
        if (std::strcmp(dir.text, made.text) == 0) continue;
        if (!xpd_make_dirs(dir.text, failed)) return refuse("cannot create ", failed.text, " (a directory)");
        made = dir;
    }
    if (status != XPAND_OK) return status;
    xpd_zip_rewind(zip);
    for (uint16_t i = 0; next_entry(next, status); ++i) {
        uint16_t n = temp_at(i);
        if (n == NO_TEMP) continue;
        char name[13];
        xpd_temp_name(n, name);
        tool_path_join(temp, temp_dir.text, name);
        if (!xpd_put_in_place(temp.text, target.text)) return refuse("cannot put ", target.text, " in place");
        set_temp(i, NO_TEMP);
    }
    return status;
}

void delete_temps() {
    if (temps_segment == 0) return;
    for (uint16_t i = 0; i < zip.entries; ++i) {
        uint16_t n = temp_at(i);
        if (n == NO_TEMP) continue;
        char name[13];
        xpd_temp_name(n, name);
        tool_path_join(temp, temp_dir.text, name);
        file_unlink(temp.text);
        set_temp(i, NO_TEMP);
    }
}

int16_t extract() {
    const char* problem = "";
    if (!xpd_zip_open(zip, zip.handle, problem)) return refuse("damaged archive: ", problem);
    if (zip.entries != 0) {
        keys_segment = block_of(static_cast<uint32_t>(zip.entries) * sizeof(NameKey));
        temps_segment = block_of(static_cast<uint32_t>(zip.entries) * sizeof(uint16_t));
        if (keys_segment == 0 || temps_segment == 0) return refuse("not enough memory for its entries");
        for (uint16_t i = 0; i < zip.entries; ++i) set_temp(i, NO_TEMP);
    }
    int16_t status = check_entries();
    if (status == XPAND_OK) status = check_names();
    if (status == XPAND_OK && !xpd_inflater_open())
        status = refuse("not enough memory for the inflater beside its entries");
    if (status == XPAND_OK) status = unpack_entries();
    if (status == XPAND_OK) status = place_entries();
    delete_temps();
    return status;
}

bool is_switch(const char* w) { return w[0] == '-' && (w[1] == 'r' || w[1] == 'R') && w[2] == '\0'; }

void usage() {
    out_puts("usage: xpand -r ARCHIVE [DESTINATION]");
    out_puts("Unpacks the ZIP archive ARCHIVE.xpd below DESTINATION (default: the current");
    out_puts("directory) with its sub-directories, replacing existing files. Nothing is");
    out_puts("written unless the whole archive is sound. Exit 0 done, 1 failed, 2 usage.");
}

}  // namespace

int16_t xpand_main() {
    const char* tail = dos_command_tail();
    if (dos_asks_usage(tail) || dos_first_word_is(tail, "--help")) {
        usage();
        return XPAND_OK;
    }
    ToolWords args;
    bool split = tool_split_words(tail, args);
    if (!split || args.count < 2 || args.count > 3 || !is_switch(args.word[0]))
        return say(XPAND_USAGE, "usage: xpand -r ARCHIVE [DESTINATION]");
    tool_path_set(archive_path, args.word[1]);
    tool_path_add(archive_path, ".xpd");
    dest = args.count == 3 ? args.word[2] : "";

    zip.handle = archive_path.overflow ? int16_t{-1} : file_open(archive_path.text, FILE_READ_EXISTING);
    if (zip.handle < 0) return say(XPAND_FAILED, "cannot read ", archive_path.text);
    next_temp = 0;
    int16_t status = extract();
    xpd_inflater_close();
    if (keys_segment != 0) dos_freemem(keys_segment);
    if (temps_segment != 0) dos_freemem(temps_segment);
    keys_segment = temps_segment = 0;
    file_close(zip.handle);
    return status;
}
