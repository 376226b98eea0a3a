#pragma once
// Joining and splitting DOS paths as strings; resolving them is the
// machine's business.
#include <string>

// dir and name joined with one backslash; dir may be empty (the current
// directory), a drive ("C:") or end in a backslash.
std::string tool_join(const std::string& dir, const std::string& name);
// The directory part of path ("" when it has none), in tool_join's sense.
std::string tool_dir_of(const std::string& path);
