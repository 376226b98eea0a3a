// Text streams: CR LF, 0x1A, the end of the text and pieces of long lines.
#include <cstring>

#include "platform/host/dos/tests/dos_fixture.h"

namespace pc::dos_test {
namespace {

class DosText : public DosFixture {
  protected:
    // Every piece text_gets gives with limit n, and text_eof after each.
    struct Read {
        std::vector<std::string> pieces;
        std::vector<int16_t> eof_after;
        int16_t eof_at_null = 0;
    };
    Read read_pieces(const std::string& file_bytes, int16_t n = 255) {
        put(c() / "T.TXT", file_bytes);
        TextStream* s = text_open("T.TXT", "rt");
        EXPECT_NE(s, nullptr);
        Read out;
        if (!s) return out;
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        while (text_gets(buf.data(), n, s)) {
            out.pieces.emplace_back(buf.data());
            out.eof_after.push_back(text_eof(s));
        }
        out.eof_at_null = text_eof(s);
        EXPECT_EQ(text_close(s), 0);
        return out;
    }
};

TEST_F(DosText, ReadingLines) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> pieces;
        std::vector<int16_t> eof_after;
    };
    const Case cases[] = {
        {"CR LF lines", "A=1\r\nB=2\r\n", {"A=1\n", "B=2\n"}, {0, 0}},
        {"last line without LF", "A=1\r\nFILES=30", {"A=1\n", "FILES=30"}, {0, 1}},
        {"bare LF and lone CR", "A\nB\rC\r\n", {"A\n", "BC\n"}, {0, 0}},
        {"0x1A ends the text",
         std::string("A\r\nB\x1A"
                     "C\r\nD\r\n"),
         {"A\n", "B"},
         {0, 1}},
        {"0x1A after a line end",
         std::string("A\r\n\x1A"
                     "B\r\n"),
         {"A\n"},
         {0}},
        {"empty file", "", {}, {}},
        {"empty lines", "\r\n\r\n", {"\n", "\n"}, {0, 0}},
        {"CR before the end", "A\r", {"A"}, {1}},
    };
    for (const Case& row : cases) {
        Read got = read_pieces(row.bytes);
        EXPECT_EQ(got.pieces, row.pieces) << row.name;
        EXPECT_EQ(got.eof_after, row.eof_after) << row.name;
        EXPECT_EQ(got.eof_at_null, 1) << row.name;
    }
}

TEST_F(DosText, LongLinesComeInPiecesOf254) {
    const std::string line(600, 'x');
    Read got = read_pieces(line + "\r\nEND\r\n");
    ASSERT_EQ(got.pieces.size(), 4u);
    EXPECT_EQ(got.pieces[0], std::string(254, 'x'));
    EXPECT_EQ(got.pieces[1], std::string(254, 'x'));
    EXPECT_EQ(got.pieces[2], std::string(92, 'x') + "\n");
    EXPECT_EQ(got.pieces[3], "END\n");

    // A line of 254 characters and its line end: the LF is a piece of its own.
    got = read_pieces(std::string(254, 'y') + "\r\n");
    EXPECT_EQ(got.pieces, (std::vector<std::string>{std::string(254, 'y'), "\n"}));
    // A last line of exactly 254 characters: the limit, not the end, stops the read.
    got = read_pieces(std::string(254, 'z'));
    EXPECT_EQ(got.pieces, std::vector<std::string>{std::string(254, 'z')});
    EXPECT_EQ(got.eof_after, std::vector<int16_t>{0});
    EXPECT_EQ(got.eof_at_null, 1);
}

