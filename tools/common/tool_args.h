#pragma once
// Arguments of a stand-in program of the emulated machine: the words of its
// DOS command tail, split at blanks and tabs (DOS knows no quoting).
#include <string>
#include <vector>

std::vector<std::string> tool_split_tail(const char* tail);
// The running program's arguments, from dos_command_tail().
std::vector<std::string> tool_args();
