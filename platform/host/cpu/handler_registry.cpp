#include "platform/host/cpu/handler_registry.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace pc {

namespace {

// Each handler gets its own 16-byte slot in its segment.
constexpr uint16_t kSystemSegment = 0xF000;
constexpr uint16_t kSystemFirstOffset = 0x1000;
constexpr uint16_t kProgramSegment = 0xC800;
constexpr uint16_t kSlotBytes = 16;
// Longest chain of handlers one call may pass through before it counts as
// a loop of vectors pointing at each other.
constexpr int kMaxChain = 4096;

struct Registry {
    std::mutex lock;
    std::map<IntHandler, IntVector> vector_of;
    std::map<std::pair<uint16_t, uint16_t>, IntHandler> handler_at;
    uint32_t next_system = kSystemFirstOffset;
    uint32_t next_program = kSlotBytes;  // C800:0000 is left unused

    IntVector add(IntHandler handler, bool system) {
        std::lock_guard<std::mutex> guard(lock);
        if (auto it = vector_of.find(handler); it != vector_of.end()) return it->second;
        uint32_t& next = system ? next_system : next_program;
        if (next > 0xFFFF - kSlotBytes) throw std::length_error("too many interrupt handlers");
        const IntVector v{static_cast<uint16_t>(next), system ? kSystemSegment : kProgramSegment};
        next += kSlotBytes;
        vector_of.emplace(handler, v);
        handler_at.emplace(std::make_pair(v.seg, v.off), handler);
        return v;
    }
    IntHandler find(IntVector v) {
        std::lock_guard<std::mutex> guard(lock);
        auto it = handler_at.find({v.seg, v.off});
        return it == handler_at.end() ? nullptr : it->second;
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

IntVector system_vector_of(IntHandler handler) { return registry().add(handler, true); }

IntHandler handler_at(IntVector address) { return registry().find(address); }

void dispatch_far(IntVector entry, IntFrame& regs) {
    IntVector at = entry;
    for (int hops = 0; hops < kMaxChain; ++hops) {
        if (far_is_null(at)) return;
        IntHandler handler = handler_at(at);
        if (!handler) return;  // nothing there but an IRET
        at = handler(regs);
    }
    throw std::runtime_error("interrupt handlers chain to each other without end");
}

}  // namespace pc

IntVector int_vector_of(IntHandler handler) { return pc::registry().add(handler, false); }
