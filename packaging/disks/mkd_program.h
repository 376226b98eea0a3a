#pragma once
// The contents of a disk's program file that stands for a host program of
// the emulated machine, in the runtime's program-file format.
#include <string>

std::string mkd_program_file(const std::string& program);
