// Handle files: flag words, read-only rules, rename, seek, handles, faults.
#include <array>
#include <cstring>
#include <functional>

#include "platform/host/dos/tests/dos_fixture.h"

namespace pc::dos_test {
namespace {

using dos::IoOp;

class DosFiles : public DosFixture {};

// Reads from the handle's current position in pieces of up to 100 bytes. FILE_IO_ERROR must be
// caught before the append, which would otherwise take it as a length. An error ends the loop just
// as the end of the file does, so callers compare the text they get.
std::string read_all(int16_t h) {
    std::string out;
    char buf[100];
    for (;;) {
        const uint16_t got = file_read(h, buf, sizeof buf);
        if (got == 0 || got == FILE_IO_ERROR) return out;
        out.append(buf, got);
    }
}

TEST_F(DosFiles, FlagWords) {
    put(c() / "OLD.DAT", "0123456789");

    // 8001h reads an existing file, and only reads.
    int16_t h = file_open("OLD.DAT", FILE_READ_EXISTING);
    // Handles below 5 belong to the standard devices. ASSERT ends the test here because the calls
    // that follow need a working handle.
    ASSERT_GE(h, 5);
    EXPECT_EQ(read_all(h), "0123456789");
    EXPECT_EQ(file_write(h, "x", 1), FILE_IO_ERROR);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(file_close(h), -1);  // closed already
    EXPECT_EQ(file_open("MISSING.DAT", FILE_READ_EXISTING), -1);

    // 8302h empties an existing file, makes a missing one, and only writes.
    h = file_open("OLD.DAT", FILE_WRITE_CREATE, FILE_MODE_RW);
    ASSERT_GE(h, 5);
    char b;
    EXPECT_EQ(file_read(h, &b, 1), FILE_IO_ERROR);
    EXPECT_EQ(file_write(h, "ab", 2), 2);
    EXPECT_EQ(file_close(h), 0);
    // Two bytes in place of the former ten show that the open emptied the file before the write.
    EXPECT_EQ(get(c() / "OLD.DAT"), "ab");
    h = file_open("NEW.DAT", FILE_WRITE_CREATE, FILE_MODE_RW);
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_TRUE(fs::exists(c() / "NEW.DAT"));
    EXPECT_FALSE(host_read_only(c() / "NEW.DAT"));

    // 8404h reads and writes an existing file without emptying it.
    EXPECT_EQ(file_open("MISSING.DAT", FILE_RDWR_EXISTING), -1);
    // A refused open must not leave a new file behind.
    EXPECT_FALSE(fs::exists(c() / "MISSING.DAT"));
    h = file_open("OLD.DAT", FILE_RDWR_EXISTING);
    ASSERT_GE(h, 5);
    // Writing one byte at position 1 turns "ab" into "aB". Reads and writes share the position, so
    // it has to go back to 0 before the whole file can be read.
    EXPECT_EQ(file_seek(h, 1, FILE_SEEK_SET), 1);
    EXPECT_EQ(file_write(h, "B", 1), 1);
    EXPECT_EQ(file_seek(h, 0, FILE_SEEK_SET), 0);
    EXPECT_EQ(read_all(h), "aB");
    EXPECT_EQ(file_close(h), 0);

    // file_creat makes or empties, read-write.
    h = file_creat("OLD.DAT", FILE_ATTR_ARCHIVE);
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_write(h, "xyz", 3), 3);
    EXPECT_EQ(file_seek(h, 0, FILE_SEEK_SET), 0);
    EXPECT_EQ(read_all(h), "xyz");
    EXPECT_EQ(file_close(h), 0);

    // Directories are no files.
    fs::create_directory(c() / "DIR");
    EXPECT_EQ(file_open("DIR", FILE_READ_EXISTING), -1);
    EXPECT_EQ(file_creat("DIR", FILE_ATTR_ARCHIVE), -1);
    EXPECT_EQ(file_unlink("DIR"), -1);
    // Mode 0 asks only whether the name exists, which a directory satisfies although it cannot be
    // opened as a file.
    EXPECT_EQ(file_access("DIR", 0), 0);
    EXPECT_EQ(file_access("NOPE", 0), -1);

