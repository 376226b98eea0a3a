// Every character code of the PC screen has its Unicode form.
#include "platform/host/frontend/terminal/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace pc::term {
namespace {

// The loop leaves out 0x00 and 0xFF because they share the blank with 0x20. Code 0x20 is inside
// the loop, so a typed space must come back as 0x20 and not as either of the others.
TEST(Cp437, ZeroAndFFAreBlanksAndEveryOtherCodeHasItsOwnGlyph) {
    EXPECT_EQ(cp437_to_unicode(0x00), U' ');
    EXPECT_EQ(cp437_to_unicode(0xFF), U' ');
    std::set<char32_t> seen;
    for (int code = 1; code < 255; ++code) {
        const char32_t u = cp437_to_unicode(static_cast<uint8_t>(code));
        EXPECT_GE(u, 0x20u) << "code " << code << " must not be a control character";
        EXPECT_NE(u, 0x7Fu) << "code " << code;
        // insert reports false in second when the glyph is already in the set, which is how a
        // duplicate shows up.
        EXPECT_TRUE(seen.insert(u).second) << "code " << code << " shares its glyph";
        // Typing the glyph gives the code back.
        EXPECT_EQ(unicode_to_cp437(u), static_cast<uint8_t>(code)) << "code " << code;
    }
}

// The test above would still pass if two glyphs were exchanged, so these fixed pairs pin the table
// to the real character set.
TEST(Cp437, KnownGlyphs) {
    struct Case {
        uint8_t code;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x10, U'\u25BA'}, {0x1A, U'\u2192'}, {0x41, U'A'},
        {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB1, U'\u2592'},
        {0xB2, U'\u2593'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xBB, U'\u2557'}, {0xC4, U'\u2500'},
        {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'},
        {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437_to_unicode(c.code), c.glyph) << int(c.code);
    EXPECT_EQ(unicode_to_cp437(U'\u20AC'), std::nullopt);  // the euro sign came later
    // Code 0x01 is drawn as U+263A, so the control character U+0001 itself has no code and must
    // not pass through as 1.
    EXPECT_EQ(unicode_to_cp437(U'\x01'), std::nullopt);
}

// One character for each UTF-8 length from one to four bytes, all appended to the same string, so
// a call that overwrote earlier text would show.
TEST(Cp437, Utf8Encoding) {
    std::string s;
    append_utf8(s, U'A');
    append_utf8(s, U'\u00E9');
    append_utf8(s, U'\u2554');
    append_utf8(s, U'\U0001F600');
    EXPECT_EQ(s, "A\xc3\xa9\xe2\x95\x94\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace pc::term
