/*
 * Checks the direct screen writes against an emulated PC: which video segment is chosen, where a
 * cell lands, how fills repeat and what a monochrome display does to their attributes. Each body
 * runs inside run(), and the results are read afterwards from pc_, from video_segment or from
 * locals the body filled. The fixture sets video_segment to 0 around each test, so a body either
 * calls screen_choose_segment first or depends on the call under test to choose.
 */
#include <cstring>
#include <ostream>
#include <string>

#include "platform/far.h"
#include "textwin/screen.h"
#include "textwin/window.h"
#include "textwin_fixture.h"

namespace textwin_test {
namespace {

using pc::test::Options;

class ScreenTest : public TextwinTest {};

class MonoScreenTest : public TextwinTest {
  protected:
    MonoScreenTest() : TextwinTest(Options{.mono = true}) {}
};

// Both windows are created in one run because the choice is kept in a global: the first win_create
// finds 0 and chooses, the second finds a segment already set and must keep it, although the port
// word now names a monochrome adapter.
TEST_F(ScreenTest, FirstWindowChoosesColourSegmentAndKeepsIt) {
    uint16_t after_first = 0;
    uint16_t after_second = 0;
    run([&] {
        Window* a = win_create(10, 5, 20, 8, 1, 0x1F00, nullptr, 0, 1, 15);
        after_first = video_segment;
        // A later change of the adapter's port does not move the segment.
        poke16(0x40, 0x63, 0x3B4);
        Window* b = win_create(10, 5, 20, 8, 1, 0x1F00, nullptr, 0, 1, 15);
        after_second = video_segment;
        win_destroy(b);
        win_destroy(a);
    });
    EXPECT_EQ(after_first, VIDEO_SEG_COLOUR);
    EXPECT_EQ(after_second, VIDEO_SEG_COLOUR);
}

TEST_F(MonoScreenTest, MonochromePortChoosesMonoSegment) {
    uint16_t chosen = 0;
    run([&] {
        win_destroy(win_create(10, 5, 20, 8, 1, 0x1F00, nullptr, 0, 1, 15));
        chosen = video_segment;
    });
    EXPECT_EQ(chosen, VIDEO_SEG_MONO);
}

// Columns and rows count from 1 and a cell takes two bytes, so column 80, row 25 lies at (24 * 80
// + 79) * 2 = 3998. The attribute is the high byte and the character the low one: 0x1F00 with 'A'
// (0x41) gives 0x1F41.
TEST_F(ScreenTest, PutCellStoresOneWordAtTheCellAddress) {
    uint16_t first = 0;
    uint16_t last = 0;
    run([&] {
        screen_choose_segment();
        screen_put_cell('A', 1, 1, 0x1F00);
        screen_put_cell('A', 80, 25, 0x1F00);
        first = peek16(VIDEO_SEG_COLOUR, 0);
        last = peek16(VIDEO_SEG_COLOUR, 3998);
    });
    EXPECT_EQ(first, 0x1F41);
    EXPECT_EQ(last, 0x1F41);
    EXPECT_EQ(pc_.cell(1, 1), 0x1F41);
    EXPECT_EQ(pc_.cell(80, 25), 0x1F41);
    EXPECT_EQ(pc_.cell(2, 1), pc_.cell(3, 1));  // neighbours untouched
    EXPECT_EQ(screen_cell_offset(80, 25), 3998);
}

// No screen_choose_segment here: the fill has to replace the 0 left by the fixture by itself
// before it writes.
TEST_F(ScreenTest, ScreenOperationsBeforeAnyWindowChooseTheSegment) {
    run([] { screen_fill_char('*', 0x1F00); });
    EXPECT_EQ(video_segment, VIDEO_SEG_COLOUR);
    EXPECT_EQ(pc_.cell(1, 1), 0x1F2A);
    EXPECT_EQ(pc_.cell(80, 25), 0x1F2A);
}

struct FillTextCase {
    const char* name;
    const char* text;
    friend std::ostream& operator<<(std::ostream& os, const FillTextCase& c) { return os << c.name; }
};

class FillTextTest : public TextwinTest, public ::testing::WithParamInterface<FillTextCase> {};

// Each cell i carries character i mod (length + 1) of the text, its
// terminating NUL included.
TEST_P(FillTextTest, PatternRunsOnAcrossRowsWithTheNulCell) {
    const std::string text = GetParam().text;
    run([&] {
        screen_choose_segment();
        screen_fill_text(text.c_str(), 0x7F00);
    });
    // The NUL takes a cell too, so "INSTALL " repeats every 9 cells. The empty text has period 1,
    // which makes every cell a NUL.
    const size_t period = text.size() + 1;
    for (int i = 0; i < 2000; ++i) {
        const int column = i % 80 + 1;
        const int row = i / 80 + 1;
        const size_t at = static_cast<size_t>(i) % period;
        const uint8_t expected = at < text.size() ? static_cast<uint8_t>(text[at]) : 0;
        ASSERT_EQ(pc_.cell(column, row), 0x7F00 | expected) << "cell " << column << "," << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, FillTextTest,
                         ::testing::Values(FillTextCase{"backdrop", "INSTALL "}, FillTextCase{"empty", ""},
                                           FillTextCase{"one_letter", "X"}),
                         CaseName{});

// A row of 80 cells holds 8 periods of 9 and 8 cells more. Row 2 therefore starts at position 8,
// the NUL, and row 3 at 160 mod 9 = 7, the trailing space. row_text shows a NUL as a blank, so
// cell() is needed to tell them apart.
TEST_F(ScreenTest, BackdropRowsShiftOneColumnRight) {
    run([] {
        screen_choose_segment();
        screen_fill_text("INSTALL ", 0x7F00);
    });
    EXPECT_EQ(pc_.row_text(1).substr(0, 18), "INSTALL  INSTALL  ");
    EXPECT_EQ(pc_.cell(9, 1), 0x7F00);
    EXPECT_EQ(pc_.cell(1, 2), 0x7F00);  // row 2 begins with the NUL cell
    EXPECT_EQ(pc_.row_text(2).substr(0, 10), " INSTALL  ");
    EXPECT_EQ(pc_.row_text(3).substr(0, 11), "  INSTALL  ");
}

TEST_F(ScreenTest, ColourFillsKeepTheirAttribute) {
    run([] {
        screen_choose_segment();
        screen_fill_char('#', 0x1F00);
    });
    EXPECT_EQ(pc_.cell(40, 12), 0x1F23);
}

struct MonoCase {
    const char* name;
    bool text;  // screen_fill_text instead of screen_fill_char
    uint16_t attr;
    uint8_t expected;
    friend std::ostream& operator<<(std::ostream& os, const MonoCase& c) { return os << c.name; }
};

class MonoFillTest : public TextwinTest, public ::testing::WithParamInterface<MonoCase> {
  protected:
    MonoFillTest() : TextwinTest(Options{.mono = true}) {}
};

TEST_P(MonoFillTest, MonochromeRuleTurnsAttributesToReverseVideo) {
    const MonoCase c = GetParam();
    run([&] {
        screen_choose_segment();
        if (c.text) {
            screen_fill_text("AB", c.attr);
        } else {
            screen_fill_char('#', c.attr);
        }
    });
    for (int row : {1, 13, 25}) {
        for (int column : {1, 41, 80}) EXPECT_EQ(pc_.attr(column, row), c.expected) << column << "," << row;
    }
    EXPECT_EQ(pc_.ch(1, 1), c.text ? 'A' : '#');
}

INSTANTIATE_TEST_SUITE_P(Attributes, MonoFillTest,
                         ::testing::Values(MonoCase{"char_colour", false, 0x1F00, 0x70},
                                           MonoCase{"char_normal", false, 0x0700, 0x07},
                                           MonoCase{"text_backdrop", true, 0x7F00, 0x70},
                                           MonoCase{"text_normal", true, 0x0700, 0x07}),
                         CaseName{});

// screen_put_cell stores the attribute as given, unlike the fills, so a caller must pass
// monochrome attributes itself, as win_create arranges for frame and title.
TEST_F(MonoScreenTest, PutCellIgnoresTheMonochromeRule) {
    run([] {
        screen_choose_segment();
        screen_put_cell('A', 5, 5, 0x1F00);
    });
    EXPECT_EQ(pc_.cell(5, 5), 0x1F41);
}

}  // namespace
}  // namespace textwin_test
