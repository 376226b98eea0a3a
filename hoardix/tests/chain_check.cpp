/*
 * Walks the block table from the head sentinel along next to the tail and returns the first broken
 * rule as a failure text. The walk marks the entries it meets, and a second pass uses the marks to
 * find entries in use that the chain misses. The snapshot functions copy the table and compare two
 * copies byte by byte.
 */
#include "chain_check.h"

#include <cstring>

namespace hx_test {

testing::AssertionResult chain_sound(uint16_t size_kb, std::vector<int16_t>* order) {
    const hx_block& head = hx_blocks[HX_HEAD];
    const hx_block& tail = hx_blocks[HX_TAIL];
    if (head.start_kb != 0 || head.kb != 0 || head.bytes != 0 || head.prev != -1 || head.in_use != 1)
        return testing::AssertionFailure() << "head sentinel damaged";
    if (tail.start_kb != size_kb || tail.kb != 0 || tail.bytes != 0 || tail.next != -1 || tail.in_use != 1)
        return testing::AssertionFailure() << "tail sentinel damaged";
    std::vector<bool> seen(HX_TABLE_ENTRIES, false);
    std::vector<int16_t> blocks;
    int16_t current = HX_HEAD;
    uint32_t end_kb = 0;
    seen[HX_HEAD] = true;
    for (int steps = 0;; ++steps) {
        if (steps > HX_TABLE_ENTRIES) return testing::AssertionFailure() << "chain does not end";
        int16_t next = hx_blocks[current].next;
        // Tested before next is used as an index into seen and hx_blocks; a link of -1 ahead of
        // the tail ends here.
        if (next < 0 || next >= HX_TABLE_ENTRIES)
            return testing::AssertionFailure() << "entry " << current << " has next " << next;
        if (seen[next]) return testing::AssertionFailure() << "entry " << next << " twice on the chain";
        const hx_block& b = hx_blocks[next];
        if (b.prev != current)
            return testing::AssertionFailure() << "entry " << next << " prev " << b.prev << " not " << current;
        if (b.in_use != 1) return testing::AssertionFailure() << "entry " << next << " on the chain but free";
        // Gaps are allowed, overlaps are not: a 2 KB block at KB 3 gives end_kb 5, so the next
        // entry may start at 5 or later. The tail takes the same test, which holds the last block
        // within size_kb.
        if (b.start_kb < end_kb)
            return testing::AssertionFailure()
                   << "entry " << next << " at " << b.start_kb << " overlaps up to " << end_kb;
        seen[next] = true;
        if (next == HX_TAIL) break;
        // 1026 bytes must give 2 KB, and 0 bytes 0 KB.
        if (b.bytes % 2 != 0 || b.kb != (b.bytes + 1023) / 1024)
            return testing::AssertionFailure() << "entry " << next << " size fields " << b.bytes << "/" << b.kb;
        end_kb = static_cast<uint32_t>(b.start_kb) + b.kb;
        blocks.push_back(next);
        current = next;
    }
    for (int16_t i = HX_FIRST_BLOCK; i < HX_TABLE_ENTRIES; ++i) {
        if (hx_blocks[i].in_use == 1 && !seen[i])
            return testing::AssertionFailure() << "entry " << i << " in use but off the chain";
    }
    // Written on success only; after a failure the caller's vector keeps its old contents.
    if (order != nullptr) *order = blocks;
    return testing::AssertionSuccess();
}

std::vector<hx_block> table_snapshot() { return std::vector<hx_block>(hx_blocks, hx_blocks + HX_TABLE_ENTRIES); }

bool table_equal(const std::vector<hx_block>& a, const std::vector<hx_block>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(hx_block)) == 0;
}

}  // namespace hx_test
