#include "config/cfg_files.h"

#include <cstring>

#include "platform/dos.h"

namespace {

constexpr const char* CONFIG_PATH = "C:\\CONFIG.SYS";
constexpr const char* TEMP_PATH = "C:\\CONFIG.NEW";
constexpr const char* KEYWORD = "FILES";
constexpr const char* DELIMITERS = "=\t ";
constexpr const char* SETTING = "FILES = 20";
constexpr int16_t LEAST_FILES = 20;

// One read takes a line with its line end, or the next 254 characters of a
// longer line; each such piece is handled as a line of its own.
constexpr int16_t READ_LIMIT = 255;
using LineBuffer = char[256];

// Only a-z change; every other byte stays as it is.
void upcase(char* s) {
    for (; *s != '\0'; ++s) {
        if (*s >= 'a' && *s <= 'z') {
            *s = static_cast<char>(*s - 'a' + 'A');
        }
    }
}

// Reads the next piece into line, upper-cased. False when nothing is left.
bool read_piece(LineBuffer& line, TextStream* in) {
    if (text_gets(line, READ_LIMIT, in) == nullptr) {
        return false;
    }
    upcase(line);
    return true;
}

bool names_files(const char* line) { return std::strstr(line, KEYWORD) != nullptr; }

bool is_delimiter(char c) { return c != '\0' && std::strchr(DELIMITERS, c) != nullptr; }

// The decimal integer at the start of s: an optional sign, then digits up to
// the first other character; 0 without digits. Only the low 16 bits are
// kept, as a 16-bit machine word would keep them.
int16_t leading_value(const char* s) {
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    uint16_t value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        value = static_cast<uint16_t>(value * 10u + static_cast<uint16_t>(*s - '0'));
    }
    if (negative) {
        value = static_cast<uint16_t>(0u - value);
    }
    return static_cast<int16_t>(value);
}

// The FILES value of line: the leading value of its second token, tokens
// being split at runs of DELIMITERS. False when there is no second token.
bool second_token_value(const char* line, int16_t* value) {
    const char* p = line;
    while (is_delimiter(*p)) ++p;                 // before the first token
    while (*p != '\0' && !is_delimiter(*p)) ++p;  // the first token
    while (is_delimiter(*p)) ++p;                 // between the first and the second
    if (*p == '\0') {
        return false;
    }
    *value = leading_value(p);
    return true;
}

bool ends_line(const char* piece) {
    size_t length = std::strlen(piece);
    return length > 0 && piece[length - 1] == '\n';
}

// Whether the piece just read from in ended its line. A NUL byte in the
// file ends the piece's text early and hides the rest of it, line end
// included: a piece shorter than a full read that is not the end of the
// file is taken as a whole line, so that lines never join.
bool ended_line(const char* piece, TextStream* in) {
    return ends_line(piece) || (std::strlen(piece) < static_cast<size_t>(READ_LIMIT - 1) && text_eof(in) == 0);
}

// Copies the pieces of in that do not contain FILES to out, then the
// setting. False when a write failed or in ended on a read error.
bool copy_without_files(TextStream* in, TextStream* out) {
    LineBuffer piece;
    // A kept piece of a line has been written but that line's end has not.
    bool line_open = false;
    while (read_piece(piece, in)) {
        if (!names_files(piece)) {
            if (text_puts(piece, out) != 0) {
                return false;
            }
            line_open = !ends_line(piece);
        }
        if (line_open && ended_line(piece, in)) {
            // This piece ended a line whose start was kept, and that line's
            // end was not written (the piece was dropped, or a NUL hid its
            // line end): end the line, so the next one does not join it.
            if (text_puts("\n", out) != 0) {
                return false;
            }
            line_open = false;
        }
    }
    if (text_eof(in) == 0) {
        return false;  // stopped by a read error, not by the end of the file
    }
    // A last line without a line end gets one, so the setting begins a line.
    if (line_open && text_puts("\n", out) != 0) {
        return false;
    }
    return text_puts(SETTING, out) == 0;
}

