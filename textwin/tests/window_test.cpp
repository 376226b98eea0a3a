/*
 * Runs windows through create, open, shadow, close and destroy on an emulated PC and compares
 * whole screens and console states taken between the steps. The snapshots are locals filled inside
 * run() and checked after it, when the window record and its buffer are already freed. Most bodies
 * paint a patterned backdrop first, so that a cell restored to the wrong place shows up as a
 * difference. win_create comes before the painting in these bodies, and it also chooses the video
 * segment.
 */
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/testing/pc_harness.h"
#include "textwin/screen.h"
#include "textwin/window.h"
#include "textwin_fixture.h"

namespace textwin_test {
namespace {

using pc::test::Options;
using Screen = std::vector<uint16_t>;

constexpr const char* kTitle = " KALDRIX INSTALL ";

// Turns 1-based coordinates into an index of the row-by-row snapshot, 80 cells to a row: column 9,
// row 11 is 10 * 80 + 8 = 808. There is no range check, so callers must stay within 1-80 and 1-25.
uint16_t at(const Screen& s, int column, int row) { return s[static_cast<size_t>((row - 1) * 80 + column - 1)]; }
uint8_t attr_at(const Screen& s, int column, int row) { return static_cast<uint8_t>(at(s, column, row) >> 8); }
uint8_t ch_at(const Screen& s, int column, int row) { return static_cast<uint8_t>(at(s, column, row) & 0xFF); }

bool inside(int column, int row, int left, int top, int right, int bottom) {
    return column >= left && column <= right && row >= top && row <= bottom;
}

// The corners give the inner area, 63 columns by 3 rows; the frame is drawn one cell outside it.
// Background 1 and foreground 15 make the text attribute 0x1F.
Window* installer_window() { return win_create(10, 12, 72, 14, 2, 0x1F00, kTitle, 0x4E00, 1, 15); }

// The pattern repeats every 9 cells, which does not divide 80, so neighbouring rows differ and a
// rectangle put back one row off would be noticed.
void paint_backdrop() { screen_fill_text("INSTALL ", 0x7F00); }

class WindowTest : public TextwinTest {
  protected:
    Screen screen() const { return pc_.screen(); }
    std::vector<uint16_t> rect_cells(int left, int top, int right, int bottom) const {
        std::vector<uint16_t> cells;
        for (int r = top; r <= bottom; ++r) {
            for (int c = left; c <= right; ++c) cells.push_back(pc_.cell(c, r));
        }
        return cells;
    }
};

// The installer's dialog: frame, title, shadow and saved rectangle while it
// is open, and the screen and console exactly as before once destroyed.
TEST_F(WindowTest, InstallerWindowOpensShadowsAndDestroysCleanly) {
    Screen before, open, after;
    con_info info_before{}, info_open{}, info_after{};
    std::vector<uint8_t> expected_saved, saved;
    uint16_t saved_size = 0;
    run([&] {
        Window* w = installer_window();
        // A failed ASSERT returns from this lambda alone; the expectations after run() are still
        // evaluated on whatever was captured.
        ASSERT_NE(w, nullptr);
        paint_backdrop();
        con_gotoxy(5, 3);
        before = screen();
        info_before = console_state();
        // Read before win_open, since it must hold what the window is about to cover: one cell
        // left and above for the frame, three columns right and two rows below for frame and
        // shadow.
        expected_saved = rect_bytes(9, 11, 75, 16);
        win_open(w);
        win_shadow(w);
        open = screen();
        info_open = console_state();
        saved_size = win_saved_size(w);
        ASSERT_NE(w->saved, nullptr);
        // Copied while the window is open, because win_destroy closes it and frees the buffer.
        saved.assign(w->saved, w->saved + saved_size);
        win_destroy(w);
        after = screen();
        info_after = console_state();
    });
    // 6 rows (11-16) of 67 columns (9-75) at 2 bytes a cell make 804.
    EXPECT_EQ(saved_size, 804);
    EXPECT_EQ(saved, expected_saved);

    // Frame: columns 9-73, rows 11-15, double line in 0x1F.
    EXPECT_EQ(at(open, 9, 11), 0x1FC9);
    EXPECT_EQ(at(open, 73, 11), 0x1FBB);
    EXPECT_EQ(at(open, 9, 15), 0x1FC8);
    EXPECT_EQ(at(open, 73, 15), 0x1FBC);
    for (int r = 12; r <= 14; ++r) {
        EXPECT_EQ(at(open, 9, r), 0x1FBA);
        EXPECT_EQ(at(open, 73, r), 0x1FBA);
    }
    for (int c = 10; c <= 72; ++c) {
        EXPECT_EQ(at(open, c, 15), 0x1FCD) << c;
        if (c < 32 || c > 48) {
            EXPECT_EQ(at(open, c, 11), 0x1FCD) << c;
        }
    }
    // Title over the top edge, columns 32-48 in 0x4E.
    for (int i = 0; i < 17; ++i) EXPECT_EQ(at(open, 32 + i, 11), 0x4E00 | static_cast<uint8_t>(kTitle[i])) << i;
    // Inner area cleared in the text attribute.
    for (int r = 12; r <= 14; ++r) {
        for (int c = 10; c <= 72; ++c) {
            EXPECT_EQ(ch_at(open, c, r), ' ');
            EXPECT_EQ(attr_at(open, c, r), 0x1F);
        }
    }
    // Shadow: columns 74-75 of rows 12-15 and columns 11-75 of row 16, the
    // characters kept and the backdrop's 0x7F darkened to 0x0F.
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            // The window and its frame were checked above; what remains is either shadow or
            // untouched backdrop.
            if (inside(c, r, 9, 11, 73, 15)) continue;
            const bool shadow = inside(c, r, 74, 12, 75, 15) || inside(c, r, 11, 16, 75, 16);
            if (shadow) {
                EXPECT_EQ(ch_at(open, c, r), ch_at(before, c, r)) << c << "," << r;
                EXPECT_EQ(attr_at(open, c, r), 0x0F) << c << "," << r;
            } else {
                EXPECT_EQ(at(open, c, r), at(before, c, r)) << c << "," << r;
            }
        }
    }
    // The shadow is offset from the frame: its right strip starts one row below the frame's top,
    // its bottom strip two columns right of the frame's left edge, so these two cells keep the
    // backdrop.
    EXPECT_EQ(attr_at(open, 74, 11), 0x7F);
    EXPECT_EQ(attr_at(open, 10, 16), 0x7F);

