// Free-space figures: exact small amounts, saturation of large ones.
#include "platform/host/dos/dos_free_space.h"
#include "platform/host/dos/tests/dos_fixture.h"

namespace pc::dos_test {
namespace {

// The free KB a caller computes from the figures: avail x bytes x sectors / 1024.
uint64_t free_kb(const DiskFree& df) { return static_cast<uint64_t>(df.df_avail) * df.df_bsec * df.df_sclus / 1024; }

// What the capacity query makes of it: 0xFFFE from 65535 KB up.
uint16_t query_result(const DiskFree& df) {
    const uint32_t kb = static_cast<uint32_t>(df.df_avail) * df.df_bsec * df.df_sclus / 1024;
    return kb >= 65535 ? 0xFFFE : static_cast<uint16_t>(kb);
}

TEST(DosFreeSpace, FiguresForAmounts) {
    constexpr uint64_t KB = 1024, MB = 1024 * KB, GB = 1024 * MB, kSaturated = ~uint64_t{0};
    struct Case {
        uint64_t free_bytes;
        uint64_t exact_kb;  // kSaturated: the counts are at their cap
        uint16_t query;
    };
    const Case cases[] = {
        {0, 0, 0},
        {6655 * KB, 6655, 6655},
        {6656 * KB, 6656, 6656},
        {6656 * KB + 1000, 6656, 6656},
        {65534 * KB, 65534, 65534},
        {65535 * KB, 65535, 0xFFFE},
        {65536 * KB, 65536, 0xFFFE},
        {100 * MB, 100 * 1024, 0xFFFE},
        {2 * GB - 32 * KB, 2 * 1024 * 1024 - 32, 0xFFFE},
        {2 * GB, kSaturated, 0xFFFE},
        {1024 * GB, kSaturated, 0xFFFE},
    };
    for (const Case& row : cases) {
        const DiskFree df = dos::free_space_figures(row.free_bytes, 4096 * GB);
        EXPECT_EQ(df.df_bsec, 512);
        EXPECT_LE(df.df_avail, df.df_total);
        EXPECT_EQ(query_result(df), row.query) << row.free_bytes;
        // The product of the figures fits in 31 bits: no caller's arithmetic wraps.
        EXPECT_LT(static_cast<uint64_t>(df.df_avail) * df.df_bsec * df.df_sclus, uint64_t{1} << 31);
        if (row.exact_kb != kSaturated) {
            EXPECT_EQ(free_kb(df), row.exact_kb) << row.free_bytes;
        } else {
            EXPECT_EQ(df.df_avail, 0xFFFF) << row.free_bytes;
            EXPECT_EQ(free_kb(df), 65535u * 32u) << row.free_bytes;
        }
    }
    // A small disk: the total is the disk's size in clusters.
    const DiskFree small = dos::free_space_figures(1000 * KB, 1440 * KB);
    EXPECT_EQ(small.df_avail, 1000);
    EXPECT_EQ(small.df_total, 1440);
}

class DosDriveFree : public DosFixture {};

TEST_F(DosDriveFree, DrivesReportTheirFreeSpace) {
    DiskFree df{};
    dos_->set_free_kb('C', 6655);
    dos_getdfree(3, &df);  // C:
    EXPECT_EQ(free_kb(df), 6655u);
    dos_getdfree(0, &df);  // the current drive, C:
    EXPECT_EQ(free_kb(df), 6655u);
    dos_->set_free_kb('C', 6656);
    dos_getdfree(0, &df);
    EXPECT_EQ(free_kb(df), 6656u);
    dos_->set_free_kb('C', 0xFFFFFFFFu);  // 4 TB: saturates
    dos_getdfree(3, &df);
    EXPECT_EQ(df.df_avail, 0xFFFF);
    EXPECT_EQ(query_result(df), 0xFFFE);

    // Without an override the host's free space counts.
    dos_->set_free_kb('C', std::nullopt);
    dos_getdfree(3, &df);
    EXPECT_NE(df.df_sclus, 0xFFFF);
    EXPECT_GT(df.df_total, 0);

    // Unmapped drives.
    dos_getdfree(4, &df);  // D:
    EXPECT_EQ(df.df_sclus, 0xFFFF);
    dos_getdfree(27, &df);
    EXPECT_EQ(df.df_sclus, 0xFFFF);

    Dos none;
    none.getdfree(0, &df);
    EXPECT_EQ(df.df_sclus, 0xFFFF);
}

}  // namespace
}  // namespace pc::dos_test
