// The BIOS block move: physical addresses, the descriptor table, the range
// test and the BIOS status.
#include "hoardix/hx_move.h"

#include <gtest/gtest.h>

#include <vector>

#include "hoardix/hx_ext.h"
#include "hoardix/hx_xms.h"
#include "hx_program.h"

namespace {

using hx_test::FarBuffer;
using hx_test::Int15Spy;
using pc::test::Options;
using pc::test::Pc;

// The address is segment * 16 + offset with no wrap at 1 MB: FFFFh:FFFFh gives FFFF0h + FFFFh =
// 10FFEFh.
TEST(HxMove, LinearAddressOfFarPointers) {
    struct Case {
        FarPtr p;
        uint32_t linear;
    };
    const Case cases[] = {
        {far_ptr(0xB800, 0x0010), 0xB8010}, {far_ptr(0xFFFF, 0xFFFF), 0x10FFEF}, {far_ptr(0x0000, 0x0000), 0},
        {far_ptr(0x1234, 0x5678), 0x179B8}, {far_ptr(0xFFFF, 0x0010), 0x100000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hx_linear(c.p), c.linear) << std::hex << c.p.seg << ":" << c.p.off;
    }
}

// In the last case 65534 + 1023 = 66557 no longer fits 16 bits; a sum cut to 16 bits would be 1021
// and give 0 KB instead of 64.
TEST(HxMove, KbSpanRoundsUp) {
    EXPECT_EQ(hx_kb_span(0), 0);
    EXPECT_EQ(hx_kb_span(2), 1);
    EXPECT_EQ(hx_kb_span(1024), 1);
    EXPECT_EQ(hx_kb_span(1026), 2);
    EXPECT_EQ(hx_kb_span(65534), 64);
}

Options no_xms(uint32_t ext_kb) {
    Options options;
    options.xms = false;
    options.ext_kb = ext_kb;
    return options;
}

// A write at KB 5 of a region at KB 2048: 100000h + 2053 * 1024 = 301400h.
TEST(HxMove, TableHoldsBothBasesAndTheFixedFieldsByteForByte) {
    // The region at KB 2048 with 1024 KB ends exactly at the 3072 KB this machine has.
    Pc pc(no_xms(3072));
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        FarBuffer buffer(1024);
        // DOS picks the buffer's segment at run time, so the expected table takes its three base
        // bytes from here.
        const uint32_t far_side = hx_linear(buffer.ptr());
        const std::vector<uint8_t> data = hx_test::pattern(1024, 7);
        buffer.fill(data);
        Int15Spy spy;
        spy.install();
        ASSERT_EQ(hx_move_to_region(5, buffer.ptr(), 1024, 2048, 1024), 0);
        spy.remove();

        // Six entries of 8 bytes, of which the third (offset 16) is the source and the fourth
        // (offset 24) the destination; the others stay zero. Both hold the limit FFFFh, a 24-bit
        // base with the low byte first, and 93h. The destination base 00 14 30 is 301400h.
        std::vector<uint8_t> expected = {
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0xFF,
            0xFF,
            uint8_t(far_side),
            uint8_t(far_side >> 8),
            uint8_t(far_side >> 16),
            0x93,
            0,
            0,
            0xFF,
            0xFF,
            0x00,
            0x14,
            0x30,
            0x93,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
        };
        EXPECT_EQ(std::vector<uint8_t>(hx_move_gdt, hx_move_gdt + HX_GDT_BYTES), expected);
        ASSERT_EQ(spy.calls.size(), 1u);
        EXPECT_EQ(spy.calls[0].ax >> 8, 0x87);
        EXPECT_EQ(spy.calls[0].cx, 512);  // 1024 bytes move as 512 words
        EXPECT_EQ(hx_test::read_physical(0x301400, 1024), data);

        // A read puts the region in the source and the far side in the destination.
        ASSERT_EQ(hx_move_from_region(buffer.ptr(), 0, 2, 2048, 1024), 0);
        // Offsets 18 and 26 are the base fields of source and destination. The region's KB 0 is
        // 100000h + 2048 * 1024 = 300000h, stored as 00 00 30.
        EXPECT_EQ(std::vector<uint8_t>(hx_move_gdt + 18, hx_move_gdt + 21), (std::vector<uint8_t>{0x00, 0x00, 0x30}));
        EXPECT_EQ(std::vector<uint8_t>(hx_move_gdt + 26, hx_move_gdt + 29),
                  (std::vector<uint8_t>{uint8_t(far_side), uint8_t(far_side >> 8), uint8_t(far_side >> 16)}));
    });
}

