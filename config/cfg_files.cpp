#include "config/cfg_files.h"

#include <cstring>

#include "config/cfg_line.h"
#include "config/cfg_menu.h"
#include "config/cfg_reader.h"
#include "config/cfg_writer.h"
#include "platform/common/names/dos_names.h"
#include "platform/dos.h"

namespace {

constexpr const char* CONFIG_PATH = "C:\\CONFIG.SYS";
constexpr const char* TEMP_PATH = "C:\\CONFIG.NEW";
constexpr const char* SETTING = "FILES = 20";
// What stands in the setting's place until the bytes after it are written.
constexpr const char* SETTING_BLANK = "          ";
constexpr const char* COMMON_HEADER = "[COMMON]";
constexpr const char* LINE_END = "\r\n";
constexpr int16_t LEAST_FILES = 20;
static_assert(sizeof("FILES = 20") == sizeof("          "), "the blank holds the setting's place");

// Whether the text of r gives every configuration it offers a FILES value
// of 20 or more. One pass tells it for a plain file, and for a menu whose
// last FILES directive every configuration reads last; other menus take
// the passes their names need. False on a failed read.
bool gives_enough(CfgReader& r) {
    CfgOutline o;
    CfgLine line;
    while (cfg_text_goes_on(r)) {
        cfg_line_start(r, line);
        cfg_line_skip(r);
        cfg_outline_note(o, line);
    }
    if (r.failed || !o.files) {
        return false;
    }
    if (!o.menu || o.last_for_all) {
        return o.last >= LEAST_FILES;
    }
    return cfg_menu_reaches(r, LEAST_FILES);
}

// Copies the text of in to out without its FILES directives, each kept
// line upper-cased and ended with CR LF, then the setting where every
// configuration reads it last: at the end of the text, in a [COMMON]
// block of its own when the file has a menu whose last block is another.
// A Ctrl-Z and every byte after it follow as they were; the setting's
// place stays blank until they are written, so that the setting is the
// last thing the rewrite writes. False when a read failed.
bool copy_without_files(CfgReader& in, CfgWriter& out) {
    CfgOutline o;
    CfgLine line;
    while (cfg_text_goes_on(in)) {
        const int32_t start = cfg_reader_mark(in);
        cfg_line_start(in, line);
        cfg_outline_note(o, line);
        if (line.kind == CfgLineKind::files) {
            cfg_reader_unmark(in);
            cfg_line_skip(in);
            continue;
        }
        if (!cfg_reader_back(in, start)) {
            return false;
        }
        for (int16_t c = cfg_line_byte(in); c != CFG_END; c = cfg_line_byte(in)) {
            cfg_writer_byte(out, static_cast<uint8_t>(dos_upper(static_cast<char>(c))));
        }
        cfg_writer_text(out, LINE_END);
    }
    if (in.failed) {
        return false;
    }
    if (o.menu && !o.common_block) {
        cfg_writer_text(out, COMMON_HEADER);
        cfg_writer_text(out, LINE_END);
    }
    if (cfg_reader_peek(in) != CFG_EOF_MARK) {
        cfg_writer_text(out, SETTING);  // it ends the file: no line end
        return !in.failed;
    }
    const int32_t setting_at = out.pos;
    cfg_writer_text(out, SETTING_BLANK);
    cfg_writer_text(out, LINE_END);
    for (int16_t c = cfg_reader_next(in); c != CFG_END; c = cfg_reader_next(in)) {
        cfg_writer_byte(out, static_cast<uint8_t>(c));
    }
    if (in.failed) {
        return false;
    }
    cfg_writer_over(out, setting_at, SETTING);
    return true;
}

// Writes the new text to TEMP_PATH; in is the old file, or null when there
// is none. False, with TEMP_PATH removed, unless it was written and closed
// without error.
bool write_temp(CfgReader* in) {
    CfgWriter out;
    if (!cfg_writer_create(out, TEMP_PATH)) {
        file_unlink(TEMP_PATH);
        return false;
    }
    bool written = true;
    if (in != nullptr) {
        written = copy_without_files(*in, out);
    } else {
        cfg_writer_text(out, SETTING);
    }
    if (!cfg_writer_close(out)) {
        written = false;
    }
    if (!written) {
        file_unlink(TEMP_PATH);
    }
    return written;
}

// Writes the bytes of from into to, made anew. False, with to removed,
// unless every byte arrived.
bool copy_file(const char* from, const char* to) {
    CfgReader in;
    if (!cfg_reader_open(in, from)) {
        return false;
    }
    CfgWriter out;
    bool copied = cfg_writer_create(out, to);
    if (copied) {
        for (int16_t c = cfg_reader_next(in); c != CFG_END; c = cfg_reader_next(in)) {
            cfg_writer_byte(out, static_cast<uint8_t>(c));
        }
        copied = !in.failed;
        if (!cfg_writer_close(out)) {
            copied = false;
        }
    }
    cfg_reader_close(in);
    if (!copied) {
        file_unlink(to);
    }
    return copied;
}

// Whether the file at path is what a finished rewrite leaves: its text
// (the bytes before a Ctrl-Z) ends in the setting, with a line end after
// it when a Ctrl-Z follows and none otherwise. The rewrite writes the
// setting last of all, so a file cut short anywhere lacks it.
bool whole_rewrite(const char* path) {
    CfgReader in;
    if (!cfg_reader_open(in, path)) {
        return false;
    }
    // The last bytes of the text, as many as the longer ending has.
    constexpr uint16_t KEPT = sizeof("FILES = 20\r\n") - 1;
    char last[KEPT + 1] = {};
    uint16_t held = 0;
    int16_t c = cfg_reader_next(in);
    for (; c != CFG_END && c != CFG_EOF_MARK; c = cfg_reader_next(in)) {
        if (held == KEPT) {
            std::memmove(last, last + 1, KEPT - 1);
            --held;
        }
        last[held++] = static_cast<char>(c);
    }
    last[held] = '\0';
    const bool read = !in.failed;
    cfg_reader_close(in);
    char ending[KEPT + 1];
    std::strcpy(ending, SETTING);
    if (c == CFG_EOF_MARK) {
        std::strcat(ending, LINE_END);
    }
    const uint16_t length = static_cast<uint16_t>(std::strlen(ending));
    return read && held >= length && std::memcmp(last + held - length, ending, length) == 0;
}

// Writes the setting alone straight to CONFIG_PATH (there is no old line
// to keep). False, with CONFIG_PATH removed, unless it was written whole.
bool write_setting_alone() {
    CfgWriter out;
    if (!cfg_writer_create(out, CONFIG_PATH)) {
        return false;
    }
    cfg_writer_text(out, SETTING);
    const bool written = cfg_writer_close(out);
    if (!written) {
        file_unlink(CONFIG_PATH);
    }
    return written;
}

}  // namespace