    EXPECT_EQ(info_open.view_left, 10);
    EXPECT_EQ(info_open.view_top, 12);
    EXPECT_EQ(info_open.view_right, 72);
    EXPECT_EQ(info_open.view_bottom, 14);
    EXPECT_EQ(info_open.attr, 0x1F);

    EXPECT_EQ(after, before);
    EXPECT_EQ(info_after.view_left, info_before.view_left);
    EXPECT_EQ(info_after.view_top, info_before.view_top);
    EXPECT_EQ(info_after.view_right, info_before.view_right);
    EXPECT_EQ(info_after.view_bottom, info_before.view_bottom);
    EXPECT_EQ(info_after.attr, info_before.attr);
    // The cursor goes to the restored viewport's top left, not back to 5,3.
    EXPECT_EQ(info_after.cursor_x, 1);
    EXPECT_EQ(info_after.cursor_y, 1);
    EXPECT_EQ(pc_.cursor_column(), 1);
    EXPECT_EQ(pc_.cursor_row(), 1);
}

// The two cases sit on either side of the limit right + 3 < 80: 76 gives 79 and has a shadow, 77
// gives 80 and has none.
struct EdgeCase {
    const char* name;
    int16_t right;
    bool shadow;
    int last_saved_column;
    friend std::ostream& operator<<(std::ostream& os, const EdgeCase& c) { return os << c.name; }
};

class RightEdgeTest : public WindowTest, public ::testing::WithParamInterface<EdgeCase> {};

