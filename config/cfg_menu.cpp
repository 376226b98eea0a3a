#include "config/cfg_menu.h"

#include <cstring>

namespace {

// What a name is to the menu; one name can be several.
constexpr uint8_t ROLE_MENU = 1;      // [MENU], or named by a SUBMENU line of a menu
constexpr uint8_t ROLE_ITEM = 2;      // named by a MENUITEM line of a menu
constexpr uint8_t ROLE_INCLUDED = 4;  // named by an INCLUDE line in lines a configuration reads
constexpr int16_t NO_NAME = -1;

// A FILES value, when one was read.
struct Setting {
    bool set = false;
    int16_t value = 0;
};

bool operator!=(const Setting& a, const Setting& b) { return a.set != b.set || (a.set && a.value != b.value); }

struct Name {
    char text[CFG_NAME_MAX + 1] = {};
    uint8_t roles = 0;
    bool has_block = false;  // a block of this name was seen
    Setting effect;          // what reading its blocks leaves, as the pass before found it
    Setting next_effect;     // the same, as this pass finds it
    Setting config;          // as a configuration: the last value it reads, this pass
    uint32_t includes = 0;   // bit j: its blocks include name j
};
static_assert(CFG_MENU_NAMES <= 32, "a name's includes hold one bit per name");

// Every name the menu needs, and what the passes found.
struct Menu {
    Name names[CFG_MENU_NAMES];
    uint16_t count = 0;
    Setting common;        // what a menu that offers nothing leaves: the lines outside blocks and [COMMON]
    bool changed = false;  // this pass added a name, a role, or changed an effect
    bool unknown = false;  // the menu cannot be judged
};

// The passes needed at most. Each pass that adds a name or a role adds at
// least one of the 3 role bits of CFG_MENU_NAMES names; after the last
// one, the effects of the INCLUDE lines settle along the longest chain of
// them (CFG_MENU_NAMES names) in as many passes, and one more pass finds
// nothing changed. More passes than this: INCLUDE lines in a loop.
constexpr uint16_t PASS_LIMIT = 4 * CFG_MENU_NAMES + 4;

// The block the line being read lies in.
struct Section {
    int16_t name = NO_NAME;  // its name among the menu's, NO_NAME when the menu needs none
    bool common = true;      // before the first block, or a [COMMON] block
    bool menu = false;       // a menu's block: its MENUITEM and SUBMENU lines count
    bool read = true;        // read by a configuration: its FILES and INCLUDE lines count
};

int16_t find(const Menu& m, const CfgLine& line) {
    if (line.name_too_long) {
        return NO_NAME;
    }
    for (uint16_t i = 0; i < m.count; ++i) {
        if (std::strcmp(m.names[i].text, line.name) == 0) {
            return static_cast<int16_t>(i);
        }
    }
    return NO_NAME;
}

// The line's name with role among the menu's names: its index, or NO_NAME
// (with unknown set) when it cannot be kept.
int16_t add(Menu& m, const CfgLine& line, uint8_t role) {
    if (line.name_too_long) {
        m.unknown = true;
        return NO_NAME;
    }
    int16_t i = find(m, line);
    if (i == NO_NAME) {
        if (m.count == CFG_MENU_NAMES) {
            m.unknown = true;
            return NO_NAME;
        }
        i = static_cast<int16_t>(m.count++);
        std::strcpy(m.names[i].text, line.name);
    }
    Name& n = m.names[i];
    if ((n.roles & role) == 0) {
        n.roles = static_cast<uint8_t>(n.roles | role);
        m.changed = true;
    }
    return i;
}

// A FILES value read in section s: every configuration reads the common
// lines; a named block's lines count for its configuration and for the
// INCLUDE lines that name it.
void apply(Menu& m, const Section& s, int16_t value) {
    const Setting v{true, value};
    if (s.common) {
        for (uint16_t i = 0; i < m.count; ++i) {
            m.names[i].config = v;
        }
        m.common = v;
    }
    if (s.name != NO_NAME) {
        m.names[s.name].next_effect = v;
        m.names[s.name].config = v;
    }
}

void enter_block(Menu& m, Section& s, const CfgLine& header) {
    s.name = find(m, header);
    s.common = cfg_line_names(header, "COMMON");
    const uint8_t roles = s.name == NO_NAME ? 0 : m.names[s.name].roles;
    if (s.name != NO_NAME) {
        m.names[s.name].has_block = true;
    }
    s.menu = (roles & ROLE_MENU) != 0;
    s.read = s.common || (roles & (ROLE_ITEM | ROLE_INCLUDED)) != 0;
}

void take_include(Menu& m, const Section& s, const CfgLine& line) {
    const int16_t j = add(m, line, ROLE_INCLUDED);
    if (j == NO_NAME) {
        return;
    }
    if (s.name != NO_NAME) {
        m.names[s.name].includes |= uint32_t{1} << j;
    }
    if (m.names[j].effect.set) {
        apply(m, s, m.names[j].effect.value);
    }
}

// One pass over the text from the start of the file. False on a failed
// read.
bool run_pass(Menu& m, CfgReader& r) {
    if (!cfg_reader_back(r, 0)) {
        return false;
    }
    for (uint16_t i = 0; i < m.count; ++i) {
        m.names[i].next_effect = Setting{};
        m.names[i].config = Setting{};
    }
    m.common = Setting{};
    Section s;  // the lines before the first block
    CfgLine line;
    while (cfg_text_goes_on(r) && !m.unknown) {
        cfg_line_start(r, line);
        cfg_line_skip(r);
        switch (line.kind) {
        case CfgLineKind::header:
            enter_block(m, s, line);
            break;
        case CfgLineKind::menuitem:
            if (s.menu) add(m, line, ROLE_ITEM);
            break;
        case CfgLineKind::submenu:
            if (s.menu) add(m, line, ROLE_MENU);
            break;
        case CfgLineKind::include:
            if (s.read) take_include(m, s, line);
            break;
        case CfgLineKind::files:
            if (s.read) apply(m, s, line.value);
            break;
        case CfgLineKind::other:
            break;
        }
    }
    if (r.failed) {
        return false;
    }
    for (uint16_t i = 0; i < m.count; ++i) {
        Name& n = m.names[i];
        if (n.next_effect != n.effect) {
            m.changed = true;
        }
        n.effect = n.next_effect;
    }
    return true;
}

// Whether an INCLUDE chain from name i leads back to a name on it.
// state: 0 not visited, 1 on the chain being followed, 2 done.
bool leads_back(const Menu& m, uint16_t i, uint8_t (&state)[CFG_MENU_NAMES]) {
    state[i] = 1;
    for (uint16_t j = 0; j < m.count; ++j) {
        if ((m.names[i].includes & (uint32_t{1} << j)) == 0) {
            continue;
        }
        if (state[j] == 1 || (state[j] == 0 && leads_back(m, j, state))) {
            return true;
        }
    }
    state[i] = 2;
    return false;
}

bool includes_loop(const Menu& m) {
    uint8_t state[CFG_MENU_NAMES] = {};
    for (uint16_t i = 0; i < m.count; ++i) {
        if (state[i] == 0 && leads_back(m, i, state)) {
            return true;
        }
    }
    return false;
}

bool reaches(const Setting& s, int16_t least) { return s.set && s.value >= least; }

}  // namespace

