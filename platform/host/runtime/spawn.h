#pragma once
// Starting program files: what dos_spawn and the host runner share.
#include <optional>
#include <string>

#include "runtime/programs.h"

namespace pc {

inline constexpr std::size_t kMaxCommandTail = 126;

// The command tail of args, each after one blank; nullopt when it is longer
// than kMaxCommandTail characters.
std::optional<std::string> build_command_tail(const char* const* args);
// The program a DOS path's file stands for: resolved with the machine's DOS
// (no search), read and looked up in the program table. Null when the file
// is missing, no program file, or names an unknown program.
ProgramEntry program_of_file(const char* dos_path);

}  // namespace pc
