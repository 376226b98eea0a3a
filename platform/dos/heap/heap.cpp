// heap.h on the real machine: first fit over the free space of the data
// segment, between the end of the bss and the bottom of the stack (see
// link/dos_program.ld). Every block carries a 4-byte header; neighbouring
// free blocks merge when a block is given back.
#include "platform/heap.h"

#include <cstdint>

extern "C" {
extern char dosrt_heap_start[];
extern char dosrt_heap_end[];
}

namespace {

struct Header {
    uint16_t size;  // bytes of the whole block, header included; multiple of 4
    uint16_t used;
};

constexpr uint16_t HEADER = sizeof(Header);
constexpr uint16_t MIN_SPLIT = HEADER + 4;

char* heap_begin() { return dosrt_heap_start; }

// The end of the last block; 0 until the heap is laid out.
char* heap_top = nullptr;
char* heap_limit() { return heap_top; }

Header* at(char* p) { return reinterpret_cast<Header*>(p); }

// The whole heap is one free block at first (blocks of at most FFFCh bytes
// each: the data segment is 64 KB, so one block always covers it).
void prepare() {
    uint32_t total = static_cast<uint32_t>(dosrt_heap_end - dosrt_heap_start) & ~3u;
    char* p = heap_begin();
    while (total >= MIN_SPLIT) {
        uint16_t size = static_cast<uint16_t>(total > 0xFFFCu ? 0xFFFCu : total);
        at(p)->size = size;
        at(p)->used = 0;
        p += size;
        total -= size;
    }
    heap_top = p;
}

// Merges the free blocks that follow the free block p.
void merge_after(char* p) {
    char* end = heap_limit();
    for (;;) {
        char* next = p + at(p)->size;
        if (next >= end || at(next)->used != 0) return;
        uint32_t merged = static_cast<uint32_t>(at(p)->size) + at(next)->size;
        if (merged > 0xFFFCu) return;
        at(p)->size = static_cast<uint16_t>(merged);
    }
}

}  // namespace

void* heap_alloc(size_t size) {
    if (size == 0 || size > 0xFFF0u) return nullptr;
    if (heap_top == nullptr) prepare();
    uint16_t need = static_cast<uint16_t>((size + HEADER + 3u) & ~3u);
    char* end = heap_limit();
    for (char* p = heap_begin(); p < end; p += at(p)->size) {
        if (at(p)->used != 0) continue;
        merge_after(p);
        if (at(p)->size < need) continue;
        uint16_t rest = static_cast<uint16_t>(at(p)->size - need);
        if (rest >= MIN_SPLIT) {
            at(p)->size = need;
            at(p + need)->size = rest;
            at(p + need)->used = 0;
        }
        at(p)->used = 1;
        return p + HEADER;
    }
    return nullptr;
}

void heap_free(void* block) {
    if (block == nullptr) return;
    char* p = static_cast<char*>(block) - HEADER;
    at(p)->used = 0;
    merge_after(p);
}
