#pragma once
// Starting program files: what dos_spawn and the host runner share.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/runtime/program_entry.h"

namespace pc {

inline constexpr std::size_t kMaxCommandTail = 126;

// DOS error codes of a dos_spawn that fails (AX after a failed EXEC).
inline constexpr uint16_t kDosErrorFileNotFound = 2;
inline constexpr uint16_t kDosErrorNotEnoughMemory = 8;
inline constexpr uint16_t kDosErrorBadFormat = 11;

// A running child holds a block of conventional memory, as a loaded
// program does on a PC: its program segment prefix and its program file's
// size, and never less than one 64 KB segment (code, data and stack of a
// small program). So nesting ends where memory does.
inline constexpr uint16_t kPspParagraphs = 0x10;
inline constexpr uint16_t kMinProgramParagraphs = 0x1000;
// The paragraphs a child started from a program file of file_bytes holds.
uint16_t program_paragraphs(uint64_t file_bytes);

// The DOS error code of the last dos_spawn that failed (0 after one that ran).
uint16_t last_spawn_error();

// The command tail of args, each after one blank; nullopt when it is longer
// than kMaxCommandTail characters.
std::optional<std::string> build_command_tail(const char* const* args);
// The program a DOS path's file stands for: resolved with the machine's DOS
// (no search), read and looked up in the program table. Null when the file
// is missing, no program file, or names an unknown program.
// file_bytes, when given, gets the file's size.
ProgramEntry program_of_file(const char* dos_path, uint64_t* file_bytes = nullptr);

}  // namespace pc
