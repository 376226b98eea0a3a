// The words of a command tail: the usage request every program answers.
#include <gtest/gtest.h>

#include "platform/common/dos/dos_tail.h"

namespace {

TEST(DosTail, TheUsageIsAskedByAFirstWordOfSlashQuestionMark) {
    struct Case {
        const char* tail;
        bool asks;
    };
    // Tails as DOS keeps them: with their leading blank, a CR where the
    // command line ended (some DOS versions leave it in), or none at all.
    const Case cases[] = {
        {" /?", true},    {"/?", true},      {" /? C:\\GAMES", true},
        {"\t/?\r", true}, {" /?\r\n", true}, {"  /?  ", true},
        {"", false},      {" ", false},      {" /", false},
        {" /?x", false},  {" //?", false},   {" C:\\GAMES /?", false},
        {" /h", false},   {" -?", false},    {" ?", false},
        {" \r/?", false},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_asks_usage(c.tail), c.asks) << '"' << c.tail << '"';
}

TEST(DosTail, AFirstWordIsWholeAndCaseMatters) {
    EXPECT_TRUE(dos_first_word_is(" --help", "--help"));
    EXPECT_TRUE(dos_first_word_is(" -r ARCH", "-r"));
    EXPECT_FALSE(dos_first_word_is(" --helpme", "--help"));
    EXPECT_FALSE(dos_first_word_is(" --hel", "--help"));
    EXPECT_FALSE(dos_first_word_is(" --HELP", "--help"));
    EXPECT_FALSE(dos_first_word_is(" x --help", "--help"));
}

}  // namespace
