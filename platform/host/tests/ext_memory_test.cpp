// BIOS extended memory: INT 15h functions 87h and 88h.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"
#include "platform/far.h"
#include "platform/host/testing/pc_harness.h"

namespace {

using namespace pc::test;

struct MoveTable {
    uint8_t bytes[48] = {};
    MoveTable(uint32_t from, uint32_t to) {
        bytes[16] = bytes[17] = bytes[24] = bytes[25] = 0xFF;
        bytes[21] = bytes[29] = 0x93;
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
    EXPECT_EQ(move(0x20000, 0x301400, 512), 0);
    EXPECT_EQ(move(0x301400, 0x40010, 512), 0);
    std::string back(1024, '\0');
    far_read(back.data(), far_ptr(0x4000, 0x10), 1024);
    EXPECT_EQ(back, text);
}

TEST(ExtMemoryMove, MovesOnlyWholeWordsAndReachesVideoMemory) {
    Pc pc(without_xms(1024));
    far_write(far_ptr(0x2000, 0), "abc", 3);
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
    const FailingMove cases[] = {
        {"source past the end", 0x1FFFFE, 0x20000, 2},
        {"destination past the end", 0x20000, 0x1FFFFF, 1},
        {"above 8000h words", 0x20000, 0x100000, 0x8001},
    };
    poke8(0x2000, 0, 0x11);
    for (const FailingMove& c : cases) {
        EXPECT_EQ(move(c.from, c.to, c.words), 0x02) << c.name;
    }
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
    regs.flags = INT_FLAG_CARRY;
    int_call(0x15, regs);
    EXPECT_EQ(regs.flags & INT_FLAG_CARRY, 0);
}

}  // namespace