int16_t cfg_finish_rewrite() {
    if (file_access(CONFIG_PATH, 0) == 0) {
        return 0;
    }
    if (file_access(TEMP_PATH, 0) == 0 && whole_rewrite(TEMP_PATH)) {
        file_rename(TEMP_PATH, CONFIG_PATH);
    }
    return file_access(CONFIG_PATH, 0) == 0 ? 0 : -1;
}

int16_t cfg_files_ok() {
    CfgReader r;
    if (!cfg_reader_open(r, CONFIG_PATH)) {
        return -1;
    }
    const bool enough = gives_enough(r);
    cfg_reader_close(r);
    return enough ? 0 : -1;
}

int16_t cfg_set_files(bool clear_readonly) {
    CfgReader in;
    const bool opened = cfg_reader_open(in, CONFIG_PATH);
    if (!opened && file_access(CONFIG_PATH, 0) == 0) {
        // The file is there but cannot be read: making a new one would lose
        // every line in it, so it stays as it is.
        return 0;
    }
    const bool empty = opened && cfg_reader_peek(in) == CFG_END && !in.failed;
    if (file_access(TEMP_PATH, 0) == 0 && (!opened || empty)) {
        // No configuration (or an empty one, as a cut of the write below
        // leaves it), and a new file from an earlier rewrite that did not
        // finish: it may hold the user's lines, so it stays untouched.
        cfg_reader_close(in);
        if (clear_readonly) {
            file_chmod(CONFIG_PATH, FILE_MODE_RW);
        }
        write_setting_alone();
        return 0;
    }
    const bool written = write_temp(opened ? &in : nullptr);
    cfg_reader_close(in);
    if (!written) {
        return 0;
    }
    // Cleared only now, so that a rewrite that failed leaves the old file
    // exactly as it was, attribute included.
    if (clear_readonly) {
        file_chmod(CONFIG_PATH, FILE_MODE_RW);
    }
    // A read-only file that could not be cleared stays, and so does the
    // new one beside it: the rename fails while the old name exists.
    file_unlink(CONFIG_PATH);
    if (file_rename(TEMP_PATH, CONFIG_PATH) != 0 && file_access(CONFIG_PATH, 0) != 0) {
        // The old file is gone and the new one could not take its name: the
        // machine must not start without a configuration, so its bytes are
        // written under the name instead.
        if (copy_file(TEMP_PATH, CONFIG_PATH)) {
            file_unlink(TEMP_PATH);
        }
    }
    return 0;
}
