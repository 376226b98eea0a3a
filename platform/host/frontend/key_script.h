#pragma once
// Key scripts: a whole session's keys for an unattended run, one event per
// line, delivered one at a time whenever the program waits for a key.
//
//   # a comment; blank lines are skipped
//   text C:\MY GAME      every character after "text " is typed as its key
//   key Enter            keys by name (see keys::key_by_name), several at once:
//   key Down Down F10    "key 0x1C0D" gives a BIOS key word directly
//   ctrl-break           the keyboard's Ctrl-Break (Ctrl-C in the terminal)
//   swap A               the next disk of A:'s list into A: (Ctrl-F4)
//
// Words are case-insensitive; "text" keeps its text exactly.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/frontend/headless.h"

namespace pc {

// The events of a script; nullopt with `error` set to "line N: ..." when a
// line is not of the forms above.
std::optional<std::vector<ScriptEvent>> parse_key_script(std::string_view script, std::string& error);

}  // namespace pc