// Writes the new text to TEMP_PATH; in is the old file, or null when there
// is none. False, with TEMP_PATH removed, unless it was written and closed
// without error.
bool write_temp(TextStream* in) {
    TextStream* out = text_open(TEMP_PATH, "wt");
    if (out == nullptr) {
        file_unlink(TEMP_PATH);
        return false;
    }
    bool written = in != nullptr ? copy_without_files(in, out) : text_puts(SETTING, out) == 0;
    if (text_close(out) != 0) {
        written = false;
    }
    if (!written) {
        file_unlink(TEMP_PATH);
    }
    return written;
}

// Writes the text of from into to, made anew. False, with to removed,
// unless every line arrived.
bool copy_text(const char* from, const char* to) {
    TextStream* in = text_open(from, "rt");
    if (in == nullptr) {
        return false;
    }
    TextStream* out = text_open(to, "wt");
    bool copied = out != nullptr;
    LineBuffer piece;
    while (copied && text_gets(piece, READ_LIMIT, in) != nullptr) {
        copied = text_puts(piece, out) == 0;
    }
    copied = copied && text_eof(in) != 0;
    if (out != nullptr && text_close(out) != 0) {
        copied = false;
    }
    text_close(in);
    if (!copied) {
        file_unlink(to);
    }
    return copied;
}

// Whether the file at path is what a finished rewrite leaves: read to its
// end, its last piece is the setting, with no line end after it. Every
// other line that held FILES was dropped, so the setting can only be the
// last thing written.
bool whole_rewrite(const char* path) {
    TextStream* in = text_open(path, "rt");
    if (in == nullptr) {
        return false;
    }
    LineBuffer piece;
    bool last_is_setting = false;
    while (text_gets(piece, READ_LIMIT, in) != nullptr) {
        last_is_setting = std::strcmp(piece, SETTING) == 0;
    }
    const bool read_to_end = text_eof(in) != 0;
    text_close(in);
    return read_to_end && last_is_setting;
}

// Whether the file at path can be read and holds not a single byte of
// text.
bool holds_nothing(const char* path) {
    TextStream* in = text_open(path, "rt");
    if (in == nullptr) {
        return false;
    }
    LineBuffer piece;
    const bool empty = text_gets(piece, READ_LIMIT, in) == nullptr && text_eof(in) != 0;
    text_close(in);
    return empty;
}

// Writes the setting alone straight to CONFIG_PATH (there is no old line
// to keep). False, with CONFIG_PATH removed, unless it was written whole.
bool write_setting_alone() {
    TextStream* out = text_open(CONFIG_PATH, "wt");
    if (out == nullptr) {
        return false;
    }
    bool written = text_puts(SETTING, out) == 0;
    if (text_close(out) != 0) {
        written = false;
    }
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
    TextStream* in = text_open(CONFIG_PATH, "rt");
    if (in == nullptr) {
        return -1;
    }
    LineBuffer line;
    bool found = false;
    while (!found && read_piece(line, in)) {
        found = names_files(line);
    }
    text_close(in);
    int16_t value = 0;
    if (!found || !second_token_value(line, &value)) {
        return -1;
    }
    return value >= LEAST_FILES ? 0 : -1;
}

int16_t cfg_set_files(bool clear_readonly) {
    TextStream* in = text_open(CONFIG_PATH, "rt");
    if (in == nullptr && file_access(CONFIG_PATH, 0) == 0) {
        // The file is there but cannot be read: making a new one would lose
        // every line in it, so it stays as it is.
        return 0;
    }
    if (file_access(TEMP_PATH, 0) == 0 && (in == nullptr || holds_nothing(CONFIG_PATH))) {
        // No configuration (or an empty one, as a cut of the write below
        // leaves it), and a new file from an earlier rewrite that did not
        // finish: it may hold the user's lines, so it stays untouched.
        if (in != nullptr) {
            text_close(in);
        }
        if (clear_readonly) {
            file_chmod(CONFIG_PATH, FILE_MODE_RW);
        }
        write_setting_alone();
        return 0;
    }
    bool written = write_temp(in);
    if (in != nullptr) {
        text_close(in);
    }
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
        // machine must not start without a configuration, so its text is
        // written under the name instead.
        if (copy_text(TEMP_PATH, CONFIG_PATH)) {
            file_unlink(TEMP_PATH);
        }
    }
    return 0;
}
