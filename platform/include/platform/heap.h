#pragma once
// The program's heap.
#include <cstddef>

// A new block of at least size bytes, or null when the heap cannot supply
// one. A request for 0 bytes yields no block (null).
void* heap_alloc(size_t size);
// Gives a block back; null is ignored.
void heap_free(void* block);
