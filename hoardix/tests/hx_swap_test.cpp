// The swap-file backend on drive C: naming, growth, transfers at KB
// offsets, and the cleanup after every failed open.
#include "hoardix/hx_swap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hoardix/hx_query.h"
#include "hoardix/hx_store.h"
#include "hx_program.h"
#include "store_kinds.h"
#include "platform/dos.h"

namespace {

using hx_test::DRIVE_C;
using hx_test::FarBuffer;
using hx_test::hx_hook_calls;
using pc::test::IoOp;
using pc::test::Pc;

// Exercises the swap file both through its own functions and through the store on top of it,
// looking at the real file from outside while the program runs. Direct calls report failure with
// -1 alone, while the same failure seen through the store also runs the error hook, so the hook
// counts tell which layer was used. Faults are set on a chosen disk operation and cleared again
// before the recovery is checked. A failed open must leave no handle and no file, so that the next
// one succeeds.
constexpr int16_t DRIVE_C_NUMBER = 2;

// Gives the full path for looking at the file from outside. The store's own name for it has a
// drive but no directory, so the two agree only while C:\GAMES is current.
std::string swap_file(char digit) { return std::string("C:\\GAMES\\DISKMEM") + digit + ".SWP"; }

// The tests work in C:\GAMES, the current directory of drive C:.
void enter_games_directory() {
    // These are DOS calls, so this has to run inside the program, and once per machine: making the
    // directory a second time would fail the assertion.
    ASSERT_EQ(dos_mkdir("C:\\GAMES"), 0);
    ASSERT_EQ(dos_chdir("C:\\GAMES"), 0);
}

TEST(HxSwap, FileGoesIntoTheCurrentDirectoryUnderTheFirstFreeDigit) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [&pc] {
        enter_games_directory();
        ASSERT_EQ(hx_swap_open(DRIVE_C_NUMBER, 4), 0);
        // No backslash follows the colon, which in DOS means the drive's current directory and not
        // its root.
        EXPECT_STREQ(hx_swap_name, "C:DISKMEM0.SWP");
        EXPECT_TRUE(pc.exists(swap_file('0')));
        EXPECT_FALSE(pc.exists("C:\\DISKMEM0.SWP"));
        EXPECT_EQ(hx_swap_open(DRIVE_C_NUMBER, 4), -1);  // one at a time
        EXPECT_EQ(hx_swap_close(), 0);
        EXPECT_FALSE(pc.exists(swap_file('0')));
        EXPECT_EQ(hx_swap_close(), -1);
        EXPECT_EQ(hx_swap_handle, -1);

        // The older files are skipped and left alone; after close '0' is free again.
        pc.write_file(swap_file('0'), "zero");
        pc.write_file(swap_file('1'), "one");
        ASSERT_EQ(hx_swap_open(DRIVE_C_NUMBER, 1), 0);
        EXPECT_STREQ(hx_swap_name, "C:DISKMEM2.SWP");
        EXPECT_EQ(pc.read_file(swap_file('0')), "zero");
        EXPECT_EQ(pc.read_file(swap_file('1')), "one");
        EXPECT_EQ(hx_swap_close(), 0);
        EXPECT_FALSE(pc.exists(swap_file('2')));
        // A file named with '0' stays in C:\GAMES while the current directory moves to the root.
        // The name is free there, so the digit starts from 0 again.
        pc.write_file(swap_file('0'), "");
        EXPECT_EQ(dos_chdir("C:\\"), 0);
        ASSERT_EQ(hx_swap_open(DRIVE_C_NUMBER, 1), 0);
        EXPECT_STREQ(hx_swap_name, "C:DISKMEM0.SWP");
        EXPECT_TRUE(pc.exists("C:\\DISKMEM0.SWP"));
        EXPECT_EQ(hx_swap_close(), 0);
    });
}

TEST(HxSwap, AllTenNamesInUseCreatesNothing) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [&pc] {
        enter_games_directory();
        // Each file holds its own digit, so one that was overwritten, emptied or deleted shows up
        // in the comparison below.
        for (char d = '0'; d <= '9'; ++d) pc.write_file(swap_file(d), std::string(1, d));
        EXPECT_EQ(hx_swap_open(DRIVE_C_NUMBER, 1), -1);
        EXPECT_EQ(hx_swap_handle, -1);
        for (char d = '0'; d <= '9'; ++d) EXPECT_EQ(pc.read_file(swap_file(d)), std::string(1, d));
        EXPECT_EQ(hx_open(HX_SWAP, DRIVE_C, 1), -1);
        // The direct open above added nothing to the count; this one call comes from the store's
        // open.
        EXPECT_EQ(hx_hook_calls, 1);
        EXPECT_EQ(hx_kind, 0);
    });
}

