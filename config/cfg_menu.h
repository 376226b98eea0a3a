#pragma once
// Which FILES value DOS acts on, for each configuration that
// "C:\CONFIG.SYS" offers. Without a [MENU] block the file is plain: DOS
// reads every line and acts on the last FILES directive. With one, the
// [MENU] block (and the blocks its SUBMENU lines name) offers the
// configurations of its MENUITEM lines whose blocks exist. Each reads, in
// the file's order, the lines before the first block, every [COMMON]
// block and its own blocks; an INCLUDE line in what it reads makes it read
// the blocks that INCLUDE names there, then go on. The last FILES
// directive it reads is the one DOS acts on; without one DOS keeps its
// default, which is too low. A menu that offers nothing leaves the lines
// before the first block and the [COMMON] blocks.
#include <cstdint>

#include "config/cfg_line.h"
#include "config/cfg_reader.h"

// What the lines read so far tell, line by line in the file's order.
struct CfgOutline {
    bool menu = false;          // a [MENU] block: the file offers configurations
    bool common_block = false;  // the line lies in a [COMMON] block
    bool files = false;         // a FILES directive was read
    int16_t last = 0;           // the value of the last one
    // The last FILES directive lies in a [COMMON] block and was followed
    // only by [COMMON] blocks and no INCLUDE line: every configuration
    // reads it last, whatever the menu offers.
    bool last_for_all = false;
};

// Takes line, the next line of the text, into o.
void cfg_outline_note(CfgOutline& o, const CfgLine& line);

// Whether every configuration that the menu of the text at r offers reads
// a FILES value of least or more. Reads the text from the start of the
// file in as many passes as the menu's names need. Also false when that
// cannot be told: the menu and its INCLUDE lines name more blocks than
// are kept (CFG_MENU_NAMES), a name longer than DOS takes, INCLUDE lines
// that lead back to a block being read, or a failed read.
inline constexpr uint16_t CFG_MENU_NAMES = 24;
bool cfg_menu_reaches(CfgReader& r, int16_t least);