    // Standard device handles and unknown handles are not served.
    EXPECT_EQ(file_write(1, "x", 1), FILE_IO_ERROR);
    EXPECT_EQ(file_read(0, &b, 1), FILE_IO_ERROR);
    EXPECT_EQ(file_read(77, &b, 1), FILE_IO_ERROR);
    EXPECT_EQ(file_seek(-1, 0, FILE_SEEK_SET), -1);
}

// The file position: from the start, from where it stands and from the
// end; never before the start; one position for a handle and its copy, as
// DOS keeps one for both.
TEST_F(DosFiles, PositionIsSharedWithTheHandlesCopy) {
    constexpr int16_t kFromHere = 1;  // DOS's seek from the current position
    put(c() / "POS.DAT", "0123456789");
    const int16_t h = file_open("POS.DAT", FILE_RDWR_EXISTING);
    ASSERT_GE(h, 5);
    char got[4] = {};
    EXPECT_EQ(file_read(h, got, 3), 3);
    EXPECT_EQ(std::string(got, 3), "012");
    EXPECT_EQ(file_seek(h, 2, kFromHere), 5);
    EXPECT_EQ(file_seek(h, -3, FILE_SEEK_END), 7);
    EXPECT_EQ(file_seek(h, -8, FILE_SEEK_END), 2);
    EXPECT_EQ(file_seek(h, -11, FILE_SEEK_END), -1);
    EXPECT_EQ(file_seek(h, 0, kFromHere), 2);  // a refused seek leaves it

    const int16_t copy = dos_dup(h);
    ASSERT_GE(copy, 5);
    EXPECT_EQ(file_write(copy, "ab", 2), 2);
    EXPECT_EQ(file_seek(h, 0, kFromHere), 4);
    EXPECT_EQ(file_read(h, got, 2), 2);
    EXPECT_EQ(std::string(got, 2), "45");
    EXPECT_EQ(file_seek(copy, 0, kFromHere), 6);
    EXPECT_EQ(file_close(h), 0);
    // Past the end: a write there fills the gap with zeros, as DOS does.
    EXPECT_EQ(file_seek(copy, 12, FILE_SEEK_SET), 12);
    EXPECT_EQ(file_read(copy, got, 1), 0);
    EXPECT_EQ(file_write(copy, "Z", 1), 1);
    EXPECT_EQ(file_close(copy), 0);
    EXPECT_EQ(get(c() / "POS.DAT"), std::string("01ab456789\0\0Z", 13));
}

TEST_F(DosFiles, ReadOnlyAttribute) {
    put(c() / "RO.TXT", "keep");
    // Mode 0x100 makes the file read-only, as the host check on the next line confirms.
    ASSERT_EQ(file_chmod("RO.TXT", 0x100), 0);
    EXPECT_TRUE(host_read_only(c() / "RO.TXT"));

    // Runs as root in CI, so these refusals are the machine's own rule.
    EXPECT_EQ(file_open("RO.TXT", FILE_WRITE_CREATE, FILE_MODE_RW), -1);
    EXPECT_EQ(file_open("RO.TXT", FILE_RDWR_EXISTING), -1);
    EXPECT_EQ(file_creat("RO.TXT", FILE_ATTR_ARCHIVE), -1);
    EXPECT_EQ(text_open("RO.TXT", "wt"), nullptr);
    EXPECT_EQ(file_unlink("RO.TXT"), -1);
    EXPECT_EQ(file_access("RO.TXT", 2), -1);
    EXPECT_EQ(file_access("RO.TXT", 0), 0);
    // Three of the refused opens would have emptied the file, so its text shows that the attribute
    // is checked before anything is truncated.
    EXPECT_EQ(get(c() / "RO.TXT"), "keep");
    int16_t h = file_open("RO.TXT", FILE_READ_EXISTING);
    ASSERT_GE(h, 5);
    EXPECT_EQ(read_all(h), "keep");
    EXPECT_EQ(file_close(h), 0);

    // Clearing the attribute keeps the other permission bits.
    fs::permissions(c() / "RO.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_exec);
    ASSERT_EQ(file_chmod("RO.TXT", FILE_MODE_RW), 0);
    EXPECT_EQ(fs::status(c() / "RO.TXT").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_exec);
    // The same call was refused above while the attribute was set.
    EXPECT_EQ(file_unlink("RO.TXT"), 0);
    EXPECT_FALSE(fs::exists(c() / "RO.TXT"));
    EXPECT_EQ(file_unlink("RO.TXT"), -1);
    EXPECT_EQ(file_chmod("RO.TXT", FILE_MODE_RW), -1);

    // A file made read-only is still written through the handle that made it.
    h = file_open("MADE.TXT", FILE_WRITE_CREATE, 0x100);
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_write(h, "data", 4), 4);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_TRUE(host_read_only(c() / "MADE.TXT"));
    EXPECT_EQ(get(c() / "MADE.TXT"), "data");
    // file_creat takes an attribute word where file_open takes a permission mode, so a different
    // number asks for read-only here.
    h = file_creat("MADE2.TXT", 0x21);
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_TRUE(host_read_only(c() / "MADE2.TXT"));
}

TEST_F(DosFiles, Rename) {
    put(c() / "A.TXT", "a");
    // The lower-case host name lets the calls below show that "B.TXT" finds it.
    put(c() / "b.txt", "b");
    fs::create_directory(c() / "SUB");
    add_drive('D');

    EXPECT_EQ(file_rename("A.TXT", "B.TXT"), -1);  // b.txt exists, whatever its case
    EXPECT_EQ(file_rename("A.TXT", "a.txt"), -1);  // the same file is there
    EXPECT_EQ(file_rename("A.TXT", "D:\\A.TXT"), -1);
    EXPECT_EQ(file_rename("NONE.TXT", "C.TXT"), -1);
    // A rename does not make missing directories on the way to the target.
    EXPECT_EQ(file_rename("A.TXT", "NODIR\\C.TXT"), -1);
    EXPECT_EQ(file_rename("\\", "ROOT"), -1);
    // None of the refused renames may have moved or overwritten either file.
    EXPECT_EQ(get(c() / "A.TXT"), "a");
    EXPECT_EQ(get(c() / "b.txt"), "b");

    // Source and directory are both given in the wrong case and still found, while the new name is
    // made in upper case as C.TXT.
    ASSERT_EQ(file_rename("a.txt", "sub\\c.txt"), 0);
    EXPECT_FALSE(fs::exists(c() / "A.TXT"));
    EXPECT_EQ(get(c() / "SUB" / "C.TXT"), "a");
    // A read-only file may be renamed, as on DOS.
    ASSERT_EQ(file_chmod("B.TXT", 0x100), 0);
    ASSERT_EQ(file_rename("B.TXT", "NEW.TXT"), 0);
    EXPECT_EQ(get(c() / "NEW.TXT"), "b");
}

TEST_F(DosFiles, SeekAndLargeTransfers) {
    int16_t h = file_creat("BIG.SWP", FILE_ATTR_ARCHIVE);
    ASSERT_GE(h, 5);
    std::vector<char> chunk(0xFC00, 'z');
    // A count is 16 bits wide, so the file is built in two writes: 64512 + 37888 = 102400 bytes.
    EXPECT_EQ(file_write(h, chunk.data(), 0xFC00), 0xFC00);
    EXPECT_EQ(file_write(h, chunk.data(), 37888), 37888);
    EXPECT_EQ(fs::file_size(c() / "BIG.SWP"), 102400u);
    // The 2000 bytes of 'q' go over offsets 3072 to 5071, well inside the file, so its size must
    // not change.
    EXPECT_EQ(file_seek(h, 3 * 1024, FILE_SEEK_SET), 3072);
    std::vector<char> block(2000, 'q');
    EXPECT_EQ(file_write(h, block.data(), 2000), 2000);
    // A position far past the end is accepted and returned in full; a negative one is refused.
    EXPECT_EQ(file_seek(h, 65535L * 1024, FILE_SEEK_SET), 65535L * 1024);
    EXPECT_EQ(file_seek(h, -1, FILE_SEEK_SET), -1);
    // Starting one byte early and reading 2002 bytes takes in the untouched neighbours at 3071 and
    // 5072, so a write that was misplaced or too long would show.
    EXPECT_EQ(file_seek(h, 3071, FILE_SEEK_SET), 3071);
    std::vector<char> back(2002);
    EXPECT_EQ(file_read(h, back.data(), 2002), 2002);
    EXPECT_EQ(back.front(), 'z');
    EXPECT_EQ(std::string(back.begin() + 1, back.end() - 1), std::string(2000, 'q'));
    EXPECT_EQ(back.back(), 'z');
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(fs::file_size(c() / "BIG.SWP"), 102400u);  // seeking alone does not grow it
}

TEST_F(DosFiles, HandleTableAndProgramEnd) {
    std::vector<int16_t> handles;
    for (int i = 0; i < 15; ++i) {
        std::string name = "F";
        name += std::to_string(i);
        name += ".DAT";
        const int16_t h = file_creat(name.c_str(), FILE_ATTR_ARCHIVE);
        // Numbers are given out in rising order from 5, so the fifteen files hold 5 to 19.
        ASSERT_EQ(h, 5 + i);
        handles.push_back(h);
    }
    EXPECT_EQ(file_creat("ONEMORE.DAT", FILE_ATTR_ARCHIVE), -1);
    // Streams draw on the same allowance of 15 as handle files, so this one is refused as well.
    EXPECT_EQ(text_open("ONEMORE.TXT", "wt"), nullptr);
    // One host descriptor for each open file, and none left over from the two refused opens.
    EXPECT_EQ(open_descriptors(), fds_before_ + 15);
    EXPECT_EQ(file_close(handles[3]), 0);
    EXPECT_EQ(file_creat("REUSE.DAT", FILE_ATTR_ARCHIVE), handles[3]);  // the lowest free number
    // Closing it again leaves 14 files open, which makes room for the stream below as the
    // fifteenth.
    EXPECT_EQ(file_close(handles[3]), 0);

    // A stream is flushed, and every handle closed, when its program ends.
    TextStream* s = text_open("LOG.TXT", "wt");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(text_puts("line\n", s), 0);
    // Opening made the file on the host at once, but the text waits until a flush.
    EXPECT_EQ(fs::file_size(c() / "LOG.TXT"), 0u);  // still in the buffer
    dos_->close_files_of(current_program_id());
    EXPECT_EQ(dos_->open_count(), 0);
    EXPECT_EQ(open_descriptors(), fds_before_);
    EXPECT_EQ(get(c() / "LOG.TXT"), "line\r\n");
    // The old number must stop working once the program's files are closed.
    EXPECT_EQ(file_write(handles[0], "x", 1), FILE_IO_ERROR);
}

TEST_F(DosFiles, FullDisk) {
    // The limit counts growth from this call on, so the new file can reach 100 bytes: 60, then 40
    // of the next 60, then none.
    dos_->fill_disk_after('C', 100);
    int16_t h = file_creat("FULL.DAT", FILE_ATTR_ARCHIVE);
    ASSERT_GE(h, 5);
    std::vector<char> data(150, 'd');
    EXPECT_EQ(file_write(h, data.data(), 60), 60);
    EXPECT_EQ(file_write(h, data.data(), 60), 40);  // fewer bytes: the disk is full
    EXPECT_EQ(file_write(h, data.data(), 60), 0);
    // Rewriting bytes the file already has takes no room.
    EXPECT_EQ(file_seek(h, 10, FILE_SEEK_SET), 10);
    // Bytes 10 to 99 already exist, so all 90 are written. The position is then 100, where one
    // more byte would be growth and is refused.
    EXPECT_EQ(file_write(h, data.data(), 90), 90);
    EXPECT_EQ(file_write(h, data.data(), 1), 0);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(fs::file_size(c() / "FULL.DAT"), 100u);

    // A text stream on the full disk: the write fails at the flush, and close says so.
    TextStream* s = text_open("CONFIG.NEW", "wt");
    ASSERT_NE(s, nullptr);
    // The text goes into the stream's buffer, so the full disk is not noticed yet.
    EXPECT_EQ(text_puts("FILES = 20", s), 0);
    EXPECT_EQ(text_close(s), -1);

    // Other drives have room.
    add_drive('D');
    h = file_creat("D:\\OK.DAT", FILE_ATTR_ARCHIVE);
    EXPECT_EQ(file_write(h, data.data(), 150), 150);
    EXPECT_EQ(file_close(h), 0);
    // Clearing the faults also lifts the limit on C:, so the file can grow from 100 to 250 bytes.
    dos_->clear_faults();
    h = file_open("FULL.DAT", FILE_RDWR_EXISTING);
    EXPECT_EQ(file_seek(h, 100, FILE_SEEK_SET), 100);
    EXPECT_EQ(file_write(h, data.data(), 150), 150);
    EXPECT_EQ(file_close(h), 0);
}

TEST_F(DosFiles, InjectedFaults) {
    put(c() / "IN.TXT", "abc");
    const uint64_t before = dos_->io_count();
    dos_->fail_io(IoOp::open, 2);
    int16_t h1 = file_open("IN.TXT", FILE_READ_EXISTING);
    EXPECT_GE(h1, 5);
    EXPECT_EQ(file_open("IN.TXT", FILE_READ_EXISTING), -1);  // the second open
    int16_t h3 = file_open("IN.TXT", FILE_READ_EXISTING);
    EXPECT_GE(h3, 5);
    EXPECT_EQ(dos_->io_count(), before + 3);

    dos_->fail_io(IoOp::read, 1);
    char buf[4];
    EXPECT_EQ(file_read(h1, buf, 3), FILE_IO_ERROR);
    EXPECT_EQ(file_read(h1, buf, 3), 3);
    dos_->fail_io(IoOp::seek, 1);
    EXPECT_EQ(file_seek(h1, 0, FILE_SEEK_SET), -1);
    EXPECT_EQ(file_seek(h1, 0, FILE_SEEK_SET), 0);
    const int16_t w = file_creat("W.DAT", FILE_ATTR_ARCHIVE);
    dos_->fail_io(IoOp::write, 1);
    EXPECT_EQ(file_write(w, "abc", 3), FILE_IO_ERROR);
    EXPECT_EQ(file_write(w, "abc", 3), 3);
    EXPECT_EQ(file_close(w), 0);

    // A failed close still gives back the handle and its descriptor.
    dos_->fail_io(IoOp::close, 1);
    EXPECT_EQ(file_close(h1), -1);
    EXPECT_EQ(file_read(h1, buf, 1), FILE_IO_ERROR);
    EXPECT_EQ(file_close(h3), 0);
    EXPECT_EQ(open_descriptors(), fds_before_);

    struct Case {
        IoOp op;
        std::function<bool()> fails;
    };
    const Case cases[] = {
        {IoOp::creat, [] { return file_creat("NEW.TXT", FILE_ATTR_ARCHIVE) == -1; }},
        {IoOp::unlink, [] { return file_unlink("IN.TXT") == -1; }},
        {IoOp::rename, [] { return file_rename("IN.TXT", "OUT.TXT") == -1; }},
        {IoOp::chmod, [] { return file_chmod("IN.TXT", 0x100) == -1; }},
        {IoOp::mkdir, [] { return dos_mkdir("NEWDIR") == -1; }},
        {IoOp::rmdir, [] { return dos_rmdir("OLDDIR") == -1; }},
        {IoOp::open, [] { return text_open("IN.TXT", "rt") == nullptr; }},
    };
    fs::create_directories(c() / "OLDDIR");
    for (const Case& row : cases) {
        dos_->fail_io(row.op, 1);
        EXPECT_TRUE(row.fails()) << static_cast<int>(row.op);
    }
    EXPECT_TRUE(fs::exists(c() / "IN.TXT"));
    EXPECT_FALSE(fs::exists(c() / "NEW.TXT"));
    EXPECT_FALSE(fs::exists(c() / "NEWDIR"));
    EXPECT_TRUE(fs::is_directory(c() / "OLDDIR"));
    EXPECT_FALSE(host_read_only(c() / "IN.TXT"));

    // "any" counts every kind; clear_faults drops what is pending.
    dos_->fail_io(IoOp::any, 2);
    EXPECT_EQ(file_chmod("IN.TXT", FILE_MODE_RW), 0);
    EXPECT_EQ(dos_mkdir("NEWDIR"), -1);
    dos_->fail_io(IoOp::unlink, 1);
    dos_->clear_faults();
    EXPECT_EQ(file_unlink("IN.TXT"), 0);
}

}  // namespace
}  // namespace pc::dos_test
