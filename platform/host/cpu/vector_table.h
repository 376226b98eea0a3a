#pragma once
// The interrupt vector table: 256 far pointers at 0000:0000, offset word
// first. It is ordinary memory, so a program that pokes it directly changes
// vectors as much as one that calls dos_setvect.
#include <cstdint>

#include "platform/interrupts.h"

namespace pc {

class Machine;

IntVector read_vector(const Machine& machine, uint8_t n);
void write_vector(Machine& machine, uint8_t n, IntVector vector);

}  // namespace pc