// Column 79 lies in the saved rectangle only when the shadow fits.
TEST_P(RightEdgeTest, ShadowAndSavedColumnsFollowTheRightEdge) {
    const EdgeCase e = GetParam();
    Screen before, open, after;
    std::vector<uint8_t> expected_saved, saved;
    run([&] {
        Window* w = win_create(60, 5, e.right, 8, 1, 0x1F00, nullptr, 0, 1, 15);
        paint_backdrop();
        before = screen();
        // The saved rectangle ends two rows below the inner area with a shadow, and one row below
        // it, at the frame, without.
        const int bottom_row = e.shadow ? 10 : 9;
        expected_saved = rect_bytes(59, 4, e.last_saved_column, bottom_row);
        win_open(w);
        win_shadow(w);
        open = screen();
        // Takes the length from the expected rectangle, not from win_saved_size, which counts the
        // shadow's cells even when there is none. For right 77 the rectangle fills 20 * 6 * 2 =
        // 240 bytes, while the size function gives 308.
        saved.assign(w->saved, w->saved + expected_saved.size());
        screen_put_cell('#', 79, 6, 0x4E00);  // beside or under the window
        win_close(w);
        after = screen();
        win_destroy(w);
    });
    EXPECT_EQ(saved, expected_saved);
    // Column right + 2 is the first one past the frame: 78 in the first case, 79 in the second.
    EXPECT_EQ(attr_at(open, e.right + 2, 6), e.shadow ? 0x0F : 0x7F);
    EXPECT_EQ(attr_at(open, 79, 7), e.shadow ? 0x0F : 0x7F);
    EXPECT_EQ(at(open, 80, 6), at(before, 80, 6));
    // With a shadow, column 79 belongs to the saved rectangle and closing undoes the '#'. Without
    // one it lies outside, so the '#' (0x23) stays with its 0x4E.
    EXPECT_EQ(at(after, 79, 6), e.shadow ? at(before, 79, 6) : 0x4E23);
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            if (c == 79 && r == 6) continue;
            EXPECT_EQ(at(after, c, r), at(before, c, r)) << c << "," << r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, RightEdgeTest,
                         ::testing::Values(EdgeCase{"right_76", 76, true, 79}, EdgeCase{"right_77", 77, false, 78}),
                         CaseName{});

// Style 0 changes only the drawing. The saved rectangle keeps its full size of 804 bytes, and the
// shadow stands where it would beside a frame.
TEST_F(WindowTest, StyleZeroDrawsNeitherFrameNorTitleButStillClearsAndShadows) {
    Screen before, open, after;
    uint16_t size = 0;
    run([&] {
        Window* w = win_create(10, 12, 72, 14, 0, 0x1F00, kTitle, 0x4E00, 1, 15);
        paint_backdrop();
        before = screen();
        win_open(w);
        win_shadow(w);
        open = screen();
        size = win_saved_size(w);
        win_destroy(w);
        after = screen();
    });
    EXPECT_EQ(size, 804);
    for (int r = 11; r <= 15; ++r) {
        for (int c = 9; c <= 73; ++c) {
            // The clear is confined to the viewport, so the ring where a frame would go still
            // shows the backdrop, even though a title was passed.
            if (inside(c, r, 10, 12, 72, 14)) {
                EXPECT_EQ(at(open, c, r), 0x1F20) << c << "," << r;
            } else {
                EXPECT_EQ(at(open, c, r), at(before, c, r)) << c << "," << r;
            }
        }
    }
    EXPECT_EQ(attr_at(open, 74, 12), 0x0F);
    EXPECT_EQ(attr_at(open, 75, 16), 0x0F);
    EXPECT_EQ(attr_at(open, 11, 16), 0x0F);
    EXPECT_EQ(after, before);
}

struct ShadeCase {
    uint8_t attr;
    uint8_t shaded;
};

// Shading keeps the character; a foreground stays on black, a cell without
// one gets its bits 4-7 as foreground (blink included, 0x80 -> 0x08).
TEST_F(WindowTest, ShadeRuleDarkensEachAttribute) {
    const ShadeCase cases[] = {{0x7F, 0x0F}, {0x70, 0x07}, {0x1E, 0x0E}, {0x9F, 0x0F},
                               {0x00, 0x00}, {0xF0, 0x0F}, {0x80, 0x08}, {0x40, 0x04}};
    const int n = static_cast<int>(std::size(cases));
    run([&] {
        Window* w = win_create(10, 5, 30, 8, 1, 0x1F00, nullptr, 0, 1, 15);
        screen_fill_char('.', 0x0700);
        // Puts the cases side by side in columns 11-18 of row 10. For a window with left 10 and
        // bottom 8 that is the start of the bottom strip: it begins at left + 1 and lies on row
        // bottom + 2.
        for (int i = 0; i < n; ++i) {
            screen_put_cell(static_cast<uint8_t>('a' + i), static_cast<int16_t>(11 + i), 10,
                            static_cast<uint16_t>(cases[i].attr << 8));
        }
        win_shadow(w);  // on a closed window: the shadow only
        win_destroy(w);
    });
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(pc_.ch(11 + i, 10), 'a' + i);
        EXPECT_EQ(pc_.attr(11 + i, 10), cases[i].shaded) << "attr " << int(cases[i].attr);
    }
    EXPECT_EQ(pc_.attr(10, 10), 0x07);  // left of the bottom strip
    EXPECT_EQ(pc_.attr(34, 5), 0x07);   // right strip is columns 32-33
    EXPECT_EQ(pc_.attr(32, 4), 0x07);
    EXPECT_EQ(pc_.cell(9, 4), 0x072E);  // nothing drawn, window never opened
}

