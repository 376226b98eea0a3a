/*
 * Wraps heap allocation and release in null checks and sends both failures to one replaceable
 * hook, which by default ends the program.
 */
#include "hoardix/mem_guard.h"

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/heap.h"

namespace {
MemErrorHook mem_error_hook = mem_default_error;
}

void* mem_alloc_checked(uint16_t size) {
    void* block = heap_alloc(size);
    if (block == nullptr) {
        mem_error_hook();
    }
    return block;
}

void mem_free_checked(void* p) {
    if (p == nullptr) {
        mem_error_hook();
        // Reached only when the hook returns; heap_free is not given the null.
        return;
    }
    heap_free(p);
}

void mem_set_error_hook(MemErrorHook fn) { mem_error_hook = fn; }

void mem_default_error() {
    video_set_mode(3);
    out_puts("Memory _alloc/_free error !\a\r\n");
    dos_exit(255);
}
