#pragma once
// A program of the machine as the program table and the runner hold it:
// its entry function, which returns the program's exit code.
#include <cstdint>

namespace pc {

using ProgramEntry = int16_t (*)();

}  // namespace pc