// Each window remembers the console state it found when opened, so closing in the reverse order of
// opening leads back step by step: from inner to outer, then from outer to the start. Closing
// outer first would put back a picture taken before inner existed.
TEST_F(WindowTest, NestedWindowsHandBackTheOuterConsole) {
    Screen outer_screen, after_inner, after_outer, before;
    con_info outer_info{}, inner_info{}, back_in_outer{}, back_outside{}, start{};
    run([&] {
        Window* outer = win_create(5, 3, 60, 20, 1, 0x1F00, nullptr, 0, 1, 15);
        Window* inner = win_create(10, 6, 30, 10, 2, 0x4F00, " in ", 0x4E00, 4, 14);
        paint_backdrop();
        // Sets an attribute that differs from both windows' own, so that the last check can tell a
        // restored 0x07 from a leftover 0x1F or 0x4E.
        con_textattr(0x07);
        before = screen();
        start = console_state();
        win_open(outer);
        con_gotoxy(3, 3);
        con_puts("outer text");
        outer_screen = screen();
        outer_info = console_state();
        win_open(inner);
        inner_info = console_state();
        // The shadow is drawn after the save but inside the saved rectangle, so win_close(inner)
        // removes it together with the window.
        win_shadow(inner);
        win_close(inner);
        after_inner = screen();
        back_in_outer = console_state();
        win_close(outer);
        after_outer = screen();
        back_outside = console_state();
        win_destroy(inner);
        win_destroy(outer);
    });
    EXPECT_EQ(inner_info.view_left, 10);
    EXPECT_EQ(inner_info.view_bottom, 10);
    // Background 4 and foreground 14 combine as 16 * 4 + 14 = 0x4E.
    EXPECT_EQ(inner_info.attr, 0x4E);
    EXPECT_EQ(after_inner, outer_screen);
    EXPECT_EQ(back_in_outer.view_left, 5);
    EXPECT_EQ(back_in_outer.view_top, 3);
    EXPECT_EQ(back_in_outer.view_right, 60);
    EXPECT_EQ(back_in_outer.view_bottom, 20);
    EXPECT_EQ(back_in_outer.attr, outer_info.attr);
    EXPECT_EQ(back_in_outer.attr, 0x1F);
    // The cursor is counted from the viewport's corner, so 1,1 here is column 5, row 3 of the
    // screen. It does not return to the end of the outer text.
    EXPECT_EQ(back_in_outer.cursor_x, 1);
    EXPECT_EQ(back_in_outer.cursor_y, 1);
    EXPECT_EQ(after_outer, before);
    EXPECT_EQ(back_outside.view_left, start.view_left);
    EXPECT_EQ(back_outside.view_right, start.view_right);
    EXPECT_EQ(back_outside.view_top, start.view_top);
    EXPECT_EQ(back_outside.view_bottom, start.view_bottom);
    EXPECT_EQ(back_outside.attr, 0x07);
}

