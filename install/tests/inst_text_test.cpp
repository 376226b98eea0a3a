// The installer's bounded join: the pieces in turn, cut to fit the buffer
// with its NUL, and whether they were cut.
#include <gtest/gtest.h>

#include <cstring>

#include "install/inst_text.h"

namespace {

TEST(InstJoin, JoinsThePiecesAndCutsWhatDoesNotFit) {
    struct Case {
        size_t size;
        const char* a;
        const char* b;
        const char* c;
        const char* d;
        const char* joined;
        bool whole;
    } cases[] = {
        {8, "C:", "\\", "GAME", nullptr, "C:\\GAME", true},  // 7 characters and the NUL: exactly full
        {8, "C:", "\\", "GAMES", nullptr, "C:\\GAME", false},
        {8, "C:\\KALDRIX", nullptr, nullptr, nullptr, "C:\\KALD", false},  // cut in the first piece
        {8, "AB", "", "CD", "EF", "ABCDEF", true},                         // an empty piece adds nothing
        {8, "ABCD", "EFG", "HIJ", "K", "ABCDEFG", false},                  // the later pieces dropped
        {1, "A", nullptr, nullptr, nullptr, "", false},
        {1, "", nullptr, nullptr, nullptr, "", true},
    };
    for (const Case& c : cases) {
        char dst[16];
        std::memset(dst, '#', sizeof dst);
        const bool whole = inst_join(dst, c.size, c.a, c.b, c.c, c.d);
        EXPECT_STREQ(dst, c.joined) << c.a << " in " << c.size;
        EXPECT_EQ(whole, c.whole) << c.a << " in " << c.size;
        EXPECT_EQ(dst[c.size], '#') << "written past the buffer: " << c.a << " in " << c.size;
    }
}

}  // namespace
