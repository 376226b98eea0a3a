// The XMS driver: detection, free memory, blocks, locks and error codes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dos.h"
#include "platform/far.h"
#include "platform/host/testing/pc_harness.h"

namespace {

using namespace pc::test;

// Drives the XMS driver as a program would: find its entry through INT 2Fh, then make far calls
// with the function in AH and read the results from AX, BX and DX. AX is 1 when a block function
// succeeds and 0 when it fails, with the reason in BL. Block placement is checked through the
// addresses that lock returns, since a handle tells nothing about where its block lies.
constexpr uint8_t kQuery = 0x08, kAlloc = 0x09, kFree = 0x0A, kLock = 0x0C, kUnlock = 0x0D, kInfo = 0x0E;

Options with_ext(uint32_t kb) {
    Options o;
    o.ext_kb = kb;
    return o;
}

struct Xms {
    // Asked for when the object is made, so a Pc has to exist before an Xms.
    FarPtr entry = xms_entry_point();
    XmsRegs call(uint8_t fn, uint16_t dx = 0) { return xms_call(entry, fn, dx, 0); }
    uint8_t bl(const XmsRegs& r) { return static_cast<uint8_t>(r.bx & 0xFF); }
    uint16_t alloc(uint16_t kb) {
        const XmsRegs r = call(kAlloc, kb);
        EXPECT_EQ(r.ax, 1) << "alloc " << kb;
        return r.dx;
    }
    uint32_t lock(uint16_t handle) {
        const XmsRegs r = call(kLock, handle);
        EXPECT_EQ(r.ax, 1);
        // The address comes back in two halves: DX=0011h and BX=0C00h give 0x110C00.
        return (uint32_t{r.dx} << 16) | r.bx;
    }
};

TEST(XmsDetect, PresentOnlyWhenLoaded) {
    {
        // The inner block ends this machine before the one without a driver is built.
        Pc pc;
        EXPECT_NE(xms_detect(), 0);
        EXPECT_FALSE(far_is_null(xms_entry_point()));
    }
    Options o;
    o.xms = false;
    Pc pc(o);
    EXPECT_EQ(xms_detect(), 0);
    IntFrame regs{};
    regs.ax = 0x4300;
    int_call(0x2F, regs);
    // Without the driver's hook nothing sets AL, which went in as 0.
    EXPECT_NE(regs.al(), 0x80);
}

TEST(XmsQuery, FreeMemoryExcludesTheHma) {
    Pc pc;
    Xms xms;
    const XmsRegs r = xms.call(kQuery);
    EXPECT_EQ(r.ax, 15360 - 64);
    EXPECT_EQ(r.dx, 15360 - 64);
    EXPECT_EQ(xms.bl(r), 0);
}

TEST(XmsQuery, LargestBlockCanBe65535Kb) {
    // The driver keeps 64 KB for itself, which leaves 65535, the largest size a 16-bit register
    // can report.
    Pc pc(with_ext(65535 + 64));
    Xms xms;
    const XmsRegs r = xms.call(kQuery);
    EXPECT_EQ(r.ax, 65535);
    EXPECT_EQ(xms.bl(r), 0);
}

TEST(XmsQuery, NoFreeMemoryGivesA0) {
    Pc pc(with_ext(64));
    Xms xms;
    const XmsRegs r = xms.call(kQuery);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(xms.bl(r), 0xA0);
}

TEST(XmsBlocks, LockGivesOneKbAlignedAddressesAboveTheHma) {
    Pc pc;
    Xms xms;
    const uint16_t a = xms.alloc(3);
    const uint16_t b = xms.alloc(5);
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    const uint32_t at_a = xms.lock(a);
    const uint32_t at_b = xms.lock(b);
    // 1 MB is 0x100000 and the 64 KB HMA adds 0x10000; the first block starts right there and the
    // second 3 KB later.
    EXPECT_EQ(at_a, 0x110000u);
    EXPECT_EQ(at_b, 0x110000u + 3 * 1024);
    EXPECT_EQ(at_b % 1024, 0u);
    EXPECT_EQ(xms.call(kQuery).ax, 15360 - 64 - 8);
}

TEST(XmsBlocks, FreedGapsAreReusedFirstFit) {
    // The pool is 100 KB: blocks at 0-10, 10-30 and 30-60 leave a tail of 40. Freeing the middle
    // one makes 60 free in two pieces.
    Pc pc(with_ext(64 + 100));
    Xms xms;
    const uint16_t a = xms.alloc(10);
    const uint16_t b = xms.alloc(20);
    xms.alloc(30);
    EXPECT_EQ(xms.call(kFree, b).ax, 1);
    XmsRegs q = xms.call(kQuery);
    EXPECT_EQ(q.ax, 40);  // the tail beats the 20 KB gap
    EXPECT_EQ(q.dx, 60);
    const uint16_t c = xms.alloc(15);  // fits the gap
    EXPECT_EQ(xms.lock(c), 0x110000u + 10 * 1024);
    // 45 KB are free now, but as 5 and 40; a block needs one unbroken gap, so 41 fails.
    EXPECT_EQ(xms.call(kAlloc, 41).ax, 0);
    EXPECT_EQ(xms.bl(xms.call(kAlloc, 41)), 0xA0);
    (void)a;
}

TEST(XmsBlocks, ErrorCodes) {
    Pc pc;
    Xms xms;
    const uint16_t h = xms.alloc(1);
    struct Case {
        const char* name;
        uint8_t fn;
        uint16_t dx;
        uint8_t code;
    };
    // These run while h is still unlocked, or the first case would succeed. The calls all fail and
    // change nothing, so their order does not matter.
    const Case before_lock[] = {
        {"unlock of an unlocked block", kUnlock, h, 0xAA},  {"lock of no handle", kLock, 0, 0xA2},
        {"free of an unknown handle", kFree, 0x4000, 0xA2}, {"info of an unknown handle", kInfo, 0x77, 0xA2},
        {"function not implemented", 0x0F, h, 0x80},
    };
    for (const Case& c : before_lock) {
        const XmsRegs r = xms.call(c.fn, c.dx);
        EXPECT_EQ(r.ax, 0) << c.name;
        EXPECT_EQ(xms.bl(r), c.code) << c.name;
    }
    xms.lock(h);
    xms.lock(h);
    XmsRegs info = xms.call(kInfo, h);
    EXPECT_EQ(info.ax, 1);
    // BH holds the lock count and BL the number of free handles.
    EXPECT_EQ(info.bx >> 8, 2) << "lock count";
    EXPECT_EQ(info.dx, 1) << "size";
    EXPECT_EQ(xms.bl(xms.call(kFree, h)), 0xAB) << "a locked block is not freed";
    // Locks are counted: two locks need two unlocks before the free is accepted.
    EXPECT_EQ(xms.call(kUnlock, h).ax, 1);
    EXPECT_EQ(xms.call(kUnlock, h).ax, 1);
    EXPECT_EQ(xms.call(kFree, h).ax, 1);
    EXPECT_EQ(xms.bl(xms.call(kFree, h)), 0xA2) << "freed twice";
}

TEST(XmsBlocks, HandlesRunOut) {
    Pc pc;
    Xms xms;
    std::vector<uint16_t> handles;
    for (;;) {
        const XmsRegs r = xms.call(kAlloc, 1);
        if (r.ax != 1) {
            // Blocks of 1 KB use up the handles long before the 15296 KB pool, so the code is A1h
            // and not A0h.
            EXPECT_EQ(xms.bl(r), 0xA1);
            break;
        }
        handles.push_back(r.dx);
        // Keeps the loop from running on if allocation never fails.
        ASSERT_LT(handles.size(), 1000u);
    }
    EXPECT_GE(handles.size(), 32u);
    EXPECT_EQ(xms.call(kFree, handles.back()).ax, 1);
    EXPECT_EQ(xms.call(kAlloc, 1).ax, 1);
}

TEST(XmsBlocks, ALockedBlockIsMemoryTheBiosMoveReaches) {
    Pc pc;
    Xms xms;
    // The block starts at 0x110000, beyond the 0x10FFEF that a real-mode far pointer can reach, so
    // the data goes up and comes back by BIOS block moves.
    const uint32_t at = xms.lock(xms.alloc(4));
    uint8_t gdt[48] = {};
    const uint32_t from = 0x20000;
    for (int i = 0; i < 3; ++i) {
        gdt[18 + i] = static_cast<uint8_t>(from >> (8 * i));
        gdt[26 + i] = static_cast<uint8_t>(at >> (8 * i));
    }
    far_write(far_ptr(0x2000, 0), "XMSX", 4);
    EXPECT_EQ(bios_ext_move(gdt, 2), 0);
    for (int i = 0; i < 3; ++i) {
        gdt[18 + i] = static_cast<uint8_t>(at >> (8 * i));
        gdt[26 + i] = static_cast<uint8_t>(0x30000 >> (8 * i));
    }
    EXPECT_EQ(bios_ext_move(gdt, 2), 0);
    char back[4];
    far_read(back, far_ptr(0x3000, 0), 4);
    EXPECT_EQ(std::string(back, 4), "XMSX");
}

TEST(XmsCall, AnEntryWhereNoDriverLivesReportsNotImplemented) {
    Pc pc;
    // No handler lives at this address, so xms_call answers by itself, without dispatching.
    const XmsRegs r = xms_call(far_ptr(0x1234, 0x5678), kQuery, 0, 0);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bx & 0xFF, 0x80);
}

}  // namespace
