/*
 * Hands out the lowest free DOS handle for a host descriptor and finds or removes the entry by
 * that number. Slots are emptied and reused but do not move, so a handle keeps its meaning until
 * it is taken. A pointer from find must not be kept across add, which may reallocate the vector.
 */
#include "platform/host/dos/dos_handle_table.h"

namespace pc::dos {

int16_t HandleTable::add(const OpenFile& file) {
    int owned = 0;
    for (const auto& slot : slots_) {
        if (slot && slot->owner == file.owner) ++owned;
    }
    // A program's sixteenth handle is refused even when slots are free.
    if (owned >= kPerProgram) return -1;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i]) {
            slots_[i] = file;
            return static_cast<int16_t>(kFirst + i);
        }
    }
    // The next slot would get number kFirst + size: with 250 slots in use that is 255, past kLast.
    if (kFirst + slots_.size() > static_cast<std::size_t>(kLast)) return -1;
    slots_.push_back(file);
    return static_cast<int16_t>(kFirst + slots_.size() - 1);
}

OpenFile* HandleTable::find(int16_t handle) {
    if (handle < kFirst) return nullptr;
    const std::size_t i = static_cast<std::size_t>(handle - kFirst);
    return (i < slots_.size() && slots_[i]) ? &*slots_[i] : nullptr;
}

std::optional<OpenFile> HandleTable::take(int16_t handle) {
    OpenFile* file = find(handle);
    if (!file) return std::nullopt;
    OpenFile out = *file;
    slots_[static_cast<std::size_t>(handle - kFirst)].reset();
    return out;
}

std::vector<int16_t> HandleTable::handles_of(int owner) const {
    std::vector<int16_t> out;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i] && slots_[i]->owner == owner) out.push_back(static_cast<int16_t>(kFirst + i));
    }
    return out;
}

std::vector<int16_t> HandleTable::all() const {
    std::vector<int16_t> out;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i]) out.push_back(static_cast<int16_t>(kFirst + i));
    }
    return out;
}

int HandleTable::count() const {
    int n = 0;
    for (const auto& slot : slots_) n += slot ? 1 : 0;
    return n;
}

}  // namespace pc::dos
