// field_repeat and field_substr.
#include <gtest/gtest.h>

#include <string>

#include "field/field.h"
#include "platform/heap.h"
#include "platform/host/testing/pc_harness.h"

namespace {

using pc::test::Pc;

// Takes a string handed back by the module and gives its block back.
std::string take(char* s) {
    // Null becomes a marker text, so a failed allocation can't pass for an empty string, which
    // arrives as a real block and gives "".
    if (s == nullptr) return "<null>";
    std::string copy(s);
    // The block is freed only after its text is copied, as s dangles from here on.
    heap_free(s);
    return copy;
}

TEST(FieldRepeat, CopiesOfOneCharacterUpToTheLongestString) {
    Pc pc;
    std::string zero, negative, four, most;
    pc.run([&] {
        zero = take(field_repeat(0, 'x'));
        // A count below zero is expected to act like zero: an empty string, not null.
        negative = take(field_repeat(-3, 'x'));
        four = take(field_repeat(4, '*'));
        most = take(field_repeat(300, 'y'));
    });
    EXPECT_EQ(zero, "");
    EXPECT_EQ(negative, "");
    EXPECT_EQ(four, "****");
    EXPECT_EQ(most, std::string(FIELD_MAX_STRING, 'y'));
}

TEST(FieldSubstr, TakesCountCharactersFromAOneBasedStart) {
    Pc pc;
    std::string middle, whole, last, none;
    pc.run([&] {
        // Positions count from 1, so start 2 is 'B' and three characters give "BCD".
        middle = take(field_substr("ABCDEF", 2, 3));
        whole = take(field_substr("ABCDEF", 1, 6));
        last = take(field_substr("ABCDEF", 6, 1));
        none = take(field_substr("ABCDEF", 3, 0));
    });
    EXPECT_EQ(middle, "BCD");
    EXPECT_EQ(whole, "ABCDEF");
    EXPECT_EQ(last, "F");
    EXPECT_EQ(none, "");
}

TEST(FieldSubstr, StopsAtTheLongestStringWithinALongerText) {
    Pc pc;
    std::string text(300, 'q');
    // The odd first character exposes a copy starting one place late, which would be all 'q'.
    text[0] = 'a';
    std::string most;
    pc.run([&] { most = take(field_substr(text.c_str(), 1, 300)); });
    EXPECT_EQ(most, text.substr(0, FIELD_MAX_STRING));
}

TEST(FieldStrings, HandBackNullWhenTheHeapIsFull) {
    Pc pc;
    std::string repeated, sub;
    pc.run([&] {
        pc.refuse_alloc(1);
        repeated = take(field_repeat(3, 'x'));
        // Set again so that field_substr meets a refusal of its own.
        pc.refuse_alloc(1);
        sub = take(field_substr("ABC", 1, 2));
    });
    EXPECT_EQ(repeated, "<null>");
    EXPECT_EQ(sub, "<null>");
}

}  // namespace
