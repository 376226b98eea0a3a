/*
 * Decides for each DOS I/O operation whether a planned fault strikes it, and how much a limited
 * drive still takes.
 */
#include "platform/host/dos/dos_faults.h"

#include <algorithm>

namespace pc::dos {

void FaultPlan::fail_nth(IoOp op, int nth) {
    if (nth >= 1) pending_.push_back({op, nth});
}

bool FaultPlan::hit(IoOp op) {
    if (power_off_) return true;
    // With 5 operations counted, cut_power_after(2) lets the 6th and 7th run; the next one throws
    // and is not counted.
    if (count_ == power_until_) {
        power_off_ = true;
        throw PowerCut{};
    }
    ++count_;
    bool fails = false;
    for (Pending& p : pending_) {
        if (p.op == op || p.op == IoOp::any) {
            // Plans count down independently, so one operation can use up several.
            if (--p.remaining == 0) fails = true;
        }
    }
    std::erase_if(pending_, [](const Pending& p) { return p.remaining <= 0; });
    return fails;
}

uint64_t FaultPlan::take_room(char drive, uint64_t growth) {
    auto it = room_.find(drive);
    if (it == room_.end()) return growth;
    const uint64_t taken = std::min(growth, it->second);
    it->second -= taken;
    return taken;
}

void FaultPlan::clear() {
    pending_.clear();
    room_.clear();
    power_until_ = UINT64_MAX;
    power_off_ = false;
}

}  // namespace pc::dos
