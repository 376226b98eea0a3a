// The Hoardix block store under random operation sequences, on each of its
// three kinds, against a reference model: first fit in address order from
// the head, the lowest free table index, the failures and hook calls of
// every call, the chain's soundness after each step, and the bytes every
// block reads back (and that a read writes nothing past the block). After
// the close the backend holds nothing and INT 15h is as before.
//
// Input: kind, region size, then operations (alloc with a size, free, write
// with a pattern, read), each a byte and a word.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "harness/fuzz/support/fuzz_machine.h"
#include "hoardix/hx_ext.h"
#include "hoardix/tests/hx_fresh_state.h"
#include "hoardix/hx_query.h"
#include "hoardix/hx_store.h"
#include "hoardix/hx_swap.h"
#include "hoardix/hx_xms.h"
#include "hoardix/mem_guard.h"
#include "platform/dos.h"
#include "platform/far.h"

namespace {

int g_hooks = 0;
void counting_hook() { ++g_hooks; }

// The store's program-wide state as a new program starts with it.
void fresh_store() {
    hx_test::fresh_store_state(counting_hook);
    g_hooks = 0;
}

struct Block {
    int16_t index;
    uint32_t start_kb, kb;
    uint16_t bytes;
    std::vector<uint8_t> data;  // empty until written
};

// The store as its blocks in address order.
struct Model {
    uint32_t size_kb;
    std::vector<Block> blocks;

    Block* find(int16_t index) {
        for (Block& b : blocks) {
            if (b.index == index) return &b;
        }
        return nullptr;
    }
    // The index alloc must give (-1 for none) and the hook calls it makes.
    int16_t alloc(uint16_t bytes, int* hooks) {
        if (bytes % 2 != 0) {
            *hooks = 1;
            return -1;
        }
        const uint32_t kb = (bytes + 1023u) / 1024u;
        uint32_t end = 0;
        std::size_t at = 0;
        for (;; ++at) {
            const uint32_t next = at < blocks.size() ? blocks[at].start_kb : size_kb;
            if (next - end >= kb) break;
            if (at == blocks.size()) {
                *hooks = 2;  // no gap: the search and the allocation both report it
                return -1;
            }
            end = blocks[at].start_kb + blocks[at].kb;
        }
        int16_t index = 2;
        while (index < 256 && find(index)) ++index;
        if (index == 256) {
            *hooks = 1;
            return -1;
        }
        *hooks = 0;
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(at), Block{index, end, kb, bytes, {}});
        return index;
    }
};

// The chain from the head to the tail is exactly the model's blocks.
void check_chain(const Model& m) {
    int16_t at = HX_HEAD;
    uint32_t end = 0;
    for (const Block& b : m.blocks) {
        const int16_t next = hx_blocks[at].next;
        fuzz::require(next == b.index, "the chain holds other blocks than the model");
        const hx_block& e = hx_blocks[next];
        fuzz::require(e.prev == at && e.in_use == 1, "prev and next are not mutual");
        fuzz::require(e.start_kb == b.start_kb && e.kb == b.kb && e.bytes == b.bytes, "a block moved or changed size");
        fuzz::require(e.start_kb >= end, "two blocks overlap");
        end = e.start_kb + e.kb;
        at = next;
    }
    fuzz::require(hx_blocks[at].next == HX_TAIL && hx_blocks[HX_TAIL].prev == at, "the chain does not end at the tail");
    fuzz::require(end <= m.size_kb && hx_blocks[HX_TAIL].start_kb == m.size_kb, "a block lies past the tail");
    int used = 0;
    for (int16_t i = HX_FIRST_BLOCK; i < HX_TABLE_ENTRIES; ++i) used += hx_blocks[i].in_use == 1;
    fuzz::require(used == static_cast<int>(m.blocks.size()), "entries in use that are not on the chain");
}

std::vector<uint8_t> pattern(uint16_t bytes, uint16_t seed) {
    std::vector<uint8_t> out(bytes);
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& b : out) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return out;
}

