#pragma once
// The program heap's host side.
//
// Blocks belong to the program that allocated them (pc::current_program_id)
// and go back when it ends, however it ends, as DOS takes back a program's
// memory: a program that exits through dos_exit or sys_reboot with blocks
// still allocated leaks nothing on the host.
//
// Fault injection for tests: the n-th heap_alloc from now on returns null.
// Every call counts, a request for 0 bytes too.
namespace pc {

void heap_refuse_nth(int nth);
void heap_clear_faults();
// Frees every block that program_id allocated and has not freed.
void heap_release_program(int program_id);

}  // namespace pc
