// heap.h on the host: the C heap, with owners and the refusal fault. It
// needs no machine, so system code can allocate in plain unit tests.
#include "platform/heap.h"

#include <cstdlib>
#include <unordered_map>

#include "platform/host/dos/dos_machine.h"
#include "platform/host/heap/heap_faults.h"

namespace {

int g_refuse_in = 0;  // calls until the refused one (1: the next); 0: none

std::unordered_map<void*, int>& owners() {
    static std::unordered_map<void*, int> map;
    return map;
}

}  // namespace

namespace pc {

void heap_refuse_nth(int nth) { g_refuse_in = nth > 0 ? nth : 0; }
void heap_clear_faults() { g_refuse_in = 0; }

void heap_release_program(int program_id) {
    auto& map = owners();
    for (auto it = map.begin(); it != map.end();) {
        if (it->second == program_id) {
            std::free(it->first);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pc

void* heap_alloc(size_t size) {
    if (g_refuse_in > 0 && --g_refuse_in == 0) return nullptr;
    if (size == 0) return nullptr;
    // Cache-line aligned, so copies into and out of a block run at full speed
    // wherever the host allocator would have put it.
    constexpr size_t kAlign = 64;
    void* block = std::aligned_alloc(kAlign, (size + kAlign - 1) / kAlign * kAlign);
    if (block) owners().emplace(block, pc::current_program_id());
    return block;
}

void heap_free(void* block) {
    if (!block) return;
    owners().erase(block);
    std::free(block);
}
