// The text console: control characters, wrapping, scrolling, viewport,
// rectangles, state record, cursor shapes, standard output.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/console.h"
#include "platform/far.h"
#include "platform/host/console/speaker.h"
#include "platform/host/testing/pc_harness.h"

namespace {

using pc::test::Options;
using pc::test::Pc;

// The expected row3 begins with ten blanks for columns 1-10, left of the viewport, and is compared
// over its own length, so it says nothing about the cells after it.
struct ControlCase {
    const char* name;
    const char* text;
    int column;  // cursor afterwards, screen coordinates
    int row;
    const char* row3;  // first characters of screen row 3
};

// Viewport columns 11-20, rows 3-5; the cursor starts at its top left.
const ControlCase kControlCases[] = {
    {"plain text moves right", "abc", 14, 3, "          abc"},
    {"CR returns to the left edge", "abc\rX", 12, 3, "          Xbc"},
    {"LF keeps the column", "ab\ncd", 15, 4, "          ab"},
    {"backspace steps left", "abc\b\bX", 13, 3, "          aXc"},
    {"backspace stops at the left edge", "\b\bX", 12, 3, "          X"},
    {"wraps past the right edge", "0123456789A", 12, 4, "          0123456789"},
    {"bell prints nothing", "a\ab", 13, 3, "          ab"},
};

class ConsoleControl : public ::testing::TestWithParam<ControlCase> {};

// The Pc has to exist before the first con_ call, because those functions act on it. In the
// wrapping case ten digits fill columns 11-20 of row 3, 'A' lands at column 11 of row 4, and the
// cursor ends at 12, 4.
TEST_P(ConsoleControl, MovesTheCursorAndWritesCells) {
    const ControlCase& c = GetParam();
    Pc pc;
    con_window(11, 3, 20, 5);
    con_puts(c.text);
    EXPECT_EQ(pc.cursor_column(), c.column);
    EXPECT_EQ(pc.cursor_row(), c.row);
    EXPECT_EQ(pc.row_text(3).substr(0, std::string(c.row3).size()), c.row3);
}

INSTANTIATE_TEST_SUITE_P(Table, ConsoleControl, ::testing::ValuesIn(kControlCases),
                         [](const ::testing::TestParamInfo<ControlCase>& row) {
                             std::string n = row.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "LF keeps the column" becomes LF_keeps_the_column. The
                             // case names must still differ after this change.
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(Console, BellBeepsWithoutMovingTheCursor) {
    Pc pc;
    con_puts("\a");
    EXPECT_EQ(pc.beeps(), 1);
    EXPECT_EQ(pc.cursor_column(), 1);
}

TEST(Console, WritesInTheCurrentAttribute) {
    Pc pc;
    con_textattr(0x1F);
    con_putch('K');
    EXPECT_EQ(pc.cell(1, 1), 0x1F00 | 'K');
    EXPECT_EQ(pc.cursor_column(), 2);
}

TEST(Console, ScrollsOnlyTheViewportAndBlanksTheNewRowInTheAttribute) {
    Pc pc;
    con_puts("outside");  // row 1, outside the viewport below
    con_window(5, 10, 14, 12);
    con_textattr(0x4E);
    // Four lines go into a viewport of three rows, so the last line end scrolls row1 away.
    // Viewport column 5 is index 4 in row_text.
    con_puts("row1\r\nrow2\r\nrow3\r\nrow4");
    EXPECT_EQ(pc.row_text(10).substr(4, 4), "row2");
    EXPECT_EQ(pc.row_text(11).substr(4, 4), "row3");
    // Four characters and six blanks fill the viewport's width of 10, which shows that nothing of
    // row3 is left behind.
    EXPECT_EQ(pc.row_text(12).substr(4, 10), "row4      ");
    EXPECT_EQ(pc.attr(14, 12), 0x4E);  // blank of the new row
    EXPECT_EQ(pc.row_text(1).substr(0, 7), "outside");
    EXPECT_EQ(pc.row_text(9).substr(4, 4), "    ");
    EXPECT_EQ(pc.cursor_row(), 12);
}

TEST(Console, WritingTheLastCellOfTheViewportScrollsAtOnce) {
    Pc pc;
    con_window(1, 24, 80, 25);
    // Viewport position 80, 2 is screen cell 80, 25. Writing there scrolls at once, so 'Z' is
    // found one row higher and the cursor waits at the start of row 25.
    con_gotoxy(80, 2);
    con_putch('Z');
    EXPECT_EQ(pc.ch(80, 24), 'Z');
    EXPECT_EQ(pc.cursor_column(), 1);
    EXPECT_EQ(pc.cursor_row(), 25);
}

TEST(Console, WindowAndGotoxyIgnoreBadCoordinates) {
    Pc pc;
    con_window(10, 5, 20, 8);
    // Each bad call has to leave the whole window of the line above in force, not just the edge
    // that is out of range.
    con_window(0, 1, 5, 5);   // left below 1
    con_window(5, 1, 81, 5);  // right past the screen
    con_window(6, 1, 5, 5);   // left after right
    con_window(1, 3, 5, 26);  // bottom past the screen
    con_info info{};
    con_getinfo(&info);
    EXPECT_EQ(info.view_left, 10);
    EXPECT_EQ(info.view_bottom, 8);
    con_gotoxy(3, 2);
    con_gotoxy(12, 1);  // past the viewport's width of 11
    con_gotoxy(1, 5);   // past its height of 4
    con_gotoxy(0, 1);
    // Left from gotoxy(3, 2): column 10 + 3 - 1 = 12 and row 5 + 2 - 1 = 6. The three calls after
    // it changed nothing.
    EXPECT_EQ(pc.cursor_column(), 12);
    EXPECT_EQ(pc.cursor_row(), 6);
}

TEST(Console, ClrscrBlanksTheViewportOnly) {
    Pc pc;
    for (int i = 0; i < 25; ++i)
        con_puts("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    // The viewport is three columns by two rows, from 3, 3 to 5, 4. The cells checked for 'x'
    // touch its left, right and lower edges, so clearing one column or row too many is noticed.
    con_window(3, 3, 5, 4);
    con_textattr(0x70);
    // Moves the cursor to screen cell 4, 4 so that its return to the top left is a real change.
    con_gotoxy(2, 2);
    con_clrscr();
    EXPECT_EQ(pc.cell(3, 3), 0x7020);
    EXPECT_EQ(pc.cell(5, 4), 0x7020);
    EXPECT_EQ(pc.ch(2, 3), 'x');
    EXPECT_EQ(pc.ch(6, 4), 'x');
    EXPECT_EQ(pc.ch(3, 5), 'x');
    EXPECT_EQ(pc.cursor_column(), 3);
    EXPECT_EQ(pc.cursor_row(), 3);
}

// Coordinates are 1-based and include both corners, so 80, 25, 80, 25 is a single cell. A result
// of 1 means copied, 0 refused.
struct RectCase {
    int16_t left, top, right, bottom;
    int16_t result;
};

const RectCase kRectCases[] = {
    {1, 1, 80, 25, 1}, {80, 25, 80, 25, 1}, {5, 5, 5, 5, 1},   {0, 1, 10, 10, 0}, {1, 0, 10, 10, 0},
    {1, 1, 81, 10, 0}, {1, 1, 10, 26, 0},   {10, 1, 9, 10, 0}, {1, 10, 10, 9, 0}, {-1, 1, 10, 10, 0},
};

TEST(Console, GettextAndPuttextCopyOnlyRectanglesOnTheScreen) {
    Pc pc;
    for (const RectCase& c : kRectCases) {
        // A full screen takes 80 * 25 * 2 = 4000 bytes. The 0xAA filling shows whether a refused
        // call wrote to the start of the buffer.
        std::array<uint8_t, 80 * 25 * 2 + 2> buf;
        buf.fill(0xAA);
        EXPECT_EQ(con_gettext(c.left, c.top, c.right, c.bottom, buf.data()), c.result)
            << c.left << "," << c.top << "," << c.right << "," << c.bottom;
        if (c.result == 0) {
            EXPECT_EQ(buf[0], 0xAA) << "nothing copied";
        }
        // For an accepted rectangle this puts back what was just read, so the screen stays the
        // same for the next case.
        EXPECT_EQ(con_puttext(c.left, c.top, c.right, c.bottom, buf.data()), c.result);
    }
}

TEST(Console, GettextGivesCharacterThenAttributeRowByRow) {
    Pc pc;
    con_textattr(0x1F);
    con_puts("ab");
    con_gotoxy(1, 2);
    con_textattr(0x4E);
    con_puts("cd");
    uint8_t buf[8];
    ASSERT_EQ(con_gettext(1, 1, 2, 2, buf), 1);
    const uint8_t expected[8] = {'a', 0x1F, 'b', 0x1F, 'c', 0x4E, 'd', 0x4E};
    EXPECT_EQ(0, memcmp(buf, expected, 8));
    const uint8_t put[4] = {'X', 0x70, 'Y', 0x07};
    // Writes the last cell of the screen, where con_putch would scroll; both cells must still be
    // in row 25.
    ASSERT_EQ(con_puttext(79, 25, 80, 25, put), 1);
    EXPECT_EQ(pc.cell(79, 25), 0x7000 | 'X');
    EXPECT_EQ(pc.cell(80, 25), 0x0700 | 'Y');
}

TEST(Console, GetinfoFillsTheFieldsInOrder) {
    Pc pc;
    con_window(3, 4, 70, 20);
    con_textattr(0x1F);
    con_gotoxy(5, 6);
    con_info info{};
    con_getinfo(&info);
    // The cursor is given relative to the viewport: 5, 6 here is screen cell 7, 9. The size check
    // makes sure there is no padding, so memcmp compares real fields throughout.
    const uint8_t expected[] = {3, 4, 70, 20, 0x1F, 0x07, 3, 25, 80, 5, 6};
    static_assert(sizeof(con_info) == sizeof expected);
    EXPECT_EQ(0, memcmp(&info, expected, sizeof expected));
}

TEST(Console, CursorTypesAndShapes) {
    Pc pc;
    EXPECT_TRUE(pc.cursor_visible());
    con_cursor(CON_CURSOR_HIDDEN);
    EXPECT_FALSE(pc.cursor_visible());
    con_cursor(CON_CURSOR_SOLID);
    EXPECT_TRUE(pc.cursor_visible());
    EXPECT_EQ(pc.cursor_start(), 0);
    EXPECT_EQ(pc.cursor_end(), 15);
    con_cursor(CON_CURSOR_NORMAL);
    EXPECT_EQ(pc.cursor_start(), 14);
    EXPECT_EQ(pc.cursor_end(), 15);
    // The colour cell has 16 scan lines: the field editor's shapes show, and
    // 16-16 lies below the cell.
    struct Shape {
        uint8_t start, end;
        bool visible;
    } shapes[] = {{0x26, 7, false}, {12, 14, true}, {5, 14, true}, {16, 16, false}, {15, 15, true}};
    // Lines count from 0, so 15-15 is the last line of the cell and still shows, while 16-16 is
    // just below it.
    for (const Shape& s : shapes) {
        video_cursor_shape(s.start, s.end);
        EXPECT_EQ(pc.cursor_visible(), s.visible) << int(s.start) << "-" << int(s.end);
    }
    // Depends on the order of the table: the last shape set was 15-15.
    EXPECT_EQ(peek8(0x40, 0x61), 15);
}

TEST(Console, MonochromeCellHasFourteenScanLines) {
    Options o;
    o.mono = true;
    Pc pc(o);
    video_cursor_shape(12, 13);
    EXPECT_TRUE(pc.cursor_visible());
    video_cursor_shape(14, 14);
    EXPECT_FALSE(pc.cursor_visible());
}

TEST(Console, SetModeClearsTheScreenAndResetsTheConsole) {
    Pc pc;
    con_window(10, 10, 20, 20);
    con_puts("text");
    // Overwrites the mode byte so that the 3 read back below must come from video_set_mode and not
    // from the start state.
    poke8(0x40, 0x49, 0);
    video_set_mode(3);
    EXPECT_EQ(pc.video_mode(), 3);
    EXPECT_EQ(pc.row_text(10), std::string(80, ' '));
    EXPECT_EQ(pc.cursor_column(), 1);
    EXPECT_EQ(pc.cursor_row(), 1);
    con_info info{};
    con_getinfo(&info);
    EXPECT_EQ(info.view_left, 1);
    EXPECT_EQ(info.view_bottom, 25);
}

TEST(Console, MonochromeAdapterUsesSegmentB000AndPort3B4) {
    Options o;
    o.mono = true;
    Pc pc(o);
    EXPECT_EQ(peek16(0x40, 0x63), 0x3B4);
    con_putch('M');
    // Offset 0 of the segment is the character byte of the top left cell; its attribute follows at
    // offset 1.
    EXPECT_EQ(peek8(0xB000, 0), 'M');
    EXPECT_EQ(pc.video_mode(), 7);
}

TEST(Console, ColourAdapterUsesSegmentB800AndPort3D4) {
    Pc pc;
    EXPECT_EQ(peek16(0x40, 0x63), 0x3D4);
    con_putch('C');
    EXPECT_EQ(peek8(0xB800, 0), 'C');
}

// ---- standard output

TEST(StandardOutput, RedirectedWritesBytesWithCrLf) {
    Pc pc;
    out_puts("one\ntwo");
    out_puts("Hoardix error !\a\r\n");
    // Every "\n" becomes CR LF and each call adds a line end. A CR already in front of "\n" is
    // kept, which gives "\r\r\n", and the bell is captured as a byte without a beep.
    EXPECT_EQ(pc.out(), "one\r\ntwo\r\nHoardix error !\a\r\r\n\r\n");
    EXPECT_EQ(pc.row_text(1), std::string(80, ' '));
    EXPECT_EQ(pc.beeps(), 0);
}

TEST(StandardOutput, OnTheConsoleTeletypesKeepingAttributesAndIgnoringTheViewport) {
    Options o;
    o.stdout_is_console = true;
    Pc pc(o);
    con_textattr(0x1F);
    con_puts("AAAAAA");
    con_window(30, 10, 40, 12);
    con_gotoxy(1, 1);  // screen column 30, row 10
    // 'x' and 'y' land in columns 30 and 31 of row 10. CR goes to column 1 of the screen, not to
    // the viewport's edge at 30, the tab is stored as a character there, and 'z' follows in column
    // 2.
    out_puts("xy\r\tz\a");
    EXPECT_EQ(pc.out(), "");
    EXPECT_EQ(pc.ch(30, 10), 'x');
    EXPECT_EQ(pc.ch(1, 10), '\t');
    EXPECT_EQ(pc.ch(2, 10), 'z');
    EXPECT_EQ(pc.attr(30, 10), 0x07);  // cells keep their attribute
    EXPECT_EQ(pc.beeps(), 1);
    EXPECT_EQ(pc.cursor_column(), 1);  // the line end
    EXPECT_EQ(pc.cursor_row(), 11);
    // Setting the window also moves the cursor to its top left, so "BB" overwrites the first two
    // A's and takes over their attribute 0x1F.
    con_window(1, 1, 80, 25);
    out_puts("BB");
    EXPECT_EQ(pc.cell(1, 1), 0x1F00 | 'B');
}

TEST(StandardOutput, OnTheConsoleScrollsTheWholeScreenAtTheLastRow) {
    Options o;
    o.stdout_is_console = true;
    Pc pc(o);
    con_gotoxy(1, 25);
    con_puts("last");
    con_gotoxy(1, 1);
    con_puts("first");
    con_window(1, 25, 80, 25);
    con_gotoxy(5, 1);
    // "more" follows "last" in row 25, and the line end then scrolls. The viewport is row 25
    // alone, so finding the text in row 24 and "first" gone from row 1 proves that the whole
    // screen moved.
    out_puts("more");
    EXPECT_EQ(pc.row_text(24).substr(0, 8), "lastmore");
    EXPECT_EQ(pc.row_text(25), std::string(80, ' '));
    EXPECT_EQ(pc.row_text(1).substr(0, 5), std::string(5, ' '));
    EXPECT_EQ(pc.cursor_row(), 25);
}

TEST(Speaker, RecordsTonesAndIgnoresFrequenciesUpTo18) {
    Pc pc;
    snd_tone(440);
    snd_tone(18);
    snd_tone(0);
    snd_off();
    snd_tone(19);
    // The three changes are 440, the 0 from snd_off and 19; snd_tone(18) and snd_tone(0) leave no
    // entry.
    ASSERT_EQ(pc.tones().size(), 3u);
    EXPECT_EQ(pc.tones()[0].hz, 440);
    EXPECT_EQ(pc.tones()[1].hz, 0);
    EXPECT_EQ(pc.tones()[2].hz, 19);
}

TEST(Speaker, ASweepOfToneStepsIsOneBellAndBeepsAreOneEach) {
    Pc pc;
    for (int sweep = 0; sweep < 2; ++sweep) {
        for (uint16_t hz = 50; hz < 3000; ++hz) snd_tone(hz);
        snd_off();
    }
    EXPECT_EQ(pc.bells(), 2);
    snd_off();  // already off: no sound
    con_puts("\a\a");
    EXPECT_EQ(pc.bells(), 4);
    // Each sweep logs 2950 tones, 50 to 2999, and one off, which makes 2951. The one more is the
    // repeated snd_off, which is logged although it sounds no bell.
    EXPECT_EQ(pc.tones().size(), 2u * 2951 + 1);
}

TEST(Speaker, TheLogKeepsTheLatestChangesInOrder) {
    Pc pc;
    // Fills the log twice and 123 entries more, so the oldest entry kept does not fall on a
    // multiple of its size.
    const std::size_t total = pc::Speaker::kLogSize * 2 + 123;
    for (std::size_t i = 0; i < total; ++i) snd_tone(static_cast<uint16_t>(100 + i % 5000));
    const auto& tones = pc.tones();
    ASSERT_EQ(tones.size(), pc::Speaker::kLogSize);
    for (std::size_t i = 0; i < tones.size(); ++i) {
        // Index of the kept tone in the full sequence: entry 0 is number kLogSize + 123, and the
        // last is total - 1.
        const std::size_t nth = total - tones.size() + i;
        ASSERT_EQ(tones[i].hz, 100 + nth % 5000) << i;
    }
}

}  // namespace
