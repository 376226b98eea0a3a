// The keyboard: the BIOS ring in memory and the kbd_* calls over it.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/far.h"
#include "platform/host/testing/pc_harness.h"

namespace {

using namespace pc::test;

// Checks the key ring in the BIOS data area at segment 40h and the kbd_* calls that read it.
// Pushed keys are stored as words at the tail and taken at the head, and equal offsets mean an
// empty ring. Some tests read or poke these words directly, because the memory itself is the state
// the calls work on. Others script keys for a run, which ends once a program waits or keeps
// polling after the last of them.
uint16_t head() { return peek16(0x40, 0x1A); }
uint16_t tail() { return peek16(0x40, 0x1C); }

TEST(KeyboardRing, StartsEmptyAtTheBufferStart) {
    Pc pc;
    EXPECT_EQ(head(), 0x1E);
    EXPECT_EQ(tail(), 0x1E);
    // The words at 80h and 82h give the buffer's start and its end: 1Eh to 3Eh is 32 bytes, or 16
    // key words.
    EXPECT_EQ(peek16(0x40, 0x80), 0x1E);
    EXPECT_EQ(peek16(0x40, 0x82), 0x3E);
    EXPECT_EQ(kbd_hit(), 0);
    EXPECT_EQ(kbd_key(KBD_PEEK), 0);
}

TEST(KeyboardRing, KeysSitInTheRingAsWordsAtTheTail) {
    Pc pc;
    pc.push_keys({KEY_ENTER, KEY_UP});
    EXPECT_EQ(peek16(0x40, 0x1E), KEY_ENTER);
    EXPECT_EQ(peek16(0x40, 0x20), KEY_UP);
    EXPECT_EQ(tail(), 0x22);
    EXPECT_EQ(kbd_key(KBD_PEEK), static_cast<int16_t>(KEY_ENTER));
    EXPECT_EQ(head(), 0x1E) << "peek takes nothing";
    EXPECT_EQ(kbd_key(KBD_WAIT), static_cast<int16_t>(KEY_ENTER));
    EXPECT_EQ(head(), 0x20);
}

TEST(KeyboardRing, HoldsFifteenKeysAndDropsMore) {
    Pc pc;
    // One of the 16 slots must stay free, since a full ring would otherwise have equal offsets and
    // look empty. The last two keys, 'p' and 'q', are dropped.
    for (int i = 0; i < 17; ++i) pc.push_key(key_of(static_cast<char>('a' + i)));
    for (int i = 0; i < 15; ++i) EXPECT_EQ(kbd_getch(), 'a' + i);
    EXPECT_EQ(kbd_hit(), 0);
}

TEST(KeyboardRing, WrapsAroundTheEndOfTheBuffer) {
    Pc pc;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i) pc.push_key(key_of(static_cast<char>('0' + i)));
        for (int i = 0; i < 10; ++i) ASSERT_EQ(kbd_getch(), '0' + i) << "round " << round;
    }
    EXPECT_EQ(head(), tail());
    // After 30 keys the offsets have gone round once and 14 slots further: 1Eh + 28 = 3Ah.
    EXPECT_EQ(head(), 0x1E + (30 % 16) * 2);
}

TEST(KeyboardRing, SettingHeadToTailFlushesIt) {
    Pc pc;
    pc.push_keys({key_of('x'), key_of('y')});
    poke16(0x40, 0x1A, peek16(0x40, 0x1C));
    EXPECT_EQ(kbd_hit(), 0);
    pc.push_key(key_of('z'));
    EXPECT_EQ(kbd_getch(), 'z');
}

TEST(KeyboardRing, KeysPokedIntoTheRingAreRead) {
    Pc pc;
    poke16(0x40, 0x1E, KEY_ESC);
    // The poked key counts only once the tail has moved past it.
    poke16(0x40, 0x1C, 0x20);
    EXPECT_EQ(kbd_key(KBD_WAIT), static_cast<int16_t>(KEY_ESC));
}

TEST(Keyboard, ExtendedKeyGivesZeroThenItsScanCode) {
    Pc pc;
    pc.push_keys({KEY_F1, key_of('q')});
    EXPECT_NE(kbd_hit(), 0);
    // An extended key takes two kbd_getch calls, and its scan code comes out before the next key
    // in the ring.
    EXPECT_EQ(kbd_getch(), 0);
    EXPECT_NE(kbd_hit(), 0) << "the scan code still waits";
    EXPECT_EQ(kbd_getch(), 0x3B);
    EXPECT_EQ(kbd_getch(), 'q');
}

TEST(Keyboard, KeyWordsOfTheNamedKeys) {
    Pc pc;
    const uint16_t words[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_HOME, KEY_END, KEY_ENTER, KEY_ESC};
    for (uint16_t w : words) pc.push_key(w);
    for (uint16_t w : words) EXPECT_EQ(static_cast<uint16_t>(kbd_key(KBD_WAIT)), w);
}

TEST(Keyboard, PeekOfAKeyWithCodeZeroGivesMinusOne) {
    Pc pc;
    pc.push_key(0x0000);
    // Peek returns 0 for an empty ring, so a waiting key word of 0 has to be reported as -1. A
    // wait has no such clash and returns the word itself.
    EXPECT_EQ(kbd_key(KBD_PEEK), -1);
    EXPECT_EQ(kbd_key(KBD_WAIT), 0);
}

TEST(Keyboard, WaitTakesScriptedKeysOnlyWhenTheRingIsEmpty) {
    Pc pc;
    pc.push_key(key_of('a'));
    pc.script({key(key_of('b')), key(key_of('c'))});
    auto r = pc.run([] {
        EXPECT_EQ(kbd_getch(), 'a');
        EXPECT_EQ(kbd_hit(), 0) << "scripted keys come only to a wait";
        EXPECT_EQ(kbd_getch(), 'b');
        EXPECT_EQ(kbd_key(KBD_WAIT), static_cast<int16_t>(key_of('c')));
        // Ring and script are both empty here, so the run ends inside this call and the next line
        // is not reached.
        kbd_getch();
        ADD_FAILURE() << "the wait after the script should end the run";
    });
    EXPECT_TRUE(r.keys_ran_out);
}

TEST(Keyboard, TextKeysTypeEachCharacter) {
    Pc pc;
    pc.script(text_keys("C:\\Go 1"));
    std::string typed;
    pc.run([&] {
        for (int i = 0; i < 7; ++i) typed += static_cast<char>(kbd_getch());
    });
    EXPECT_EQ(typed, "C:\\Go 1");
}

}  // namespace

namespace {

TEST(Keyboard, AProgramThatKeepsPollingGetsTheScriptedKeys) {
    pc::test::Pc pc;
    pc.script({pc::test::key(KEY_DOWN), pc::test::key(pc::test::key_of('x'))});
    std::vector<int16_t> got;
    const auto r = pc.run([&] {
        for (int i = 0; i < 2; ++i) {
            // The peek leaves the key in the ring; the wait below must take it, or the next round
            // would see the same key again.
            while (kbd_key(KBD_PEEK) == 0) {}
            got.push_back(kbd_key(KBD_WAIT));
        }
        while (kbd_hit() == 0) {}
        ADD_FAILURE() << "polling after the script should end the run";
    });
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(got, (std::vector<int16_t>{static_cast<int16_t>(KEY_DOWN), static_cast<int16_t>(pc::test::key_of('x'))}));
}

}  // namespace
