// heap.h on the host: the C heap, with the refusal fault of the harness.
// It needs no machine, so system code can allocate in plain unit tests.
#include "platform/heap.h"

#include <cstdlib>

#include "heap/heap_faults.h"

namespace {
int g_refuse_in = 0;  // calls until the refused one (1: the next); 0: none
}

namespace pc {

void heap_refuse_nth(int nth) { g_refuse_in = nth > 0 ? nth : 0; }
void heap_clear_faults() { g_refuse_in = 0; }

}  // namespace pc

void* heap_alloc(size_t size) {
    if (g_refuse_in > 0 && --g_refuse_in == 0) return nullptr;
    if (size == 0) return nullptr;
    return std::malloc(size);
}

void heap_free(void* block) { std::free(block); }