TEST_F(WindowTest, OpeningAnOpenWindowOrClosingAClosedOneChangesNothing) {
    Screen open_once, open_twice, closed_once, closed_twice;
    uint8_t* first_buffer = nullptr;
    uint8_t* second_buffer = nullptr;
    con_info info_once{}, info_twice{};
    run([&] {
        Window* w = win_create(10, 5, 40, 9, 1, 0x1F00, " t ", 0x4E00, 1, 15);
        paint_backdrop();
        win_open(w);
        con_puts("kept");  // a second clear would wipe it
        open_once = screen();
        // The first buffer is still held during the second win_open, so a new allocation would
        // have to show another address.
        first_buffer = w->saved;
        win_open(w);
        second_buffer = w->saved;
        open_twice = screen();
        win_close(w);
        screen_put_cell('#', 12, 6, 0x4E00);  // a second restore would undo it
        closed_once = screen();
        info_once = console_state();
        win_close(w);
        closed_twice = screen();
        info_twice = console_state();
        win_destroy(w);
    });
    EXPECT_EQ(second_buffer, first_buffer);
    EXPECT_EQ(open_twice, open_once);
    EXPECT_EQ(closed_twice, closed_once);
    EXPECT_EQ(info_twice.view_right, info_once.view_right);
    EXPECT_EQ(info_twice.attr, info_once.attr);
    EXPECT_EQ(info_twice.cursor_x, info_once.cursor_x);
}

class MonoDisplayWindowTest : public TextwinTest {
  protected:
    MonoDisplayWindowTest() : TextwinTest(Options{.mono = true}) {}
};

// The colours passed to win_create are replaced while the record is filled in, so the later
// drawing needs no monochrome case of its own. The backdrop goes through the fill's rule instead
// and turns from 0x7F to 0x70.
TEST_F(MonoDisplayWindowTest, EveryWindowGetsMonochromeAttributes) {
    Window fields{};
    Screen open;
    run([&] {
        Window* w = win_create(10, 12, 72, 14, 2, 0x1F00, kTitle, 0x4E00, 1, 15);
        // A copy of the record, since win_destroy frees it before the checks run. Its saved
        // pointer is null at this point because the window has not been opened.
        fields = *w;
        paint_backdrop();
        win_open(w);
        win_shadow(w);
        open = pc_.screen();
        win_destroy(w);
    });
    EXPECT_EQ(fields.frame.attr, 0x0700);
    EXPECT_EQ(fields.title_attr, 0x7000);
    EXPECT_EQ(fields.text_attr, 0x0F);
    EXPECT_EQ(at(open, 9, 11), 0x07C9);
    EXPECT_EQ(at(open, 73, 13), 0x07BA);
    // The title starts at column 32 with its leading space (0x20); column 33 holds its first
    // letter, 0x4B.
    EXPECT_EQ(at(open, 32, 11), 0x7020);
    EXPECT_EQ(at(open, 33, 11), 0x704B);
    EXPECT_EQ(at(open, 40, 13), 0x0F20);
    EXPECT_EQ(attr_at(open, 74, 12), 0x07);  // backdrop 0x70 shaded
    EXPECT_EQ(attr_at(open, 40, 16), 0x07);
    EXPECT_EQ(attr_at(open, 40, 17), 0x70);
}

TEST_F(WindowTest, CreateCopiesTheStyleAndKeepsTheTitlePointer) {
    Window fields{};
    bool bad_style_refused = false;
    run([&] {
        Window* w = win_create(3, 4, 20, 9, 3, 0x2A00, kTitle, 0x4E00, 2, 7);
        fields = *w;
        win_destroy(w);
        // Styles run from 0 to 4, so 5 is the first number past the table.
        bad_style_refused = win_create(3, 4, 20, 9, 5, 0x2A00, nullptr, 0, 2, 7) == nullptr;
    });
    EXPECT_EQ(fields.left, 3);
    EXPECT_EQ(fields.top, 4);
    EXPECT_EQ(fields.right, 20);
    EXPECT_EQ(fields.bottom, 9);
    EXPECT_EQ(fields.frame.top_left, 0xD6);
    EXPECT_EQ(fields.frame.bottom_right, 0xBD);
    EXPECT_EQ(fields.frame.top_edge, 0xC4);
    EXPECT_EQ(fields.frame.left_edge, 0xBA);
    EXPECT_EQ(fields.frame.attr, 0x2A00);
    // Compares addresses, not text: the window refers to the caller's string, which must outlive
    // every drawing of the frame.
    EXPECT_EQ(fields.title, kTitle);
    EXPECT_EQ(fields.title_attr, 0x4E00);
    // Background 2 and foreground 7 combine as 16 * 2 + 7 = 0x27.
    EXPECT_EQ(fields.text_attr, 0x27);
    EXPECT_EQ(fields.flags, 0);
    EXPECT_EQ(fields.saved, nullptr);
    EXPECT_EQ(style_table[2].attr, 0);
    EXPECT_TRUE(bad_style_refused);
}