TEST(HxSwap, FileIsGrownToItsFullSizeAtOpen) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [&pc] {
        enter_games_directory();
        ASSERT_EQ(hx_swap_open(DRIVE_C_NUMBER, 100), 0);
        // The size is taken while the file is still open: 100 KB are 102400 bytes, there before
        // any block is written.
        EXPECT_EQ(std::filesystem::file_size(pc.host_path(swap_file('0'))), 102400u);
        EXPECT_EQ(hx_swap_close(), 0);

        // A size of 0 is allowed and still makes a file, which holds the name until the close.
        ASSERT_EQ(hx_swap_open(DRIVE_C_NUMBER, 0), 0);
        EXPECT_TRUE(pc.exists(swap_file('0')));
        EXPECT_EQ(std::filesystem::file_size(pc.host_path(swap_file('0'))), 0u);
        EXPECT_EQ(hx_swap_close(), 0);
    });
}

// 102400 bytes go out as one write of 64512 and one of 37888.
TEST(HxSwap, FillWritesChunksOfFC00hFromOneSource) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [&pc] {
        // The source is just one chunk long. Every write must start at its first byte, as going on
        // from the end of the previous chunk would read past the buffer.
        FarBuffer source(HX_SWAP_FILL_CHUNK);
        source.fill(hx_test::pattern(HX_SWAP_FILL_CHUNK, 9));
        int16_t handle = file_creat("C:\\FILL.BIN", FILE_ATTR_ARCHIVE);
        ASSERT_NE(handle, -1);
        uint64_t before = pc.io_count();
        ASSERT_EQ(hx_swap_fill(handle, source.ptr(), 102400), 0);
        // Counts the disk operations of the fill alone, since the file was created before the
        // first reading of the counter.
        EXPECT_EQ(pc.io_count() - before, 2u);
        file_close(handle);
        const std::string bytes = pc.read_file("C:\\FILL.BIN");
        ASSERT_EQ(bytes.size(), 102400u);
        // The second chunk starts again at the source's first byte.
        EXPECT_EQ(bytes.substr(64512, 37888), bytes.substr(0, 37888));

        // With the second write failing, only the first chunk is there.
        handle = file_creat("C:\\FILL.BIN", FILE_ATTR_ARCHIVE);
        pc.fail_io(IoOp::write, 2);
        EXPECT_EQ(hx_swap_fill(handle, source.ptr(), 102400), -1);
        pc.clear_faults();
        file_close(handle);
        // Creating the file again emptied it, so these 64512 bytes come from the second fill and
        // are not left from the first.
        EXPECT_EQ(pc.read_file("C:\\FILL.BIN").size(), 64512u);
    });
}

TEST(HxSwap, FillThatMakesNoProgressFails) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [&pc] {
        enter_games_directory();
        // The disk takes 70000 of the 102400 bytes: the first chunk of 64512 fits, and 5488 are
        // left for the remaining 37888. DOS reports a full disk as a short count and not as an
        // error, so the fill has to compare counts.
        pc.fill_disk_after('C', 70000);
        EXPECT_EQ(hx_swap_open(DRIVE_C_NUMBER, 100), -1);
        EXPECT_EQ(hx_swap_handle, -1);
        EXPECT_FALSE(pc.exists(swap_file('0')));
    });
}

// Each step of the open that can fail leaves neither a handle nor a file.
TEST(HxSwap, FailedOpensCleanUp) {
    struct Case {
        const char* situation;
        IoOp op;
        int nth;
    };
    // The cases follow the order of the open: create, open, grow, open again. The last one uses
    // the second open, which lets the first one pass.
    const Case cases[] = {
        {"the file cannot be made", IoOp::creat, 1},
        {"the first reopen fails", IoOp::open, 1},
        {"the growth fails", IoOp::write, 1},
        {"the reopen after the growth fails", IoOp::open, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        Pc pc;
        hx_test::fresh_program();
        hx_test::run_ok(pc, [&] {
            enter_games_directory();
            pc.fail_io(c.op, c.nth);
            EXPECT_EQ(hx_open(HX_SWAP, DRIVE_C, 8), -1);
            pc.clear_faults();
            // Whichever step fails, the store reports it once.
            EXPECT_EQ(hx_hook_calls, 1);
            EXPECT_EQ(hx_kind, 0);
            EXPECT_EQ(hx_swap_handle, -1);
            EXPECT_FALSE(pc.exists(swap_file('0')));
            // Nothing is held: the next open works and takes '0'.
            ASSERT_EQ(hx_open(HX_SWAP, DRIVE_C, 8), 0);
            EXPECT_STREQ(hx_swap_name, "C:DISKMEM0.SWP");
            EXPECT_EQ(hx_close(), 0);
        });
    }
}

TEST(HxSwap, DriveNumbersThatAreNoDriveLetterAreRefused) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [&pc] {
        // Drive numbers count from A as 0, so 0 to 25 are letters. Added to 'A', -1 gives '@', -19
        // gives '.' and 26 gives '[', while 200 no longer fits in a byte.
        for (int16_t drive : {int16_t(-1), int16_t(-19), int16_t(26), int16_t(200)}) {
            EXPECT_EQ(hx_swap_open(drive, 1), -1) << drive;
            EXPECT_EQ(hx_swap_handle, -1);
        }
        // An unmapped drive: the query fails (hook) and so does the file.
        EXPECT_EQ(hx_open(HX_SWAP, 7, 1), -1);
        // One refused store open counts twice here, once for the query and once for the open. In
        // the cleanup cases the query succeeds and the count is one.
        EXPECT_EQ(hx_hook_calls, 2);
        EXPECT_FALSE(pc.exists("C:\\DISKMEM0.SWP"));
    });
}

