#pragma once
// Program files of the emulated machine. A program file on an emulated disk
// (A:\XPAND.COM, C:\KALDRIX\TUNESYS.EXE, ...) stands for a host program of
// the program table. Its format:
//
//     PCHOST <name><CR><LF>  followed by any bytes (padding, a size to copy)
//
// The file begins with the 7 bytes "PCHOST " (upper case, one blank); the
// name is 1-32 characters of letters, digits, '_' and '-', looked up in the
// program table without regard to case; the line ends with CR LF or LF.
// Anything else is not a program file.
//
// A real DOS program is an MZ image instead: its first two bytes are "MZ".
#include <optional>
#include <string>
#include <string_view>

namespace pc {

inline constexpr const char* kProgramFileMagic = "PCHOST ";

// The program name a file's first bytes give, or nullopt.
std::optional<std::string> program_file_name(const std::string& head);
// The first bytes of a program file for name.
std::string program_file_contents(const std::string& name);

// Whether bytes (a file's first bytes or all of them) begin an MZ image, a
// real DOS program rather than a program file.
inline bool is_mz_image(std::string_view bytes) { return bytes.substr(0, 2) == "MZ"; }

}  // namespace pc
