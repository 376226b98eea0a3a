/*
 * Keeps open-file entries in two stores, a fixed array for the standard handles and a growing
 * vector for the rest, with slot() mapping a number onto either. No method here closes a
 * descriptor: take and put hand the old entry back to the caller. Emptied slots stay in the
 * vector, so the other handles keep their numbers.
 */
#include "platform/host/dos/dos_handle_table.h"

namespace pc::dos {

int16_t HandleTable::add(const OpenFile& file) {
    int owned = 0;
    for (const auto& slot : slots_) {
        // Only slots_ counts towards the share; a redirected standard handle does not.
        if (slot && slot->owner == file.owner) ++owned;
    }
    if (owned >= kPerProgram) return -1;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i]) {
            slots_[i] = file;
            return static_cast<int16_t>(kFirst + i);
        }
    }
    // With kFirst 5 and kLast 254 the vector stops at 250 slots.
    if (kFirst + slots_.size() > static_cast<std::size_t>(kLast)) return -1;
    slots_.push_back(file);
    return static_cast<int16_t>(kFirst + slots_.size() - 1);
}

std::optional<OpenFile>* HandleTable::slot(int16_t handle) {
    if (handle < 0 || handle > kLast) return nullptr;
    if (handle < kFirst) return &standard_[static_cast<std::size_t>(handle)];
    const std::size_t i = static_cast<std::size_t>(handle - kFirst);
    return i < slots_.size() ? &slots_[i] : nullptr;
}

OpenFile* HandleTable::find(int16_t handle) {
    std::optional<OpenFile>* s = slot(handle);
    // The pointer goes stale when add or put grows slots_, so it must not be held across them.
    return (s && *s) ? &**s : nullptr;
}

std::optional<OpenFile> HandleTable::take(int16_t handle) {
    std::optional<OpenFile>* s = slot(handle);
    if (!s || !*s) return std::nullopt;
    std::optional<OpenFile> out = std::move(*s);
    // Moving from an optional leaves it engaged; the reset is what frees the slot.
    s->reset();
    return out;
}

std::optional<OpenFile> HandleTable::put(int16_t handle, const OpenFile& file) {
    if (handle < 0 || handle > kLast) return std::nullopt;
    // Growing first keeps slot() from giving null below. Handle 20 on an empty vector makes 16
    // slots, and the 15 before it stay free for add.
    if (handle >= kFirst && static_cast<std::size_t>(handle - kFirst) >= slots_.size()) {
        slots_.resize(static_cast<std::size_t>(handle - kFirst) + 1);
    }
    std::optional<OpenFile>* s = slot(handle);
    std::optional<OpenFile> old = std::move(*s);
    if (handle < kFirst && file.device == handle)
        s->reset();
    else
        *s = file;
    return old;
}

std::vector<int16_t> HandleTable::handles_of(int owner) const {
    std::vector<int16_t> out;
    for (std::size_t i = 0; i < standard_.size(); ++i) {
        if (standard_[i] && standard_[i]->owner == owner) out.push_back(static_cast<int16_t>(i));
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i] && slots_[i]->owner == owner) out.push_back(static_cast<int16_t>(kFirst + i));
    }
    return out;
}

std::vector<int16_t> HandleTable::all() const {
    std::vector<int16_t> out;
    for (std::size_t i = 0; i < standard_.size(); ++i) {
        if (standard_[i]) out.push_back(static_cast<int16_t>(i));
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i]) out.push_back(static_cast<int16_t>(kFirst + i));
    }
    return out;
}

int HandleTable::count() const {
    int n = 0;
    for (const auto& s : standard_) n += s ? 1 : 0;
    for (const auto& s : slots_) n += s ? 1 : 0;
    return n;
}

}  // namespace pc::dos
