#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/heap.h"
#include "platform/host/testing/pc_harness.h"
#include "textwin/picklist.h"
#include "textwin/screen.h"
#include "textwin/window.h"
#include "textwin_fixture.h"

namespace textwin_test {
namespace {

using namespace pc::test;

const char* const kTen[] = {"ITEM0", "ITEM1", "ITEM2", "ITEM3", "ITEM4", "ITEM5",
                            "ITEM6", "ITEM7", "ITEM8", "ITEM9", nullptr};

// Inner area columns 20-39 (20 wide: three slots of 6), rows 5-6.
constexpr int16_t kLeft = 20, kTop = 5, kRight = 39, kBottom = 6;
// Attribute bytes as the screen holds them: 0x1F comes from the window's text colours 1 and 15,
// 0x4E from the 4 and 14 given to pick_create.
constexpr uint8_t kText = 0x1F, kHilite = 0x4E;

// The window is only created here. No test opens it itself, so the open window seen after Enter is
// the work of pick_run.
Window* list_window() { return win_create(kLeft, kTop, kRight, kBottom, 1, 0x1F00, nullptr, 0, 1, 15); }

// What the 3x2 page shows and where the highlight stands.
struct PageView {
    std::vector<std::string> slots;  // row by row, 5 characters each
    int hilite_col = 0, hilite_row = 0;
    // Counted so that a page with no highlight, or with two, differs from the expected view;
    // column and row alone keep just the last lit slot.
    int hilited_slots = 0;
    bool operator==(const PageView&) const = default;
};

class PickListTest : public TextwinTest {
  protected:
    // Reads the page back from the screen, not from the list's fields, so it must be called while
    // the window is still open.
    PageView page() const {
        PageView view;
        for (int r = 1; r <= 2; ++r) {
            for (int c = 1; c <= 3; ++c) {
                // Slots are 6 columns apart and start one column inside the window: c = 1, 2, 3
                // gives columns 21, 27 and 33. The sixth column of a slot is the gap and is not
                // read here.
                const int column = kLeft + (c - 1) * 6 + 1;
                const int row = kTop + r - 1;
                view.slots.push_back(pc_.row_text(row).substr(static_cast<size_t>(column - 1), 5));
                // A slot counts as highlighted only if all five of its cells have the highlight
                // attribute; a partly lit slot leaves the count short.
                bool lit = true;
                for (int i = 0; i < 5; ++i) {
                    const uint8_t a = pc_.attr(column + i, row);
                    if (a != kHilite) lit = false;
                    EXPECT_TRUE(a == kHilite || a == kText) << column + i << "," << row;
                }
                if (lit) {
                    view.hilite_col = c;
                    view.hilite_row = r;
                    ++view.hilited_slots;
                }
            }
        }
        return view;
    }
};

PageView view_of(std::vector<std::string> slots, int col, int row) { return PageView{std::move(slots), col, row, 1}; }

// One key press and the state it must lead to from the state of the step before, so steps cannot
// be reordered or removed without reworking those after them.
struct Step {
    const char* key_name;
    uint16_t key;
    int16_t chosen;  // what Enter returns after the key
    PageView shown;
};

// One list walked through the key table; after each key Enter reports the
// current item and the screen shows the page.
TEST_F(PickListTest, TenItemsInAThreeByTwoPage) {
    // The number in each name is the item in the first slot. Scrolling moves by one row of three
    // items; ten items fill four rows, so p6 is the last page and its final two slots are blank.
    const std::vector<std::string> p0 = {"ITEM0", "ITEM1", "ITEM2", "ITEM3", "ITEM4", "ITEM5"};
    const std::vector<std::string> p3 = {"ITEM3", "ITEM4", "ITEM5", "ITEM6", "ITEM7", "ITEM8"};
    const std::vector<std::string> p6 = {"ITEM6", "ITEM7", "ITEM8", "ITEM9", "     ", "     "};
    const std::vector<Step> steps = {
        {"down_within_page", KEY_DOWN, 3, view_of(p0, 1, 2)},
        {"down_scrolls", KEY_DOWN, 6, view_of(p3, 1, 2)},
        {"down_scrolls_to_end", KEY_DOWN, 9, view_of(p6, 1, 2)},
        {"down_at_end", KEY_DOWN, 9, view_of(p6, 1, 2)},
        {"right_on_last", KEY_RIGHT, 9, view_of(p6, 1, 2)},
        {"home", KEY_HOME, 0, view_of(p0, 1, 1)},
        {"left_in_column_1", KEY_LEFT, 0, view_of(p0, 1, 1)},
        {"up_on_first_page", KEY_UP, 0, view_of(p0, 1, 1)},
        {"end_from_first_page", KEY_END, 9, view_of(p6, 1, 2)},
        {"up_within_page", KEY_UP, 6, view_of(p6, 1, 1)},
        {"right", KEY_RIGHT, 7, view_of(p6, 2, 1)},
        {"up_scrolls_back", KEY_UP, 4, view_of(p3, 2, 1)},
        {"down_within_page_2", KEY_DOWN, 7, view_of(p3, 2, 2)},
        {"right_in_row_2", KEY_RIGHT, 8, view_of(p3, 3, 2)},
        // Nothing lies below item 8: the highlight steps up before the
        // page scrolls, and lands on item 8 again.
        {"down_without_item_below", KEY_DOWN, 8, view_of(p6, 3, 1)},
        {"left", KEY_LEFT, 7, view_of(p6, 2, 1)},
        {"pgdn_ignored", KEY_PGDN, 7, view_of(p6, 2, 1)},
        {"letter_ignored", key_of('x'), 7, view_of(p6, 2, 1)},
        {"keypad_8_ignored", 0x4838, 7, view_of(p6, 2, 1)},
    };
    std::vector<int16_t> chosen;
    std::vector<PageView> shown;
    std::vector<Input> keys;
    // Enter after each key makes pick_run return once per step, which gives the test a moment to
    // read the screen.
    for (const Step& s : steps) {
        keys.push_back(key(s.key));
        keys.push_back(key(KEY_ENTER));
    }
    pc_.script(keys);
    // Both flags start at the opposite of what is expected, so a body that stops early cannot
    // pass.
    bool open_after_enter = false;
    bool cursor_on_after_enter = true;
    run([&] {
        Window* w = list_window();
        PickList* list = pick_create(kTen, 4, 14);
        // The dots make leftovers visible: a blank slot on the last page reads as spaces only if
        // something really wrote spaces there.
        screen_fill_char('.', 0x0700);
        for (size_t i = 0; i < steps.size(); ++i) {
            chosen.push_back(pick_run(list, w));
            shown.push_back(page());
        }
        open_after_enter = (w->flags & WIN_OPEN) != 0;
        cursor_on_after_enter = pc_.cursor_visible();
        heap_free(list);
        win_destroy(w);
    });
    // Fatal on a mismatch, because the loop below indexes chosen and shown by step.
    ASSERT_EQ(chosen.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(chosen[i], steps[i].chosen) << steps[i].key_name;
        EXPECT_EQ(shown[i], steps[i].shown) << steps[i].key_name;
    }
    EXPECT_TRUE(open_after_enter);
    EXPECT_FALSE(cursor_on_after_enter);
}

TEST_F(PickListTest, FirstRunShowsTheFirstPageInItsSlots) {
    pc_.script({key(KEY_ENTER)});
    // Neither an item index nor the -1 that Escape returns, so an unset result cannot match.
    int16_t chosen = -2;
    std::string row5, row6;
    uint8_t first_slot = 0, window_column_1 = 0, slot_gap = 0;
    run([&] {
        Window* w = list_window();
        PickList* list = pick_create(kTen, 4, 14);
        screen_fill_char('.', 0x0700);
        chosen = pick_run(list, w);
        row5 = pc_.row_text(5);
        row6 = pc_.row_text(6);
        // Slot 1 covers columns 21-25, so column 20 lies before it and column 26 is the gap behind
        // it; neither may be lit.
        first_slot = pc_.attr(21, 5);
        window_column_1 = pc_.attr(20, 5);
        slot_gap = pc_.attr(26, 5);
        heap_free(list);
        win_destroy(w);
    });
    EXPECT_EQ(chosen, 0);
    // Column 1 of the window blank, one blank between slots.
    EXPECT_EQ(row5.substr(18, 22), "\xB3 ITEM0 ITEM1 ITEM2  \xB3");
    // Offset 18 and length 22 take columns 19-40: the two frame sides and the 20 inner columns
    // between them.
    EXPECT_EQ(row6.substr(18, 22), "\xB3 ITEM3 ITEM4 ITEM5  \xB3");
    EXPECT_EQ(first_slot, kHilite);
    EXPECT_EQ(window_column_1, kText);
    EXPECT_EQ(slot_gap, kText);
}

TEST_F(PickListTest, EscapeClosesTheWindowAndRestoresTheCursor) {
    pc_.script({key(KEY_DOWN), key(KEY_ESC)});
    int16_t chosen = 0;
    std::vector<uint16_t> before;
    bool open_after = true;
    run([&] {
        Window* w = list_window();
        PickList* list = pick_create(kTen, 4, 14);
        screen_fill_text("INSTALL ", 0x7F00);
        // Taken before pick_run, which both opens and closes the window here, so the whole screen
        // must match again afterwards.
        before = pc_.screen();
        chosen = pick_run(list, w);
        open_after = (w->flags & WIN_OPEN) != 0;
        heap_free(list);
        win_destroy(w);
    });
    EXPECT_EQ(chosen, -1);
    EXPECT_FALSE(open_after);
    EXPECT_EQ(pc_.screen(), before);
    // After Enter the cursor stays hidden; leaving through Escape must bring its shape back.
    EXPECT_EQ(pc_.cursor_start(), 11);
    EXPECT_EQ(pc_.cursor_end(), 12);
}

// Keys already in the BIOS ring when the list waits are dropped, extended
// keys (two getch codes each) included.
TEST_F(PickListTest, KeysTypedAheadAreThrownAway) {
    pc_.script({key(KEY_RIGHT), key(KEY_ENTER)});
    int16_t chosen = -2;
    run([&] {
        Window* w = list_window();
        PickList* list = pick_create(kTen, 4, 14);
        // If these keys counted, Down and End would reach item 9 and the Enter would return it.
        // The expected 1 comes from the scripted Right and Enter alone.
        pc_.push_keys({KEY_DOWN, KEY_END, key_of('q'), KEY_ENTER});
        chosen = pick_run(list, w);
        heap_free(list);
        win_destroy(w);
    });
    EXPECT_EQ(chosen, 1);
}

TEST_F(PickListTest, CreateCountsTheItems) {
    PickList fields{};
    bool refused = false;
    run([&] {
        // Creating a window chooses the video segment, and the choice outlives the window, so the
        // list is made with the display type known.
        win_destroy(list_window());
        PickList* list = pick_create(kTen, 4, 14);
        // A copy of the fields, since the list is freed before the expectations read them.
        fields = *list;
        heap_free(list);
        // With its allocation refused, pick_create must return null.
        pc_.refuse_alloc(1);
        refused = pick_create(kTen, 4, 14) == nullptr;
    });
    EXPECT_EQ(fields.items, kTen);
    EXPECT_EQ(fields.count, 10);
    EXPECT_EQ(fields.first, 0);
    EXPECT_EQ(fields.current, 0);
    EXPECT_EQ(fields.col, 1);
    EXPECT_EQ(fields.row, 1);
    // Background 4 in the high four bits and foreground 14 in the low four: 4 * 16 + 14 = 0x4E.
    EXPECT_EQ(fields.hilite_attr, 0x4E);
    EXPECT_TRUE(refused);
}

class MonoPickListTest : public TextwinTest {
  protected:
    MonoPickListTest() : TextwinTest(Options{.mono = true}) {}
};

TEST_F(MonoPickListTest, HighlightIsReverseVideo) {
    uint16_t hilite = 0;
    run([&] {
        Window* w = list_window();
        // The same colours 4 and 14 as in the colour tests; only the display differs, and it
        // replaces them.
        PickList* list = pick_create(kTen, 4, 14);
        hilite = list->hilite_attr;
        heap_free(list);
        win_destroy(w);
    });
    EXPECT_EQ(hilite, PICK_MONO_HILITE_ATTR);
}

TEST_F(PickListTest, PrintLinesWritesOneStringPerLine) {
    const char* const lines[] = {"first", "second", nullptr};
    const char* const none[] = {nullptr};
    std::vector<uint16_t> before_none;
    run([&] {
        screen_fill_char(' ', 0x0700);
        con_window(5, 3, 40, 10);
        print_lines(lines);
        // Lands on row 5 at the left of the console window, which shows that print_lines ends its
        // last line too.
        con_puts("end");
        before_none = pc_.screen();
        // A list whose first entry is the null terminator must leave the screen as it was.
        print_lines(none);
    });
    EXPECT_EQ(pc_.row_text(3).substr(4, 5), "first");
    EXPECT_EQ(pc_.row_text(4).substr(4, 6), "second");
    EXPECT_EQ(pc_.row_text(5).substr(4, 3), "end");
    EXPECT_EQ(pc_.screen(), before_none);
}

}  // namespace
}  // namespace textwin_test