TEST(HxMove, BlocksOutsideTheRegionAreRefusedWithoutABiosCall) {
    Pc pc(no_xms(3072));
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        FarBuffer buffer(4096);
        const std::vector<uint8_t> marker = hx_test::pattern(2048, 3);
        // The 2048 marker bytes cover the region's last KB and the KB just past its end, so a
        // refused write that went through at either place would show in the final comparison.
        hx_test::write_physical(0x100000 + 2048u * 1024 + 3u * 1024, marker);
        Int15Spy spy;
        spy.install();
        struct Case {
            uint16_t start_kb, bytes;
        };
        // Region of 4 KB: the block must end by KB 4.
        for (Case c : {Case{3, 1026}, Case{4, 2}, Case{0, 6000}, Case{0xFFFF, 2}, Case{0xFFC0, 65534}}) {
            // 1026 bytes at KB 3 take 2 KB and end at 5; 6000 bytes take 6 KB. The last two cases
            // guard against 16-bit wrap: FFFFh + 1 and FFC0h + 64 both come to 10000h, which cut
            // to 16 bits is 0 and would seem to lie inside.
            SCOPED_TRACE(testing::Message() << c.start_kb << " " << c.bytes);
            EXPECT_EQ(hx_move_to_region(c.start_kb, buffer.ptr(), c.bytes, 2048, 4), HX_MOVE_OUTSIDE);
            EXPECT_EQ(hx_move_from_region(buffer.ptr(), c.start_kb, c.bytes, 2048, 4), HX_MOVE_OUTSIDE);
        }
        // Counted before the moves that fit, since a 1024-byte read does reach the BIOS.
        EXPECT_EQ(spy.count_of(0x87), 0);
        // The last KB and an empty block at the region's end do fit.
        EXPECT_EQ(hx_move_from_region(buffer.ptr(), 3, 1024, 2048, 4), 0);
        EXPECT_EQ(hx_move_from_region(buffer.ptr(), 4, 0, 2048, 4), 0);
        spy.remove();
        EXPECT_EQ(hx_test::read_physical(0x100000 + 2048u * 1024 + 3u * 1024, 2048), marker);
    });
}

TEST(HxMove, RegionsReachingThe16MbLineAreNeverAddressed) {
    // 15360 KB above 1 MB end exactly at the 16 MB line.
    Pc pc(no_xms(15360));
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        FarBuffer buffer(1024);
        Int15Spy spy;
        spy.install();
        // The last KB below 16 MB can be moved; a region past the line cannot.
        EXPECT_EQ(hx_move_to_region(0, buffer.ptr(), 1024, 15359, 1), 0);
        // 100000h + 15359 * 1024 = FFFC00h, the highest KB a 24-bit base can reach.
        EXPECT_EQ(std::vector<uint8_t>(hx_move_gdt + 26, hx_move_gdt + 29), (std::vector<uint8_t>{0x00, 0xFC, 0xFF}));
        EXPECT_EQ(hx_move_to_region(0, buffer.ptr(), 1024, 15360, 1), HX_MOVE_OUTSIDE);
        // The two bytes themselves lie below the line, but the region ends at 15000 + 1000 = 16000
        // KB. The whole region is judged, not just the block.
        EXPECT_EQ(hx_move_to_region(0, buffer.ptr(), 2, 15000, 1000), HX_MOVE_OUTSIDE);
        EXPECT_EQ(spy.count_of(0x87), 1);
        spy.remove();
        // 14336 + 1024 = 15360 just touches the line, and one KB more crosses it. A region of size
        // 0 has nothing to address and passes at any of these positions, even at 65535.
        EXPECT_TRUE(hx_region_addressable(14336, 1024));
        EXPECT_FALSE(hx_region_addressable(14337, 1024));
        EXPECT_TRUE(hx_region_addressable(65535, 0));
    });
}

TEST(HxMove, BiosStatusIsPassedBack) {
    Pc pc(no_xms(3072));
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        FarBuffer buffer(64);
        Int15Spy spy;
        // Returning true ends the interrupt here, so nothing is moved; other functions go on to
        // the previous handler.
        spy.answer = [](IntFrame& r) {
            if (r.ah() != 0x87) return false;
            r.set_ah(0x02);
            r.flags |= INT_FLAG_CARRY;
            return true;
        };
        spy.install();
        // Both blocks lie inside the 4 KB region and pass the range test, so the 02h can only be
        // the status set in AH above.
        EXPECT_EQ(hx_move_to_region(0, buffer.ptr(), 64, 0, 4), 0x02);
        EXPECT_EQ(hx_move_from_region(buffer.ptr(), 0, 64, 0, 4), 0x02);
        spy.remove();
    });
}

}  // namespace