// The machine for kind: extended memory is raw only without the XMS driver,
// so that kind gets a machine of its own (3 MB, no driver), built anew when
// the kind changes between inputs.
pc::test::Pc& machine_for(int16_t kind) {
    static std::unique_ptr<pc::test::Pc> pc;
    static bool raw_extended = false;
    const bool want_raw = kind == HX_EXTMEM;
    if (!pc || raw_extended != want_raw) {
        pc.reset();
        pc::test::Options options;
        if (want_raw) {
            options.xms = false;
            options.ext_kb = 3072;
        }
        pc = std::make_unique<pc::test::Pc>(options);
        raw_extended = want_raw;
    }
    return *pc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    static const int16_t kinds[] = {HX_XMS, HX_EXTMEM, HX_SWAP};
    const int16_t kind = kinds[in.byte() % 3];
    Model model{static_cast<uint32_t>(in.range(1, 96)), {}};

    pc::test::Pc& pc = machine_for(kind);
    const IntVector int15 = dos_getvect(0x15);
    fresh_store();
    pc.run([&] {
        fuzz::require(hx_open(kind, 2, static_cast<uint16_t>(model.size_kb)) == 0, "the store did not open");
        // 64 KB and one byte more, to see that a read stops at the block's end.
        const uint16_t seg = dos_allocmem(4097);
        fuzz::require(seg != 0, "no DOS memory for the buffer");
        const FarPtr buffer = far_ptr(seg, 0);
        int hooks = 0;
        for (int step = 0; step < 400 && !in.empty(); ++step) {
            const uint8_t op = in.byte();
            const uint16_t arg = in.word();
            // A block of the model most of the time, any index now and then.
            const int16_t some = (op & 0x80) || model.blocks.empty() ? static_cast<int16_t>(arg % 260)
                                                                     : model.blocks[arg % model.blocks.size()].index;
            switch (op % 4) {
            case 0: {
                // Sizes in every range: tiny ones fill the table, large ones the region.
                uint16_t bytes = arg;
                if (op & 0x40) bytes = static_cast<uint16_t>(bytes % 8);
                if (op & 0x20) bytes = static_cast<uint16_t>(bytes & ~1u);
                int calls = 0;
                const int16_t want = model.alloc(bytes, &calls);
                const int16_t got = hx_alloc(bytes);
                if (got != want) fuzz::fail("alloc of " + std::to_string(bytes) + " gave " + std::to_string(got));
                hooks += calls;
                break;
            }
            case 1: {
                Block* b = model.find(some);
                const int16_t got = hx_free(some);
                fuzz::require(got == (b ? 0 : -1), "free gave another result than the model");
                if (b) {
                    model.blocks.erase(model.blocks.begin() + (b - model.blocks.data()));
                } else {
                    ++hooks;
                }
                break;
            }
            case 2: {
                Block* b = model.find(some);
                if (!b) {
                    fuzz::require(hx_write(some, buffer) == -1, "a write to no block succeeded");
                    ++hooks;
                    break;
                }
                b->data = pattern(b->bytes, arg);
                if (b->bytes) far_write(buffer, b->data.data(), b->bytes);
                fuzz::require(hx_write(b->index, buffer) == 0, "a write failed");
                break;
            }
            default: {
                Block* b = model.find(some);
                if (!b) {
                    fuzz::require(hx_read(buffer, some) == -1, "a read of no block succeeded");
                    ++hooks;
                    break;
                }
                std::vector<uint8_t> got(b->bytes + 1u, 0x5A);
                far_write(buffer, got.data(), static_cast<uint16_t>(got.size()));
                fuzz::require(hx_read(buffer, b->index) == 0, "a read failed");
                far_read(got.data(), buffer, static_cast<uint16_t>(got.size()));
                fuzz::require(got[b->bytes] == 0x5A, "a read wrote past the block");
                fuzz::require(b->data.empty() || std::equal(b->data.begin(), b->data.end(), got.begin()),
                              "a block read back other bytes than were written");
                break;
            }
            }
            fuzz::require(g_hooks == hooks, "the hook ran another number of times than the model says");
            check_chain(model);
        }
        fuzz::require(hx_close() == 0 && hx_kind == 0, "the store did not close");
        dos_freemem(seg);
    });
    fuzz::require(hx_xms_handle == 0 && hx_ext_start_kb == HX_EXT_CLOSED && hx_swap_handle == -1,
                  "the backend still holds its resource");
    fuzz::require(!pc.exists("C:\\DISKMEM0.SWP"), "the swap file is left");
    fuzz::require(far_equal(dos_getvect(0x15), int15), "INT 15h stayed changed");
    return 0;
}
