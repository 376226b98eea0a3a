#pragma once
// Fault injection for the program heap (tests): the n-th heap_alloc from
// now on returns null. Every call counts, a request for 0 bytes too.
namespace pc {

void heap_refuse_nth(int nth);
void heap_clear_faults();

}  // namespace pc