TEST_F(WindowTest, NoMemoryForTheRecordOrTheBuffer) {
    bool record_refused = false;
    // Starts with all bits set, so the check for a cleared WIN_OPEN fails unless the body really
    // stored the window's flags.
    uint16_t flags = 0xFFFF;
    bool buffer_null = false;
    con_info before{}, after{};
    std::vector<uint16_t> frame_row_before, frame_row_after;
    run([&] {
        // Hits the record's allocation in win_create. The next allocation works again, which lets
        // installer_window succeed; the second refusal below then hits the buffer in win_open.
        pc_.refuse_alloc(1);
        record_refused = win_create(10, 12, 72, 14, 2, 0x1F00, kTitle, 0x4E00, 1, 15) == nullptr;
        Window* w = installer_window();
        paint_backdrop();
        con_textattr(0x07);
        con_gotoxy(3, 2);
        before = console_state();
        frame_row_before = rect_cells(9, 11, 75, 11);
        pc_.refuse_alloc(1);
        win_open(w);
        after = console_state();
        frame_row_after = rect_cells(9, 11, 75, 11);
        flags = w->flags;
        buffer_null = w->saved == nullptr;
        win_destroy(w);
    });
    EXPECT_TRUE(record_refused);
    EXPECT_EQ(flags & WIN_OPEN, 0);
    EXPECT_TRUE(buffer_null);
    // The message begins at the cursor, column 3 of row 2, and has 21 characters, which is also
    // how far the cursor moves. Nothing else about the console may change, because win_open gives
    // up before touching attribute or viewport.
    EXPECT_EQ(pc_.row_text(2).substr(2, 21), "No space for buffer !");
    EXPECT_EQ(pc_.attr(3, 2), 0x07);
    EXPECT_EQ(frame_row_after, frame_row_before);  // no frame drawn
    EXPECT_EQ(after.view_left, before.view_left);
    EXPECT_EQ(after.view_right, before.view_right);
    EXPECT_EQ(after.attr, before.attr);
    EXPECT_EQ(after.cursor_x, before.cursor_x + 21);
}

// A window whose saved rectangle reaches below the screen: the console
// refuses both copies, the window opens and closes all the same.
TEST_F(WindowTest, RefusedSaveAndRestoreAreReportedAndIgnored) {
    uint16_t open_flags = 0, closed_flags = 0xFFFF;
    con_info open_info{}, closed_info{};
    std::string restore_row;
    run([&] {
        // With room for a shadow the saved rectangle ends at row 24 + 2 = 26, one below the
        // screen, while the frame's bottom edge still fits on row 25.
        Window* w = win_create(10, 22, 30, 24, 1, 0x1F00, nullptr, 0, 1, 15);
        screen_fill_char(' ', 0x0700);
        con_gotoxy(1, 1);
        win_open(w);
        open_flags = w->flags;
        open_info = console_state();
        win_close(w);
        closed_flags = w->flags;
        closed_info = console_state();
        // Since the restore was refused, the window's picture stays on the screen after closing,
        // with the message in its first inner row.
        restore_row = pc_.row_text(22);
        win_destroy(w);
    });
    // The save is tried before the window sets its viewport, so this message lands at the cursor
    // position set by the body, not inside the window.
    EXPECT_EQ(pc_.row_text(1).substr(0, 17), "Fail to save text");
    EXPECT_EQ(open_flags & WIN_OPEN, WIN_OPEN);
    EXPECT_EQ(open_info.view_left, 10);
    EXPECT_EQ(open_info.view_top, 22);
    // Written where the window's cursor stood, its top left.
    EXPECT_EQ(restore_row.substr(9, 20), "Fail to restore text");
    EXPECT_EQ(closed_flags & WIN_OPEN, 0);
    // Attribute and viewport are put back even though the screen contents could not be.
    EXPECT_EQ(closed_info.view_left, 1);
    EXPECT_EQ(closed_info.view_bottom, 25);
}

}  // namespace
}  // namespace textwin_test
