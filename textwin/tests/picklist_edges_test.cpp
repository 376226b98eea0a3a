// Keys at the edges of the page that used to put the highlight past the
// items: End from a slot that lies past the last item on the end page, and
// Down in a window one row high with no item below the highlight.
#include <gtest/gtest.h>

#include <vector>

#include "platform/heap.h"
#include "platform/host/testing/pc_harness.h"
#include "textwin/picklist.h"
#include "textwin/window.h"
#include "textwin_fixture.h"

namespace textwin_test {
namespace {

using namespace pc::test;

class PickListEdges : public TextwinTest {};

const char* const kTen[] = {"ITEM0", "ITEM1", "ITEM2", "ITEM3", "ITEM4", "ITEM5",
                            "ITEM6", "ITEM7", "ITEM8", "ITEM9", nullptr};

TEST_F(PickListEdges, EndFromASlotPastTheLastItemOfTheEndPage) {
    // Three slots by two rows; the end page shows items 6-8 and 9: its slot
    // (3, 2) holds no item.
    pc_.script({key(KEY_RIGHT), key(KEY_RIGHT), key(KEY_DOWN), key(KEY_END), key(KEY_ENTER)});
    run([&] {
        Window* w = win_create(20, 5, 39, 6, 1, 0x1F00, nullptr, 0, 1, 15);
        PickList* list = pick_create(kTen, 4, 14);
        EXPECT_EQ(pick_run(list, w), 9);
        EXPECT_EQ(list->first, 6);
        EXPECT_EQ(list->col, 1);
        EXPECT_EQ(list->row, 2);
        // The slots past item 9 are blank, the highlight only on item 9.
        EXPECT_EQ(pc_.row_text(6).substr(20, 18), "ITEM9             ");
        heap_free(list);
        win_destroy(w);
    });
}

const char* const kFive[] = {"ITEM0", "ITEM1", "ITEM2", "ITEM3", "ITEM4", nullptr};

TEST_F(PickListEdges, OneRowDownWithoutAnItemBelowStays) {
    // Items 0-2 on the page, 3-4 below: nothing lies below item 2.
    pc_.script({key(KEY_RIGHT), key(KEY_RIGHT), key(KEY_DOWN), key(KEY_ENTER)});
    run([&] {
        Window* w = win_create(20, 5, 39, 5, 1, 0x1F00, nullptr, 0, 1, 15);
        PickList* list = pick_create(kFive, 4, 14);
        EXPECT_EQ(pick_run(list, w), 2);
        EXPECT_EQ(list->first, 0);
        EXPECT_EQ(list->row, 1);
        heap_free(list);
        win_destroy(w);
    });
}

}  // namespace
}  // namespace textwin_test
