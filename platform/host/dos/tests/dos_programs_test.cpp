// The DOS inside a whole machine: files of a program that ends, files of a
// child, far-memory transfers.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/far.h"
#include "platform/host/dos/dos_machine.h"
#include "platform/host/testing/pc_harness.h"

namespace pc::dos_test {
namespace {

int16_t g_child_handle = -1;

int16_t child_leaves_a_file_open() {
    g_child_handle = file_creat("C:\\CHILD.DAT", FILE_ATTR_ARCHIVE);
    file_write(g_child_handle, "child", 5);
    TextStream* s = text_open("C:\\CHILD.TXT", "wt");
    text_puts("unflushed\n", s);
    return 3;
}

TEST(DosPrograms, FilesCloseWhenTheirProgramEnds) {
    test::Pc pc;
    pc.register_program("child", child_leaves_a_file_open, "C:\\CHILD.EXE");
    int16_t parent = -1;
    int16_t spawned = -2;
    test::RunResult result = pc.run([&] {
        parent = file_creat("C:\\PARENT.DAT", FILE_ATTR_ARCHIVE);
        const char* const args[] = {nullptr};
        spawned = dos_spawn("C:\\CHILD.EXE", args);
        // The child's handle is gone with the child; the parent's stays.
        EXPECT_EQ(file_write(g_child_handle, "x", 1), FILE_IO_ERROR);
        EXPECT_EQ(file_write(parent, "parent", 6), 6);
        TextStream* s = text_open("C:\\PARENT.TXT", "wt");
        text_puts("left open\n", s);
    });
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(spawned, 3);
    EXPECT_GE(g_child_handle, 5);
    EXPECT_EQ(pc.read_file("C:\\CHILD.DAT"), "child");
    EXPECT_EQ(pc.read_file("C:\\CHILD.TXT"), "unflushed\r\n");
    EXPECT_EQ(pc.read_file("C:\\PARENT.DAT"), "parent");
    EXPECT_EQ(pc.read_file("C:\\PARENT.TXT"), "left open\r\n");
    ASSERT_NE(Dos::active(), nullptr);
    EXPECT_EQ(Dos::active()->open_count(), 0);
}

int16_t child_says_two_lines() {
    out_puts("first line");
    out_puts("second line");
    return 1;
}

// Standard output of a child sent to a file by handle duplication around
// the run, then put back: the child's lines land in the file after what
// the parent wrote there, and the parent's own output goes to its standard
// output again afterwards; no host descriptor stays open.
TEST(DosPrograms, StandardOutputRedirectedAroundAChild) {
    test::Pc pc;  // standard output captured
    pc.register_program("child", child_says_two_lines, "C:\\CHILD.EXE");
    int16_t spawned = -2;
    pc.run([&] {
        const int16_t log = file_open("C:\\RUN.LOG", FILE_WRITE_CREATE);
        ASSERT_GE(log, 5);
        EXPECT_EQ(file_write(log, "parent\r\n", 8), 8);
        EXPECT_EQ(file_write(FILE_STDOUT, "x", 1), FILE_IO_ERROR);  // the device, not a file
        const int16_t saved = dos_dup(FILE_STDOUT);
        ASSERT_GE(saved, 5);
        ASSERT_EQ(dos_dup2(log, FILE_STDOUT), 0);
        const char* const args[] = {nullptr};
        spawned = dos_spawn("C:\\CHILD.EXE", args);
        ASSERT_EQ(dos_dup2(saved, FILE_STDOUT), 0);
        EXPECT_EQ(file_close(saved), 0);
        EXPECT_EQ(file_write(FILE_STDOUT, "x", 1), FILE_IO_ERROR);  // the device again
        out_puts("after");
        // The copy shared the position: the parent's handle is past the child's lines.
        EXPECT_EQ(file_write(log, "end\r\n", 5), 5);
        EXPECT_EQ(file_close(log), 0);
        // Copies of what is not open fail.
        EXPECT_EQ(dos_dup(log), -1);
        EXPECT_EQ(dos_dup2(log, FILE_STDERR), -1);
        EXPECT_EQ(dos_dup2(FILE_STDOUT, 300), -1);
    });
    EXPECT_EQ(spawned, 1);
    EXPECT_EQ(pc.read_file("C:\\RUN.LOG"), "parent\r\nfirst line\r\nsecond line\r\nend\r\n");
    EXPECT_EQ(pc.out(), "after\r\n");
    ASSERT_NE(Dos::active(), nullptr);
    EXPECT_EQ(Dos::active()->open_count(), 0);
}

// A program that ends with a standard handle still sent to a file: the
// handle is the device again for whoever runs next.
TEST(DosPrograms, RedirectionEndsWithItsProgram) {
    test::Pc pc;
    pc.run([] {
        const int16_t log = file_open("C:\\RUN.LOG", FILE_WRITE_CREATE);
        ASSERT_EQ(dos_dup2(log, FILE_STDOUT), 0);
        out_puts("into the file");
    });
    pc.run([] { out_puts("to the output"); });
    EXPECT_EQ(pc.read_file("C:\\RUN.LOG"), "into the file\r\n");
    EXPECT_EQ(pc.out(), "to the output\r\n");
    EXPECT_EQ(Dos::active()->open_count(), 0);
}

TEST(DosPrograms, FarTransfers) {
    test::Pc pc;
    pc.run([] {
        // A block that crosses the end of its segment wraps to offset 0.
        const FarPtr src = far_ptr(0x2000, 0xFFF0);
        for (uint16_t i = 0; i < 32; ++i)
            poke8(0x2000, static_cast<uint16_t>(0xFFF0 + i), static_cast<uint8_t>('a' + i % 26));
        const int16_t h = file_creat("C:\\FAR.DAT", FILE_ATTR_ARCHIVE);
        ASSERT_GE(h, 5);
        EXPECT_EQ(file_write_far(h, src, 32), 32);
        EXPECT_EQ(file_seek(h, 0, FILE_SEEK_SET), 0);
        EXPECT_EQ(file_read_far(h, far_ptr(0x3000, 0x0100), 40), 32);
        for (uint16_t i = 0; i < 32; ++i) EXPECT_EQ(peek8(0x3000, static_cast<uint16_t>(0x100 + i)), 'a' + i % 26);
        EXPECT_EQ(file_read_far(h, far_ptr(0x3000, 0), 10), 0);
        EXPECT_EQ(file_read_far(99, far_ptr(0x3000, 0), 10), FILE_IO_ERROR);
        EXPECT_EQ(file_close(h), 0);
    });
    const std::string bytes = pc.read_file("C:\\FAR.DAT");
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(bytes.substr(0, 3), "abc");
    EXPECT_EQ(bytes[16], 'q');  // the 17th byte came from 2000:0000
}

// Reads into a block that crosses its segment's end, and writes from one
// that crosses the top of the first megabyte, both wrapping as the machine
// addresses them; a block that wraps nowhere is the same bytes either way.
TEST(DosPrograms, FarTransfersWrapOnReadAndAtOneMegabyte) {
    test::Pc pc;
    std::string top, low;
    pc.run([&] {
        for (uint16_t i = 0; i < 16; ++i) {
            top.push_back(static_cast<char>(peek8(0xFFFF, i)));
            low.push_back(static_cast<char>(peek8(0x0000, i)));
        }
        const int16_t h = file_creat("C:\\WRAP.DAT", FILE_ATTR_ARCHIVE);
        ASSERT_GE(h, 5);
        EXPECT_EQ(file_write(h, "0123456789abcdefghijklmnopqrstuv", 32), 32);
        EXPECT_EQ(file_seek(h, 0, FILE_SEEK_SET), 0);
        EXPECT_EQ(file_read_far(h, far_ptr(0x4000, 0xFFF0), 32), 32);
        EXPECT_EQ(peek8(0x4000, 0xFFF0), '0');
        EXPECT_EQ(peek8(0x4000, 0xFFFF), 'f');
        EXPECT_EQ(peek8(0x4000, 0x0000), 'g');  // the 17th byte went to 4000:0000
        EXPECT_EQ(peek8(0x4000, 0x000F), 'v');
        // FFFF:0000 + 16 ends at the last byte of the megabyte; the next 16
        // bytes of the segment are 0000:0000 onwards (address line 20 off).
        EXPECT_EQ(file_seek(h, 0, FILE_SEEK_SET), 0);
        EXPECT_EQ(file_write_far(h, far_ptr(0xFFFF, 0x0000), 32), 32);
        EXPECT_EQ(file_close(h), 0);
    });
    const std::string bytes = pc.read_file("C:\\WRAP.DAT");
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(bytes.substr(0, 16), top);
    EXPECT_EQ(bytes.substr(16), low);
}

}  // namespace
}  // namespace pc::dos_test
