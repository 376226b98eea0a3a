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
#include "tools/xpand/xpd_temps.h"
#include "tools/xpand/xpd_zip.h"

namespace {

constexpr uint16_t NO_TEMP = XPD_NO_TEMP;
// A file entry whose temporary has no number yet; no number is as high.
constexpr uint16_t TEMP_WANTED = 0xFFFE;

// An entry's name as DOS compares it, for finding two entries that name
// the same file: the name's hash with its lowest bit replaced by whether
// the entry is a directory.
using NameKey = uint64_t;
constexpr NameKey KEY_DIRECTORY = 1;

NameKey name_key(uint64_t hash, bool directory) { return (hash & ~KEY_DIRECTORY) | (directory ? KEY_DIRECTORY : 0); }
bool key_is_file(NameKey key) { return (key & KEY_DIRECTORY) == 0; }

// One run of the extractor. It lives in static storage (see xpand_main):
// a real-mode program has a small stack.
struct XpdRun {
    XpdZip zip;
    XpdEntry entry;
    char entry_path[TOOL_PATH_MAX];  // the entry's relative DOS path
    bool entry_is_dir;
    ToolPath archive_path;  // ARCHIVE.xpd
    const char* dest;       // DESTINATION as given; "" the current directory
    ToolPath target;        // the entry's path below dest
    ToolPath temp_dir;      // where the temporaries are made
    ToolPath temp;          // a temporary's path
    ToolPath record;        // the record of the temporaries (xpd_temps.h)
    bool recorded;          // the record was written
    uint16_t next_temp;     // the next temporary number to try
    uint16_t made;          // entries before this one have their temporaries made
    // Per entry, in DOS memory blocks outside the data segment (which on
    // DOS the inflater's window nearly fills), so that the number of
    // entries is bounded by conventional memory only: 8 bytes each, first
    // the entries' places in the archive, then the names' keys (both
    // sorted); and the numbers of the temporaries (2 bytes each, NO_TEMP:
    // none). 0: no block.
    uint16_t keys_segment;
    uint16_t temps_segment;
    XpdInflater inflater;
};

NameKey key_at(const XpdRun& run, uint16_t k) {
    NameKey key;
    far_read(&key, far_ptr(static_cast<uint16_t>(run.keys_segment + k / 2), static_cast<uint16_t>(k % 2 * 8)), 8);
    return key;
}

void set_key(XpdRun& run, uint16_t k, NameKey key) {
    far_write(far_ptr(static_cast<uint16_t>(run.keys_segment + k / 2), static_cast<uint16_t>(k % 2 * 8)), &key, 8);
}

uint16_t temp_at(const XpdRun& run, uint16_t k) {
    return peek16(static_cast<uint16_t>(run.temps_segment + k / 8), static_cast<uint16_t>(k % 8 * 2));
}

void set_temp(XpdRun& run, uint16_t k, uint16_t n) {
    poke16(static_cast<uint16_t>(run.temps_segment + k / 8), static_cast<uint16_t>(k % 8 * 2), n);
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
int16_t refuse(const XpdRun& run, const char* a, const char* b = "", const char* c = "", const char* d = "") {
    return say(XPAND_FAILED, run.archive_path.text, ": ", a, b, c, d);
}

// An entry's place in the archive, as a key of the block: its first byte
// (its local header) in the high half, the byte after its data in the low
// half, so that sorting the keys sorts the places by where they start.
NameKey place_key(uint32_t first, uint32_t end) { return (static_cast<uint64_t>(first) << 32) | end; }
uint32_t place_first(NameKey key) { return static_cast<uint32_t>(key >> 32); }
uint32_t place_end(NameKey key) { return static_cast<uint32_t>(key); }

// The range [first, end) of names with the hash of path[0..len).
struct KeyRange {
    uint16_t first, end;
    bool any_file;
};

KeyRange find_keys(const XpdRun& run, const char* path, size_t len) {
    NameKey h = name_key(xpd_name_hash(path, len), false);
    uint16_t lo = 0, hi = run.zip.entries;
    while (lo < hi) {
        uint16_t mid = static_cast<uint16_t>(lo + (hi - lo) / 2);
        if (key_at(run, mid) < h)
            lo = static_cast<uint16_t>(mid + 1);
        else
            hi = mid;
    }
    KeyRange r{lo, lo, false};
    for (NameKey key; r.end < run.zip.entries && ((key = key_at(run, r.end)) & ~KEY_DIRECTORY) == h; ++r.end)
        r.any_file |= key_is_file(key);
    return r;
}

void sort_keys(XpdRun& run) {
    // Shell sort: in place, no recursion, and quick enough for 65535 keys.
    uint16_t n = run.zip.entries;
    uint32_t gap = 1;
    while (gap < n / 3u) gap = gap * 3 + 1;
    for (; gap > 0; gap /= 3) {
        for (uint32_t i = gap; i < n; ++i) {
            NameKey key = key_at(run, static_cast<uint16_t>(i));
            uint32_t j = i;
            for (NameKey before; j >= gap && key < (before = key_at(run, static_cast<uint16_t>(j - gap))); j -= gap)
                set_key(run, static_cast<uint16_t>(j), before);
            set_key(run, static_cast<uint16_t>(j), key);
        }
    }
}

// The next entry of the directory, its name turned into run.entry_path. A
// refusal (or damage) is reported, and status set.
bool next_entry(XpdRun& run, XpdNext& next, int16_t& status) {
    const char* problem = "";
    next = xpd_zip_next(run.zip, run.entry, problem);
    if (next == XpdNext::end) return false;
    if (next == XpdNext::error) {
        status = refuse(run, "damaged archive: ", problem);
        return false;
    }
    XpdNameCheck check =
        xpd_entry_path(run.entry.name, run.entry.name_len, run.entry_path, sizeof run.entry_path, run.entry_is_dir);
    if (check == XpdNameCheck::ok) {
        tool_path_join(run.target, run.dest, run.entry_path);
        if (run.target.overflow) check = XpdNameCheck::too_long;
    }
    if (check != XpdNameCheck::ok) {
        status = refuse(run, "refused entry name \"", run.entry.name, "\": ", xpd_name_problem(check));
        return false;
    }
    run.entry_is_dir = run.entry_is_dir || run.entry.directory;
    return true;
}

// Every entry acceptable before anything is written: names, kinds and
// local headers; the entries' places gathered, the inflater told the sizes
// and every file entry marked as wanting a temporary.
int16_t check_entries(XpdRun& run) {
    const XpdEntry& entry = run.entry;
    xpd_zip_rewind(run.zip);
    XpdNext next;
    int16_t status = XPAND_OK;
    for (uint16_t i = 0; next_entry(run, next, status); ++i) {
        if (entry.encrypted) return refuse(run, "encrypted entry ", entry.name);
        if (!entry.regular && !entry.directory)
            return refuse(run, "entry ", entry.name, " is neither a file nor a directory");
        const char* problem = "";
        uint32_t data_start = 0;
        if (!xpd_zip_local(run.zip, entry, data_start, problem))
            return refuse(run, "damaged entry ", entry.name, ": ", problem);
        if (!run.entry_is_dir) {
            if (entry.method != 0 && entry.method != 8)
                return refuse(run, "damaged entry ", entry.name, ": unsupported compression method");
            if (entry.method == 0 && entry.packed_size != entry.size)
                return refuse(run, "damaged entry ", entry.name, ": stored entry with two sizes");
            xpd_inflater_expect(run.inflater, entry.packed_size, entry.size);
        }
        set_key(run, i, place_key(entry.local_offset, data_start + entry.packed_size));
        set_temp(run, i, run.entry_is_dir ? NO_TEMP : TEMP_WANTED);
    }
    return status;
}

// No two entries share bytes of the archive (a header of one inside the
// data of another, as archives that inflate one piece of data many times
// over are made). xpd_zip_local has kept every entry before the central
// directory.
int16_t check_places(XpdRun& run) {
    sort_keys(run);
    for (uint16_t i = 1; i < run.zip.entries; ++i)
        if (place_first(key_at(run, i)) < place_end(key_at(run, static_cast<uint16_t>(i - 1))))
            return refuse(run, "damaged archive: entries whose data overlap");
    return XPAND_OK;
}

// The names' keys in place of the entries' places.
int16_t gather_names(XpdRun& run) {
    xpd_zip_rewind(run.zip);
    XpdNext next;
    int16_t status = XPAND_OK;
    for (uint16_t i = 0; next_entry(run, next, status); ++i)
        set_key(run, i, name_key(xpd_name_hash(run.entry_path, std::strlen(run.entry_path)), run.entry_is_dir));
    return status;
}

// No two entries name the same file (a directory may be named twice), and
// no entry lies below one that is a file. The first entry of a pair is the
// one named.
int16_t check_names(XpdRun& run) {
    const char* path = run.entry_path;
    sort_keys(run);
    xpd_zip_rewind(run.zip);
    XpdNext next;
    int16_t status = XPAND_OK;
    while (next_entry(run, next, status)) {
        KeyRange same = find_keys(run, path, std::strlen(path));
        if (same.end - same.first > 1 && same.any_file)
            return refuse(run, "refused entry name \"", run.entry.name, "\": ", "names the same file as another entry");
        for (size_t len = 0; path[len] != '\0'; ++len) {
            if (path[len] == '\\' && find_keys(run, path, len).any_file)
                return refuse(run, "refused entry name \"", run.entry.name, "\": ", "below a file of the archive");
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

// Nothing stands where a file of the archive goes that it cannot replace:
// a read-only file or a directory. Checked before anything is written, so
// that no file of the archive is put in place when one of them cannot be.
int16_t check_in_the_way(XpdRun& run) {
    xpd_zip_rewind(run.zip);
    XpdNext next;
    int16_t status = XPAND_OK;
    while (next_entry(run, next, status)) {
        if (run.entry_is_dir) continue;
        XpdFound found = xpd_found_at(run.target.text);
        if (found == XpdFound::read_only) return refuse(run, "cannot replace ", run.target.text, ": it is read-only");
        if (found == XpdFound::directory)
            return refuse(run, "cannot replace ", run.target.text, ": a directory has its name");
    }
    return status;
}

// run.temp set to the path of temporary number n.
void temp_path(XpdRun& run, uint16_t n) {
    char name[13];
    xpd_temp_name(n, name);
    tool_path_join(run.temp, run.temp_dir.text, name);
}

// A number for every file entry's temporary, in the order of the entries:
// names in run.temp_dir that no file has and no entry of the archive (the
// destination may be temp_dir itself).
bool number_temps(XpdRun& run) {
    for (uint16_t i = 0; i < run.zip.entries; ++i) {
        if (temp_at(run, i) != TEMP_WANTED) continue;
        for (;; ++run.next_temp) {
            if (run.next_temp == TEMP_WANTED) return false;
            char name[13];
            xpd_temp_name(run.next_temp, name);
            KeyRange taken = find_keys(run, name, 12);
            if (taken.end != taken.first) continue;
            tool_path_join(run.temp, run.temp_dir.text, name);
            if (run.temp.overflow) return false;
            if (file_access(run.temp.text, 0) == 0) continue;
            set_temp(run, i, run.next_temp++);
            break;
        }
    }
    return true;
}

// The temporaries' directory cleared of what runs cut short left there,
// the temporaries numbered and their record written. A file of the
// record's name that is not the extractor's own stays, and this run then
// goes without a record.
int16_t prepare_temps(XpdRun& run) {
    xpd_temp_dir(run.dest, run.temp_dir, run.record, run.temp);
    if (!number_temps(run)) return refuse(run, "no free name for a temporary file in ", run.temp_dir.text);
    tool_path_join(run.record, run.temp_dir.text, XPD_RECORD_NAME);
    if (run.record.overflow || xpd_found_at(run.record.text) != XpdFound::nothing) return XPAND_OK;
    if (!xpd_write_record(run.record.text, run.temps_segment, run.zip.entries))
        return refuse(run, "disk full or write error on ", run.record.text);
    run.recorded = true;
    return XPAND_OK;
}

// Each file inflated once, into its temporary, checked as it is written.
int16_t unpack_entries(XpdRun& run) {
    const XpdEntry& entry = run.entry;
    int16_t status = prepare_temps(run);
    if (status != XPAND_OK) return status;
    xpd_zip_rewind(run.zip);
    XpdNext next;
    for (uint16_t i = 0; next_entry(run, next, status); ++i) {
        if (run.entry_is_dir) continue;
        const char* problem = "";
        uint32_t data_start = 0;
        if (!xpd_zip_local(run.zip, entry, data_start, problem))
            return refuse(run, "damaged entry ", entry.name, ": ", problem);
        temp_path(run, temp_at(run, i));
        TempFile t{file_open(run.temp.text, FILE_WRITE_CREATE, FILE_MODE_RW), true};
        if (t.handle < 0) return refuse(run, "cannot create ", run.target.text);
        run.made = static_cast<uint16_t>(i + 1);
        XpdData result = xpd_entry_data(run.zip, run.inflater, data_start, entry, write_temp, &t, problem);
        bool closed = file_close(t.handle) == 0;
        if (result == XpdData::sink_failed || (result == XpdData::ok && !closed))
            return refuse(run, "disk full or write error on ", run.target.text);
        if (result != XpdData::ok) return refuse(run, "damaged entry ", entry.name, ": ", problem);
    }
    return status;
}

// The archive proved sound: its directories made, its files put in place.
int16_t place_entries(XpdRun& run) {
    ToolPath failed;
    if (!xpd_make_dirs(run.dest, failed)) return refuse(run, "cannot create ", failed.text, " (a directory)");
    ToolPath made;  // the last directory made, which the next entries often share
    tool_path_set(made, run.dest);
    xpd_zip_rewind(run.zip);
    XpdNext next;
    int16_t status = XPAND_OK;
    while (next_entry(run, next, status)) {
        // A directory entry's own path; a file's directory: the target cut
        // back to it in place (next_entry sets it anew), no copy on the
        // small stack.
        ToolPath& dir = run.target;
        if (!run.entry_is_dir) {
            while (dir.length > 0 && dir.text[dir.length - 1] != '\\') --dir.length;
            if (dir.length > 0) --dir.length;
            dir.text[dir.length] = '\0';
        }
        if (std::strcmp(dir.text, made.text) == 0) continue;
        if (!xpd_make_dirs(dir.text, failed)) return refuse(run, "cannot create ", failed.text, " (a directory)");
        made = dir;
    }
    if (status != XPAND_OK) return status;
    xpd_zip_rewind(run.zip);
    for (uint16_t i = 0; next_entry(run, next, status); ++i) {
        uint16_t n = temp_at(run, i);
        if (n == NO_TEMP) continue;
        temp_path(run, n);
        if (!xpd_put_in_place(run.temp.text, run.target.text))
            return refuse(run, "cannot put ", run.target.text, " in place");
        set_temp(run, i, NO_TEMP);
    }
    return status;
}

// The temporaries still there deleted, then their record.
void delete_temps(XpdRun& run) {
    for (uint16_t i = 0; i < run.made; ++i) {
        uint16_t n = temp_at(run, i);
        if (n == NO_TEMP) continue;
        temp_path(run, n);
        file_unlink(run.temp.text);
        set_temp(run, i, NO_TEMP);
    }
    if (run.recorded) xpd_delete_record(run.record.text);
    run.recorded = false;
}

// The archive (open in run.zip.handle) checked whole, then unpacked; its
// temporaries gone whichever way it ends.
int16_t extract(XpdRun& run) {
    XpdZip& zip = run.zip;
    const char* problem = "";
    if (!xpd_zip_open(zip, zip.handle, problem)) return refuse(run, "damaged archive: ", problem);
    if (zip.entries != 0) {
        run.keys_segment = block_of(static_cast<uint32_t>(zip.entries) * sizeof(NameKey));
        run.temps_segment = block_of(static_cast<uint32_t>(zip.entries) * sizeof(uint16_t));
        if (run.keys_segment == 0 || run.temps_segment == 0) return refuse(run, "not enough memory for its entries");
    }
    int16_t status = check_entries(run);
    if (status == XPAND_OK) status = check_places(run);
    if (status == XPAND_OK) status = gather_names(run);
    if (status == XPAND_OK) status = check_names(run);
    if (status == XPAND_OK) status = check_in_the_way(run);
    if (status == XPAND_OK && !xpd_inflater_open(run.inflater))
        status = refuse(run, "not enough memory for the inflater beside its entries");
    if (status == XPAND_OK) status = unpack_entries(run);
    if (status == XPAND_OK) status = place_entries(run);
    delete_temps(run);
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
    // The run's state, owned here and handed down; static, as a real-mode
    // program has a small stack. A run broken off (the machine lost power)
    // may have left it set: everything a run reads before it writes it is
    // set again below.
    static XpdRun run;
    const char* tail = dos_command_tail();
    if (dos_asks_usage(tail) || dos_first_word_is(tail, "--help")) {
        usage();
        return XPAND_OK;
    }
    ToolWords args;
    bool split = tool_split_words(tail, args);
    if (!split || args.count < 2 || args.count > 3 || !is_switch(args.word[0]))
        return say(XPAND_USAGE, "usage: xpand -r ARCHIVE [DESTINATION]");
    tool_path_set(run.archive_path, args.word[1]);
    tool_path_add(run.archive_path, ".xpd");
    run.dest = args.count == 3 ? args.word[2] : "";

    XpdZip& zip = run.zip;
    zip.handle = run.archive_path.overflow ? int16_t{-1} : file_open(run.archive_path.text, FILE_READ_EXISTING);
    if (zip.handle < 0) return say(XPAND_FAILED, "cannot read ", run.archive_path.text);
    run.next_temp = 0;
    run.made = 0;
    run.recorded = false;
    run.keys_segment = run.temps_segment = 0;
    xpd_inflater_start(run.inflater);
    int16_t status = extract(run);
    xpd_inflater_close(run.inflater);
    if (run.keys_segment != 0) dos_freemem(run.keys_segment);
    if (run.temps_segment != 0) dos_freemem(run.temps_segment);
    file_close(zip.handle);
    return status;
}
