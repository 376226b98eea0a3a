// A key typed after the question: what was typed ahead is dropped first.
#include <gtest/gtest.h>

#include "platform/common/console/kbd_fresh.h"
#include "platform/host/testing/pc_harness.h"
#include "platform/keys.h"

namespace {

using pc::test::key;
using pc::test::key_of;

TEST(KbdFresh, KeysTypedAheadDoNotAnswer) {
    pc::test::Pc pc;
    // F1 has no character, so dropping it takes two calls of kbd_getch, one for the 0 and one for
    // the scan code. The loop goes on until kbd_hit finds neither.
    pc.push_keys({KEY_ENTER, key_of('y'), KEY_F1});
    pc.script({key(KEY_ESC)});
    uint16_t got = 0;
    const pc::test::RunResult run = pc.run([&] { got = kbd_fresh_key(); });
    EXPECT_FALSE(run.keys_ran_out);
    EXPECT_EQ(got, KEY_ESC);
}

TEST(KbdFresh, TheScanCodeOfAHalfReadKeyIsDroppedToo) {
    pc::test::Pc pc;
    pc.push_keys({KEY_F1});
    pc.script({key(key_of('n'))});
    int16_t first = -1, owed = -1;
    uint16_t got = 0;
    pc.run([&] {
        first = kbd_getch();  // F1's 0; its scan code stays owed
        // kbd_key does not look at the pending scan code, so without the drop it would return 'n'
        // and still leave F1's code owed.
        got = kbd_fresh_key();
        owed = kbd_hit();
    });
    EXPECT_EQ(first, 0);
    EXPECT_EQ(got, key_of('n'));
    EXPECT_EQ(owed, 0) << "F1's scan code would answer the next kbd_getch";
}

TEST(KbdFresh, DroppingLeavesNothingWaiting) {
    pc::test::Pc pc;
    pc.push_keys({key_of('a'), KEY_UP});
    int16_t waiting = -1;
    // One read takes the 'a', which leaves KEY_UP, a key without a character, for the drop to
    // clear whole.
    pc.run([&] {
        kbd_getch();
        kbd_drop_typed_ahead();
        waiting = kbd_hit();
    });
    EXPECT_EQ(waiting, 0);
}

}  // namespace
