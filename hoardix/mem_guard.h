#pragma once
// Guarded allocation: heap allocation and release that report every failure
// (no block, or a null pointer released) through one replaceable error hook.
#include <cstdint>

using MemErrorHook = void (*)();

// A new heap block of at least size bytes, owned by the caller. When the heap
// cannot supply one (a 0-byte request never yields one) the hook runs; if it
// returns, the result is null.
void* mem_alloc_checked(uint16_t size);

// Releases a non-null p to the heap. A null p releases nothing and runs the
// hook; when the hook returns, so does this call.
void mem_free_checked(void* p);

// Makes fn the hook (not tested). The initial hook is mem_default_error.
void mem_set_error_hook(MemErrorHook fn);

// Video mode 3, "Memory _alloc/_free error !" on standard output, exit 255.
// Leaving through dos_exit also puts back every interrupt vector the program
// still has replaced.
[[noreturn]] void mem_default_error();