void cfg_outline_note(CfgOutline& o, const CfgLine& line) {
    switch (line.kind) {
    case CfgLineKind::header:
        o.common_block = cfg_line_names(line, "COMMON");
        o.menu = o.menu || cfg_line_names(line, "MENU");
        o.last_for_all = o.last_for_all && o.common_block;
        break;
    case CfgLineKind::include:
        o.last_for_all = false;
        break;
    case CfgLineKind::files:
        o.files = true;
        o.last = line.value;
        o.last_for_all = o.common_block;
        break;
    case CfgLineKind::menuitem:
    case CfgLineKind::submenu:
    case CfgLineKind::other:
        break;
    }
}

bool cfg_menu_reaches(CfgReader& r, int16_t least) {
    Menu m;
    std::strcpy(m.names[0].text, "MENU");
    m.names[0].roles = ROLE_MENU;
    m.count = 1;
    uint16_t passes = 0;
    do {
        if (passes++ == PASS_LIMIT) {
            return false;
        }
        m.changed = false;
        if (!run_pass(m, r) || m.unknown) {
            return false;
        }
    } while (m.changed);
    if (includes_loop(m)) {
        return false;
    }
    bool offered = false;
    for (uint16_t i = 0; i < m.count; ++i) {
        const Name& n = m.names[i];
        if ((n.roles & ROLE_ITEM) != 0 && n.has_block) {
            offered = true;
            if (!reaches(n.config, least)) {
                return false;
            }
        }
    }
    return offered || reaches(m.common, least);
}