TEST_F(DosText, NullLeavesTheBufferUntouched) {
    put(c() / "T.TXT", "ONLY\r\n");
    TextStream* s = text_open("T.TXT", "rt");
    ASSERT_NE(s, nullptr);
    char buf[16];
    ASSERT_EQ(text_gets(buf, 16, s), buf);
    EXPECT_STREQ(buf, "ONLY\n");
    EXPECT_EQ(text_eof(s), 0);
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(text_gets(buf, 16, s), nullptr);
    EXPECT_EQ(text_eof(s), 1);
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(16, '#'));
    EXPECT_EQ(text_gets(buf, 16, s), nullptr);  // stays at the end
    EXPECT_EQ(text_puts("x", s), -1);           // a reading stream
    EXPECT_EQ(text_close(s), 0);
    EXPECT_EQ(text_open("MISSING.TXT", "rt"), nullptr);
    EXPECT_EQ(text_open("T.TXT", "rb"), nullptr);
}

TEST_F(DosText, WritingTurnsLineFeedsIntoCrLf) {
    put(c() / "OUT.TXT", "old contents that are longer");
    TextStream* s = text_open("OUT.TXT", "wt");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(text_puts("DEVICE=HIMEM.SYS\n", s), 0);
    EXPECT_EQ(text_puts("", s), 0);
    EXPECT_EQ(text_puts("A\r\nB\n\n", s), 0);
    EXPECT_EQ(text_puts("FILES = 20", s), 0);
    char buf[8];
    EXPECT_EQ(text_gets(buf, 8, s), nullptr);  // a writing stream
    EXPECT_EQ(text_close(s), 0);
    EXPECT_EQ(get(c() / "OUT.TXT"), "DEVICE=HIMEM.SYS\r\nA\r\r\nB\r\n\r\nFILES = 20");
    EXPECT_EQ(text_close(s), -1);  // closed already
}

TEST_F(DosText, LargeFilesRoundTrip) {
    // 1 MB of lines through the buffers, both ways.
    TextStream* s = text_open("BIG.TXT", "wt");
    ASSERT_NE(s, nullptr);
    const std::string line = std::string(98, 'L') + "\n";
    for (int i = 0; i < 10500; ++i) ASSERT_EQ(text_puts(line.c_str(), s), 0);
    ASSERT_EQ(text_close(s), 0);
    EXPECT_EQ(fs::file_size(c() / "BIG.TXT"), 10500u * 100u);
    s = text_open("BIG.TXT", "rt");
    ASSERT_NE(s, nullptr);
    char buf[256];
    int lines = 0;
    while (text_gets(buf, 255, s)) {
        ASSERT_EQ(line, buf);
        ++lines;
    }
    EXPECT_EQ(lines, 10500);
    EXPECT_EQ(text_close(s), 0);
}

TEST_F(DosText, FailuresReachTheCaller) {
    put(c() / "T.TXT", "A\r\nB\r\n");
    // A read error ends the reading without claiming the end of the file.
    dos_->fail_io(dos::IoOp::read, 1);
    TextStream* s = text_open("T.TXT", "rt");
    ASSERT_NE(s, nullptr);
    char buf[8];
    EXPECT_EQ(text_gets(buf, 8, s), nullptr);
    EXPECT_EQ(text_eof(s), 0);
    EXPECT_EQ(text_close(s), 0);

    // A failing flush or close makes text_close give -1, and the handle is gone.
    s = text_open("W.TXT", "wt");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(text_puts("data\n", s), 0);
    dos_->fail_io(dos::IoOp::write, 1);
    EXPECT_EQ(text_close(s), -1);
    s = text_open("W.TXT", "wt");
    ASSERT_NE(s, nullptr);
    dos_->fail_io(dos::IoOp::close, 1);
    EXPECT_EQ(text_close(s), -1);
    EXPECT_EQ(dos_->open_count(), 0);

    // A write that fails inside text_puts (the buffer is full) shows at once.
    dos_->fill_disk_after('C', 1000);
    s = text_open("W.TXT", "wt");
    ASSERT_NE(s, nullptr);
    const std::string block(4096, 'b');
    int16_t result = 0;
    for (int i = 0; i < 20 && result == 0; ++i) result = text_puts(block.c_str(), s);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(text_puts("more", s), -1);
    EXPECT_EQ(text_close(s), -1);
    EXPECT_EQ(fs::file_size(c() / "W.TXT"), 1000u);
}

}  // namespace
}  // namespace pc::dos_test
