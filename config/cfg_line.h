#pragma once
// The lines of "C:\CONFIG.SYS" as DOS reads them. The text ends at the
// first Ctrl-Z byte, or at the end of the file. A line ends at CR LF, at LF
// alone or at CR alone; a last line may have no line end. Only the start
// of a line makes it a command: blanks and tabs, then a word. What follows
// the command's word and its delimiters is read only as far as the rule
// needs; a line of any length is one line.
#include <cstdint>

#include "config/cfg_reader.h"

inline constexpr uint8_t CFG_EOF_MARK = 0x1A;  // Ctrl-Z: DOS reads no further
inline constexpr uint16_t CFG_NAME_MAX = 70;   // characters of a block name

enum class CfgLineKind : uint8_t {
    other,     // anything that is none of the below, REM and ; lines included
    files,     // FILES=n: a FILES directive
    header,    // [name]: the start of a block
    menuitem,  // MENUITEM=name[,text]
    submenu,   // SUBMENU=name[,text]
    include,   // INCLUDE=name
};

struct CfgLine {
    CfgLineKind kind = CfgLineKind::other;
    // files: the number at the start of the value, as a 16-bit word (an
    // optional sign, then digits; 0 without digits).
    int16_t value = 0;
    // header, menuitem, submenu, include: the block name, upper-cased. A
    // name ends at a blank, a tab, a NUL, one of \ / , ; = [ ] or the
    // line's end.
    char name[CFG_NAME_MAX + 1] = {};
    bool name_too_long = false;  // more than CFG_NAME_MAX characters: name holds the first ones
};

// Whether the text goes on at r: false at the Ctrl-Z, at the end of the
// file and after a failed read.
bool cfg_text_goes_on(CfgReader& r);
// Reads the start of the line at r and says what kind of line it is; r is
// left inside the line or at its end.
void cfg_line_start(CfgReader& r, CfgLine& line);
// Takes the rest of the line and its line end.
void cfg_line_skip(CfgReader& r);
// Takes one byte of the line: the byte, or CFG_END at the line's end,
// whose line end is then taken too.
int16_t cfg_line_byte(CfgReader& r);

// Whether name is the block name given ("COMMON", "MENU"); a name that
// was too long is none.
bool cfg_line_names(const CfgLine& line, const char* name);
