#pragma once
// DOS names and paths as text: the 8.3 name rule and the parsing of a DOS
// path into its drive and components. Nothing here touches the host.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_limits.h"

namespace pc::dos {

// text in DOS's upper case: dos_upper (platform/common/names/dos_names.h)
// on every byte.
std::string dos_upper_text(std::string_view text);

// The upper-case DOS spelling of one path component ("readme.txt" ->
// "README.TXT", "NAME." -> "NAME"), or nullopt when DOS cannot hold it:
// empty, more than 8 + 3 characters, more than one dot, or a character that
// is no name character.
std::optional<std::string> dos_component_name(std::string_view component);

struct ParsedPath {
    int drive = -1;                  // 0 = A:; -1: no drive prefix (current drive)
    bool absolute = false;           // starts with "\" or "/" after the prefix
    std::vector<std::string> parts;  // components as written, "." and ".." included
};

// Splits a DOS path. nullopt for an empty path, a bad drive prefix, a path
// longer than DOS_PATH_MAX, or empty components ("A\\\\B").
std::optional<ParsedPath> parse_dos_path(std::string_view path);

// Applies parts to the directory base (upper-case components of an absolute
// directory): "." stays, ".." goes up and stays at the root, names must pass
// dos_component_name. nullopt for an invalid name or an absolute form longer
// than DOS_PATH_MAX.
std::optional<std::vector<std::string>> normalize_dos_path(const std::vector<std::string>& base,
                                                           const ParsedPath& path);

// "A\\B\\C" from components (no drive, no leading backslash).
std::string join_dos_parts(const std::vector<std::string>& parts);

}  // namespace pc::dos