TEST(HxSwap, BlockOccupiesItsKbOffsetsInTheFile) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [&pc] {
        enter_games_directory();
        ASSERT_EQ(hx_open(HX_SWAP, DRIVE_C, 8), 0);
        // This block only fills KB 0 to 2, so that the next one starts away from the beginning of
        // the file.
        hx_alloc(3 * 1024);
        int16_t block = hx_alloc(2000);
        ASSERT_EQ(hx_blocks[block].start_kb, 3);
        FarBuffer buffer(2000);
        const std::vector<uint8_t> data = hx_test::pattern(2000, 4);
        buffer.fill(data);
        ASSERT_EQ(hx_write(block, buffer.ptr()), 0);
        const std::string file = pc.read_file(swap_file('0'));
        ASSERT_EQ(file.size(), 8192u);
        // KB 3 is byte 3072. The file keeps its 8192 bytes, as the write lands inside the space
        // made at open.
        EXPECT_EQ(file.substr(3072, 2000), std::string(data.begin(), data.end()));
        EXPECT_EQ(hx_close(), 0);
        EXPECT_FALSE(pc.exists(swap_file('0')));
    });
}

TEST(HxSwap, FailedTransfersAreStoreFailures) {
    struct Case {
        const char* situation;
        IoOp op;
        bool write;
    };
    const Case cases[] = {
        {"the seek fails before a read", IoOp::seek, false},
        {"the read fails", IoOp::read, false},
        {"the seek fails before a write", IoOp::seek, true},
        {"the write fails", IoOp::write, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        Pc pc;
        hx_test::fresh_program();
        hx_test::run_ok(pc, [&] {
            ASSERT_EQ(hx_open(HX_SWAP, DRIVE_C, 8), 0);
            int16_t block = hx_alloc(512);
            FarBuffer buffer(512);
            // Set after the open and the allocation, so the first matching operation is the one
            // made by the transfer.
            pc.fail_io(c.op, 1);
            EXPECT_EQ(c.write ? hx_write(block, buffer.ptr()) : hx_read(buffer.ptr(), block), -1);
            pc.clear_faults();
            EXPECT_EQ(hx_hook_calls, 1);
            // A failed transfer does not close the store: the kind stays set, and the same block
            // can be written once the fault is gone.
            EXPECT_EQ(hx_kind, HX_SWAP);
            EXPECT_EQ(hx_write(block, buffer.ptr()), 0);
            EXPECT_EQ(hx_close(), 0);
        });
    }
}

// A short read (the file cut below the block's end) is a failure too.
TEST(HxSwap, ShortReadIsAFailure) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [&pc] {
        ASSERT_EQ(hx_swap_open(DRIVE_C_NUMBER, 4), 0);
        // Of the 4096 bytes 3000 stay. A read of 2048 at KB 2 finds just 952 and must fail, though
        // DOS itself reports no error for a short read. The same length at KB 0 lies wholly inside
        // the file and succeeds.
        std::filesystem::resize_file(pc.host_path("C:\\DISKMEM0.SWP"), 3000);
        FarBuffer buffer(2048);
        EXPECT_EQ(hx_swap_read(buffer.ptr(), 2, 2048), -1);
        EXPECT_EQ(hx_swap_read(buffer.ptr(), 0, 2048), 0);
        EXPECT_EQ(hx_swap_close(), 0);
    });
}

// The default hook ends the program without closing the store: the file
// stays, and the next program's open takes the next digit.
TEST(HxSwap, FileOutlivesAProgramEndedByTheDefaultHook) {
    Pc pc;
    hx_test::fresh_program_default_hooks();
    pc::test::RunResult result = pc.run([] {
        ASSERT_EQ(hx_open(HX_SWAP, DRIVE_C, 2), 0);
        // The tail is no block, so freeing it is refused and the default hook ends the program
        // with the store still open.
        hx_free(HX_TAIL);
    });
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_TRUE(pc.exists("C:\\DISKMEM0.SWP"));
    // Resets the store's state in memory but not the disk of the same machine, so the second
    // program finds the first one's file and takes digit 1.
    hx_test::fresh_program();
    hx_test::run_ok(pc, [&pc] {
        ASSERT_EQ(hx_open(HX_SWAP, DRIVE_C, 2), 0);
        EXPECT_STREQ(hx_swap_name, "C:DISKMEM1.SWP");
        EXPECT_EQ(hx_close(), 0);
        // The close deletes the file of its own store and leaves the older one in place.
        EXPECT_TRUE(pc.exists("C:\\DISKMEM0.SWP"));
    });
}

}  // namespace
