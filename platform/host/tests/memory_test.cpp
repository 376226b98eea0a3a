// Physical memory as real-mode code sees it.
#include <gtest/gtest.h>

#include "platform/far.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/host/testing/pc_harness.h"

namespace {

using namespace pc::test;

// Checks how the machine's memory behaves through peeks, pokes and far copies, and then how heap
// blocks are refused and given back. The calls take no machine argument, so each test builds a Pc
// first and they act on that one. Most cases write through one segment:offset pair and read the
// byte back through another.
TEST(Memory, AddressesWrapAtOneMegabyte) {
    Pc pc;
    poke8(0xFFFF, 0x0010, 0x5A);  // 100000h wraps to 0
    EXPECT_EQ(peek8(0, 0), 0x5A);
    poke8(0xFFFF, 0xFFFF, 0xEF);  // 10FFEFh wraps to FFEFh
    EXPECT_EQ(peek8(0x0FFE, 0x000F), 0xEF);
    // Both pairs name linear address 12345h: 12340h + 5 and 10000h + 2345h.
    EXPECT_EQ(peek8(0x1234, 0x0005), peek8(0x1000, 0x2345));
}

TEST(Memory, WordsAreLittleEndianAndWrapWithinTheSegment) {
    Pc pc;
    // The high byte's offset wraps from FFFFh to 0, so it lands at 2000:0000 and not at linear
    // 30000h.
    poke16(0x2000, 0xFFFF, 0x1122);
    EXPECT_EQ(peek8(0x2000, 0xFFFF), 0x22);
    EXPECT_EQ(peek8(0x2000, 0x0000), 0x11);
    EXPECT_EQ(peek16(0x2000, 0xFFFF), 0x1122);
}

TEST(Memory, FarCopiesWrapTheirOffset) {
    Pc pc;
    far_write(far_ptr(0x3000, 0xFFFE), "abcd", 4);
    EXPECT_EQ(peek8(0x3000, 0xFFFE), 'a');
    EXPECT_EQ(peek8(0x3000, 0x0001), 'd');
    char back[4];
    far_read(back, far_ptr(0x3000, 0xFFFE), 4);
    EXPECT_EQ(std::string(back, 4), "abcd");
}

TEST(Memory, MachinesStartCleared) {
    {
        // The inner scope ends the first machine before the second is built.
        Pc pc;
        poke8(0x5000, 0, 0x77);
    }
    Pc pc;
    EXPECT_EQ(peek8(0x5000, 0), 0);
}

TEST(Heap, ZeroBytesGiveNullAndRefusalsHitTheNthCall) {
    Pc pc;
    EXPECT_EQ(heap_alloc(0), nullptr);
    // Counting starts here, so the zero-byte request above does not use up a call.
    pc.refuse_alloc(2);
    void* first = heap_alloc(16);
    void* second = heap_alloc(16);
    void* third = heap_alloc(16);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    heap_free(first);
    heap_free(third);
    heap_free(nullptr);
}

}  // namespace

namespace {

TEST(Heap, AProgramsBlocksGoBackWhenItEndsHoweverItEnds) {
    pc::test::Pc pc;
    void* outside = heap_alloc(8);
    const auto r = pc.run([] {
        // Still allocated when the restart leaves the body.
        heap_alloc(100);
        void* freed = heap_alloc(50);
        heap_free(freed);
        sys_reboot();
    });
    EXPECT_TRUE(r.rebooted);
    // Nothing of the program's is left to leak (the sanitizer build checks);
    // a block from outside any program stays usable.
    static_cast<char*>(outside)[7] = 'x';
    heap_free(outside);
}

}  // namespace
