#pragma once
// Machine settings from the environment:
//   PC_A ... PC_Z     host folder of a drive; for the floppy drives A: and B:
//                     a ':'-separated list of folders, one per disk (the
//                     first is in the drive at start)
//   PC_FREE_A ... _Z  free KB the drive reports (decimal), instead of the
//                     host's real free space; the drive must be mapped
//   PC_CWD            current drive and directory at start ("C:\GAMES");
//                     default: the root of C: when C: is mapped
//   PC_DISPLAY        color (default) or mono
//   PC_MEMORY         extended memory in KB (decimal, default 15360)
//   PC_XMS            on (default) or off: the XMS driver is loaded
// An empty value counts as not set.
#include <functional>
#include <optional>
#include <string>

#include "platform/host/machine/machine_settings.h"

namespace pc {

using EnvironmentLookup = std::function<const char*(const char* name)>;

// Fills settings from the environment; on a value that does not parse or
// names a missing folder, one line naming the setting (settings untouched).
std::optional<std::string> parse_settings(const EnvironmentLookup& getenv, MachineSettings& settings);

}  // namespace pc
