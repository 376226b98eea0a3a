// xpand -r ARCHIVE [DESTINATION] for real DOS: the behaviour, messages and
// exit codes of the host extractor (xpand/xpand.h), with a ZIP reader of
// its own over a DOS handle and zlib's inflate.
#include <cstddef>
#include <cstdint>

#include "common/dos_words.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "xpand/xpand.h"
#include "xpand/xpd_data.h"
#include "xpand/xpd_dos_names.h"
#include "xpand/xpd_dos_output.h"
#include "xpand/xpd_zip.h"

namespace {

// Prefix of every refusal message. It stays empty until xpand_main has built the archive name, so
// refuse may only be called after that.
const char* archive_path = "";

// One line, whatever the archive's entry names hold: a control byte in
// them (a line end, a bell) shows as '?' instead of acting on the console.
int16_t say(int16_t status, const char* a, const char* b = "", const char* c = "", const char* d = "") {
    // The prefix fills the first 7 characters and the loop appends from there. Testing n + 1 keeps
    // one byte for the NUL, so a longer message is cut at 319 characters.
    char line[320] = "xpand: ";
    size_t n = 7;
    const char* parts[] = {a, b, c, d};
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

// Returns XPAND_FAILED so that a caller can report and give up in one statement. Only the archive
// path and a pass through the bounded DosPath; b, c and d go straight to say, which has the larger
// buffer.
int16_t refuse(const char* a, const char* b = "", const char* c = "", const char* d = "") {
    DosPath line;
    dos_path_set(line, archive_path);
    dos_path_add(line, ": ");
    dos_path_add(line, a);
    return say(XPAND_FAILED, line.text, b, c, d);
}

// Lets check_archive run xpd_entry_data for its checks alone, with nothing written.
bool discard_data(void*, const uint8_t*, uint16_t) { return true; }

// context is the XpdDosOut that extract_archive opened. A false from here comes back to it as
// XpdData::sink_failed.
bool write_data(void* context, const uint8_t* data, uint16_t size) {
    return xpd_dos_out_write(*static_cast<XpdDosOut*>(context), data, size);
}

// Both passes refill this one record and entry_path for each entry, so a message that quotes
// entry.name must be made before the next xpd_zip_next.
XpdZipEntry entry;
char entry_path[256];

// First pass: every entry acceptable and every entry's data intact.
int16_t check_archive(const XpdZip& zip) {
    XpdZipCursor cursor = xpd_zip_first(zip);
    for (;;) {
        const char* problem = "";
        XpdNext next = xpd_zip_next(zip, cursor, entry, problem);
        if (next == XpdNext::end) return XPAND_OK;
        if (next == XpdNext::error) return refuse("damaged archive: ", problem);
        bool directory = false;
        // Only the verdict on the name counts in this pass; extract_archive builds the path again
        // when it needs it.
        if (!xpd_dos_entry_path(entry.name, entry_path, sizeof entry_path, directory))
            return refuse("refused entry name \"", entry.name, "\"");
        if (entry.encrypted) return refuse("encrypted entry ", entry.name);
        if (!entry.regular && !entry.directory)
            return refuse("entry ", entry.name, " is neither a file nor a directory");
        // Reads and inflates the entry to its end, so a bad CRC-32 in the last entry is found
        // before the first file is created.
        if (entry.regular && xpd_entry_data(zip, entry, discard_data, nullptr, problem) != XpdData::ok)
            return refuse("damaged entry ", entry.name, ": ", problem);
    }
}

// Second pass: the entries written below dest.
int16_t extract_archive(const XpdZip& zip, const char* dest) {
    XpdZipCursor cursor = xpd_zip_first(zip);
    for (;;) {
        const char* problem = "";
        XpdNext next = xpd_zip_next(zip, cursor, entry, problem);
        if (next == XpdNext::end) return XPAND_OK;
        bool directory = false;
        // The archive is read afresh from disk in this pass, so the results are tested again
        // although check_archive accepted them.
        if (next == XpdNext::error || !xpd_dos_entry_path(entry.name, entry_path, sizeof entry_path, directory))
            return refuse("damaged archive: ", problem);
        DosPath target;
        dos_path_join(target, dest, entry_path);
        // Must come before anything is created, since a cut path would name a different file.
        if (target.overflow) return refuse("cannot create ", target.text);
        if (entry.directory) {
            xpd_dos_make_dirs(target.text);
            continue;
        }
        // An archive may hold a file without an entry for its directory, so the parents are made
        // for each file.
        DosPath dir;
        dos_path_dir_of(dir, target.text);
        xpd_dos_make_dirs(dir.text);
        XpdDosOut out;
        if (!xpd_dos_out_open(out, target.text)) return refuse("cannot create ", target.text);
        XpdData result = xpd_entry_data(zip, entry, write_data, &out, problem);
        // Drops the unfinished output of this entry; files committed earlier in the loop stay.
        if (result != XpdData::ok) {
            xpd_dos_out_discard(out);
            if (result == XpdData::sink_failed) return refuse("disk full or write error on ", target.text);
            return refuse("damaged entry ", entry.name, ": ", problem);
        }
        // Reached only after size and CRC-32 have matched, so a damaged file is never put in
        // place.
        if (!xpd_dos_out_commit(out)) return refuse("cannot put ", target.text, " in place");
    }
}

bool is_switch(const char* w) { return w[0] == '-' && (w[1] == 'r' || w[1] == 'R') && w[2] == '\0'; }

}  // namespace

int16_t xpand_main() {
    DosWords args;
    // The count is tested before word[0] is looked at. Two words leave the destination empty,
    // which means paths relative to the current directory.
    if (!dos_split_words(dos_command_tail(), args) || args.count < 2 || args.count > 3 || !is_switch(args.word[0]))
        return say(XPAND_USAGE, "usage: xpand -r ARCHIVE [DESTINATION]");
    static DosPath archive;
    dos_path_set(archive, args.word[1]);
    // The extension is added unconditionally: GAME opens GAME.xpd, and GAME.xpd would open
    // GAME.xpd.xpd.
    dos_path_add(archive, ".xpd");
    archive_path = archive.text;
    const char* dest = args.count == 3 ? args.word[2] : "";

    int16_t handle = archive.overflow ? int16_t{-1} : file_open(archive.text, FILE_READ_EXISTING);
    if (handle < 0) return say(XPAND_FAILED, "cannot read ", archive.text);
    if (!xpd_data_init()) {
        file_close(handle);
        return refuse("no memory for the inflater");
    }
    XpdZip zip;
    const char* problem = "";
    int16_t status = XPAND_OK;
    // From here on each step runs only while status is XPAND_OK, and all outcomes meet at the
    // single file_close below.
    if (!xpd_zip_open(zip, handle, problem)) status = refuse("damaged archive: ", problem);
    if (status == XPAND_OK) status = check_archive(zip);
    if (status == XPAND_OK) {
        xpd_dos_make_dirs(dest);
        status = extract_archive(zip, dest);
    }
    file_close(handle);
    return status;
}
