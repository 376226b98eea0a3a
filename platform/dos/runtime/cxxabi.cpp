// The few C++ ABI symbols a freestanding program still needs, and the
// allocation operators on the program's heap (the system code itself
// allocates with heap_alloc; these keep a stray new or a virtual
// destructor linkable).
#include <cstddef>
#include <new>

#include "platform/dos.h"
#include "platform/heap.h"

extern "C" {

// A pure virtual function called through a half-built object.
void __cxa_pure_virtual() { dos_exit(255); }

// Destructors of static objects: a DOS program ends through dos_exit and
// never runs them.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void* __dso_handle = nullptr;

}  // extern "C"

void* operator new(size_t size) { return heap_alloc(size); }
void* operator new[](size_t size) { return heap_alloc(size); }
void operator delete(void* p) noexcept { heap_free(p); }
void operator delete[](void* p) noexcept { heap_free(p); }
void operator delete(void* p, size_t) noexcept { heap_free(p); }
void operator delete[](void* p, size_t) noexcept { heap_free(p); }
