#include "config/cfg_line.h"

#include <cstring>

#include "platform/common/names/dos_names.h"

namespace {

// The words that make a line a command of the rule, after optional blanks
// and tabs; each is followed by an optional ? (DOS then asks before it
// carries the command out) and a delimiter.
struct Keyword {
    const char* word;
    CfgLineKind kind;
};
constexpr Keyword KEYWORDS[] = {
    {"FILES", CfgLineKind::files},
    {"MENUITEM", CfgLineKind::menuitem},
    {"SUBMENU", CfgLineKind::submenu},
    {"INCLUDE", CfgLineKind::include},
};
constexpr uint16_t WORD_MAX = 8;  // the longest keyword

bool is_blank(int16_t c) { return c == ' ' || c == '\t'; }
bool is_delimiter(int16_t c) { return c == '=' || is_blank(c); }
bool is_letter(int16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ends_line(int16_t c) { return c == CFG_END || c == '\r' || c == '\n' || c == CFG_EOF_MARK; }
// A NUL ends a name too: a name is held as a C string.
bool ends_name(int16_t c) { return ends_line(c) || is_blank(c) || c == 0 || std::strchr("\\/,;=[]", c) != nullptr; }

void skip_while(CfgReader& r, bool (*skip)(int16_t)) {
    while (skip(cfg_reader_peek(r))) {
        cfg_reader_next(r);
    }
}

void read_name(CfgReader& r, CfgLine& line) {
    uint16_t length = 0;
    while (!ends_name(cfg_reader_peek(r))) {
        const uint8_t c = static_cast<uint8_t>(cfg_reader_next(r));
        if (length == CFG_NAME_MAX) {
            line.name_too_long = true;
        } else {
            line.name[length++] = dos_upper(static_cast<char>(c));
        }
    }
    line.name[length] = '\0';
}

// An optional sign, then digits up to the first other byte; 0 without
// digits. Only the low 16 bits are kept, as a 16-bit machine word keeps
// them.
int16_t read_value(CfgReader& r) {
    bool negative = false;
    const int16_t sign = cfg_reader_peek(r);
    if (sign == '+' || sign == '-') {
        negative = sign == '-';
        cfg_reader_next(r);
    }
    uint16_t value = 0;
    for (int16_t c = cfg_reader_peek(r); c >= '0' && c <= '9'; c = cfg_reader_peek(r)) {
        value = static_cast<uint16_t>(value * 10u + static_cast<uint16_t>(c - '0'));
        cfg_reader_next(r);
    }
    if (negative) {
        value = static_cast<uint16_t>(0u - value);
    }
    return static_cast<int16_t>(value);
}

// The command word at r, upper-cased, in word; false when the line starts
// with no word that could be a keyword.
bool read_word(CfgReader& r, char (&word)[WORD_MAX + 1]) {
    uint16_t length = 0;
    while (is_letter(cfg_reader_peek(r))) {
        if (length == WORD_MAX) {
            return false;
        }
        word[length++] = dos_upper(static_cast<char>(cfg_reader_next(r)));
    }
    word[length] = '\0';
    return length > 0;
}

}  // namespace

bool cfg_text_goes_on(CfgReader& r) {
    const int16_t c = cfg_reader_peek(r);
    return c != CFG_END && c != CFG_EOF_MARK;
}

void cfg_line_start(CfgReader& r, CfgLine& line) {
    line = CfgLine{};
    skip_while(r, is_blank);
    if (cfg_reader_peek(r) == '[') {
        cfg_reader_next(r);
        read_name(r, line);
        line.kind = CfgLineKind::header;
        return;
    }
    char word[WORD_MAX + 1];
    if (!read_word(r, word)) {
        return;
    }
    CfgLineKind kind = CfgLineKind::other;
    for (const Keyword& k : KEYWORDS) {
        if (std::strcmp(word, k.word) == 0) {
            kind = k.kind;
        }
    }
    if (kind == CfgLineKind::other) {
        return;
    }
    if (cfg_reader_peek(r) == '?') {
        cfg_reader_next(r);
    }
    if (!is_delimiter(cfg_reader_peek(r))) {
        return;
    }
    skip_while(r, is_delimiter);
    if (kind == CfgLineKind::files) {
        line.value = read_value(r);
    } else {
        read_name(r, line);
        if (line.name[0] == '\0') {
            return;  // no block named: DOS has nothing to act on
        }
    }
    line.kind = kind;
}

int16_t cfg_line_byte(CfgReader& r) {
    const int16_t c = cfg_reader_peek(r);
    if (c == '\r') {
        cfg_reader_next(r);
        if (cfg_reader_peek(r) == '\n') {
            cfg_reader_next(r);
        }
        return CFG_END;
    }
    if (c == '\n') {
        cfg_reader_next(r);
        return CFG_END;
    }
    if (ends_line(c)) {
        return CFG_END;  // the text ends here; the Ctrl-Z stays for the caller
    }
    return cfg_reader_next(r);
}

void cfg_line_skip(CfgReader& r) {
    while (cfg_line_byte(r) != CFG_END) {}
}

bool cfg_line_names(const CfgLine& line, const char* name) {
    return !line.name_too_long && std::strcmp(line.name, name) == 0;
}
