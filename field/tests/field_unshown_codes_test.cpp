// Ctrl-G and Ctrl-J type the bell and the line feed, which the field's
// redraw through standard output would act on (a beep on every redraw, the
// rest of the field written on the row below): they are ignored, and
// everything around the field stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/field.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "platform/host/testing/pc_harness.h"
#include "polled_keys.h"

namespace {

namespace t = pc::test;

TEST(FieldUnshownCodes, BellAndLineFeedAreIgnored) {
    t::Options options;
    options.stdout_is_console = true;
    t::Pc pc(options);
    const std::vector<uint16_t> keys = {t::key_of('a'), KEY_CTRL_J,     t::key_of('b'), KEY_CTRL_G,
                                        KEY_CTRL_ENTER, t::key_of('c'), KEY_ENTER};
    std::string text;
    std::vector<uint16_t> row_below;
    std::vector<uint16_t> row_below_after;
    const t::RunResult run = polled_keys::run(pc, keys, [&] {
        con_window(10, 12, 72, 14);
        con_textattr(0x1F);
        con_clrscr();
        for (int c = 1; c <= 80; ++c) row_below.push_back(pc.cell(c, 14));
        con_textattr(0x4F);
        char* s = field_edit("", 8, 2, 10, FIELD_MODE_CONFIRM);
        text = s != nullptr ? s : "<null>";
        heap_free(s);
        for (int c = 1; c <= 80; ++c) row_below_after.push_back(pc.cell(c, 14));
    });
    EXPECT_FALSE(run.keys_ran_out);
    EXPECT_EQ(text, "abc       ");
    EXPECT_EQ(field_last_key(), 13);
    EXPECT_EQ(row_below_after, row_below);
    EXPECT_EQ(pc.beeps(), 0);
    EXPECT_EQ(pc.row_text(13).substr(16, 10), "abc       ");
}

}  // namespace
