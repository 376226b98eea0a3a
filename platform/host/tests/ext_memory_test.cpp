// BIOS extended memory: INT 15h functions 87h and 88h.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/far.h"
#include "platform/host/testing/pc_harness.h"

namespace {

using namespace pc::test;

// Checks the BIOS block move and memory size calls on a simulated PC whose extended memory size
// and XMS setting come from its Options. A move goes through a 48-byte descriptor table holding
// the two linear addresses, and bios_ext_move takes that table with a count in words, not bytes.
// Tests then judge the returned status, or read the destination back through far pointers or from
// the screen. The move tests turn XMS off, since the size call reports 0 while the driver is
// loaded.
struct MoveTable {
    uint8_t bytes[48] = {};
    MoveTable(uint32_t from, uint32_t to) {
        bytes[16] = bytes[17] = bytes[24] = bytes[25] = 0xFF;
        bytes[21] = bytes[29] = 0x93;
        // Each base address is 24 bits, low byte first: source 301400h becomes 00 14 30 in bytes
        // 18 to 20.
        for (int i = 0; i < 3; ++i) {
            bytes[18 + i] = static_cast<uint8_t>(from >> (8 * i));
            bytes[26 + i] = static_cast<uint8_t>(to >> (8 * i));
        }
    }
};

uint8_t move(uint32_t from, uint32_t to, uint16_t words) {
    MoveTable t(from, to);
    return bios_ext_move(t.bytes, words);
}

Options without_xms(uint32_t kb) {
    Options o;
    o.xms = false;
    o.ext_kb = kb;
    return o;
}

TEST(ExtMemorySize, ReportsExtendedMemoryOrZeroWhileXmsOwnsIt) {
    {
        Pc pc(without_xms(15360));
        EXPECT_EQ(bios_ext_size(), 15360);
    }
    {
        // 70000 does not fit in 16 bits; the size must stop at FFFFh and not wrap to 4464.
        Pc pc(without_xms(70000));
        EXPECT_EQ(bios_ext_size(), 0xFFFF);
    }
    {
        Pc pc;  // XMS driver loaded
        EXPECT_EQ(bios_ext_size(), 0);
    }
}

TEST(ExtMemoryMove, CopiesBetweenConventionalAndExtendedMemory) {
    Pc pc(without_xms(4096));
    std::string text(1024, '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
    far_write(far_ptr(0x2000, 0), text.data(), 1024);
    // 512 words are the whole 1024 bytes. Linear 20000h is 2000:0000, and 301400h lies above 1 MB,
    // where only the second move can fetch it back.
    EXPECT_EQ(move(0x20000, 0x301400, 512), 0);
    EXPECT_EQ(move(0x301400, 0x40010, 512), 0);
    std::string back(1024, '\0');
    far_read(back.data(), far_ptr(0x4000, 0x10), 1024);
    EXPECT_EQ(back, text);
}

TEST(ExtMemoryMove, MovesOnlyWholeWordsAndReachesVideoMemory) {
    Pc pc(without_xms(1024));
    far_write(far_ptr(0x2000, 0), "abc", 3);
    // A text cell is a character byte followed by its attribute byte, so one word fills cell (1,1)
    // and 'c' must not reach (2,1).
    EXPECT_EQ(move(0x20000, 0xB8000, 1), 0);
    EXPECT_EQ(pc.ch(1, 1), 'a');
    EXPECT_EQ(pc.attr(1, 1), 'b');
    EXPECT_EQ(pc.ch(2, 1), ' ') << "one word only";
}

struct FailingMove {
    const char* name;
    uint32_t from, to;
    uint16_t words;
};

TEST(ExtMemoryMove, RefusesMovesOutsideInstalledMemoryOrTooLarge) {
    Pc pc(without_xms(1024));  // memory ends at 200000h
    // The end of a range counts: 1FFFFEh plus 4 bytes is 200002h, past the end. The 8001h-word
    // move fits in memory on both sides and fails for its length alone.
    const FailingMove cases[] = {
        {"source past the end", 0x1FFFFE, 0x20000, 2},
        {"destination past the end", 0x20000, 0x1FFFFF, 1},
        {"above 8000h words", 0x20000, 0x100000, 0x8001},
    };
    poke8(0x2000, 0, 0x11);
    for (const FailingMove& c : cases) {
        EXPECT_EQ(move(c.from, c.to, c.words), 0x02) << c.name;
    }
    // 1FFFFEh plus 2 bytes ends exactly at 200000h, which is still allowed.
    EXPECT_EQ(move(0x20000, 0x1FFFFE, 1), 0) << "the last word of memory";
    EXPECT_EQ(move(0x20000, 0x100000, 0x8000), 0) << "a full 64 KB";
}

TEST(ExtMemoryBios, OtherFunctionsAreUnsupportedWithCarry) {
    Pc pc;
    IntFrame regs{};
    regs.ax = 0xC000;
    int_call(0x15, regs);
    EXPECT_EQ(regs.ah(), 0x86);
    EXPECT_NE(regs.flags & INT_FLAG_CARRY, 0);
    regs = IntFrame{};
    regs.ax = 0x8800;
    // Carry is set beforehand, so finding it clear proves that the call cleared it.
    regs.flags = INT_FLAG_CARRY;
    int_call(0x15, regs);
    EXPECT_EQ(regs.flags & INT_FLAG_CARRY, 0);
}

}  // namespace

namespace {

// The 48-byte descriptor table of a move from source to destination.
std::vector<uint8_t> move_table(uint32_t source, uint32_t destination) {
    std::vector<uint8_t> gdt(48, 0);
    auto put = [&](size_t at, uint32_t base) {
        gdt[at] = 0xFF;
        gdt[at + 1] = 0xFF;
        gdt[at + 2] = static_cast<uint8_t>(base);
        gdt[at + 3] = static_cast<uint8_t>(base >> 8);
        gdt[at + 4] = static_cast<uint8_t>(base >> 16);
        gdt[at + 5] = 0x93;
    };
    put(16, source);
    put(24, destination);
    return gdt;
}

}  // namespace

TEST(ExtMemoryMove, CopiesAcrossPageEdgesAndOverlapsLikeAForwardMoveOfAStagedCopy) {
    pc::test::Options o;
    o.xms = false;
    pc::test::Pc pc(o);
    // A pattern in conventional memory, moved to straddle a 64 KB edge of
    // extended memory, then back to another place.
    std::vector<uint8_t> pattern(6000);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 31 + 7);
    const uint16_t seg = 0x3000;
    far_write(far_ptr(seg, 0), pattern.data(), static_cast<uint16_t>(pattern.size()));
    // The edge is at 120000h: 1000 of the 6000 bytes land below it and 5000 above.
    const uint32_t edge = 0x100000 + 0x20000 - 1000;
    EXPECT_EQ(bios_ext_move(move_table(0x30000, edge).data(), 3000), 0);
    EXPECT_EQ(bios_ext_move(move_table(edge, 0x50000).data(), 3000), 0);
    std::vector<uint8_t> back(pattern.size());
    far_read(back.data(), far_ptr(0x5000, 0), static_cast<uint16_t>(back.size()));
    EXPECT_EQ(back, pattern);
    // Overlapping ranges: the destination gets the source's bytes as they
    // were before the move.
    EXPECT_EQ(bios_ext_move(move_table(0x30000, 0x30010).data(), 1000), 0);
    // A plain forward copy over a 16-byte gap would repeat the first 16 bytes through all 2000,
    // which the comparison would catch.
    far_read(back.data(), far_ptr(seg, 0x10), 2000);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 2000, pattern.begin()));
}
