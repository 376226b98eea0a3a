// Key scripts for unattended runs: what each line gives, and the lines that
// are refused with their line number.
#include "platform/host/frontend/key_script.h"

#include <gtest/gtest.h>

#include "platform/host/frontend/key_words.h"

namespace pc {
namespace {

// The two tables of scripts go through parse_key_script. For accepted ones describe() flattens the
// events into one string, so a single comparison covers their order, number and content; refused
// ones are checked by their whole error text. A key event becomes four hex digits, a ctrl-break
// "break" and a swap its drive letter, each followed by a blank, which is why the expected strings
// end in one. The last test calls keys::function_key directly, without a script.
std::string describe(const std::vector<ScriptEvent>& events) {
    std::string s;
    char buf[32];
    for (const ScriptEvent& e : events) {
        if (e.kind == ScriptEvent::Kind::key)
            std::snprintf(buf, sizeof buf, "%04X ", e.word);
        else if (e.kind == ScriptEvent::Kind::ctrl_break)
            std::snprintf(buf, sizeof buf, "break ");
        else
            std::snprintf(buf, sizeof buf, "swap%c ", e.drive);
        s += buf;
    }
    return s;
}

TEST(KeyScript, LinesGiveTheirEvents) {
    struct Case {
        const char* what;
        std::string script;
        std::string events;
    };
    // The high byte of a key word is the scan code and the low byte the character: 2E43 is the C
    // key giving 'C', and 3B00 is F1, which gives no character. The two non-ASCII characters come
    // out as their code page 437 codes with scan code 00.
    const Case cases[] = {
        {"text types each character", "text C:\\MY GAME\n", "2E43 273A 2B5C 324D 1559 3920 2247 1E41 324D 1245 "},
        {"text keeps trailing blanks", "text a \n", "1E61 3920 "},
        {"text of nothing", "text\n", ""},
        {"text in the PC's own characters", "text \xc3\xa9\xe2\x96\x91\n", "0082 00B0 "},
        {"named keys, several on a line", "key Enter esc F1 F12 Shift-Tab\n", "1C0D 011B 3B00 8600 0F00 "},
        {"navigation names", "key Up Down Left Right Home End PgUp PgDn Ins Del Ctrl-Home Ctrl-End",
         "4800 5000 4B00 4D00 4700 4F00 4900 5100 5200 5300 7700 7500 "},
        {"modified keys", "key Ctrl-F4 Alt-X Ctrl-C Backspace Tab Space", "6100 2D00 2E03 0E08 0F09 3920 "},
        {"a raw key word", "key 0x1C0D 0x0000", "1C0D 0000 "},
        {"ctrl-break and swaps", "ctrl-break\nswap A\nswap b:\nswap\n", "break swapA swapB swapA "},
        {"comments, blank lines, CR LF and indentation", "# start\r\n\r\n   key Enter\r\n", "1C0D "},
        {"no line end at the end", "key Esc", "011B "},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto events = parse_key_script(c.script, error);
        // ASSERT, not EXPECT: the next line dereferences the optional, which is empty when a
        // script is refused.
        ASSERT_TRUE(events.has_value()) << c.what << ": " << error;
        EXPECT_EQ(describe(*events), c.events) << c.what;
    }
}

TEST(KeyScript, BadLinesAreRefusedWithTheirNumber) {
    struct Case {
        std::string script;
        std::string error;
    };
    const Case cases[] = {
        {"key Enter\nkey Entr\n", "line 2: unknown key \"Entr\""},
        {"key\n", "line 1: \"key\" needs a key name"},
        {"# x\npress Enter\n", "line 2: unknown command \"press\" (text, key, ctrl-break, swap)"},
        {"swap AB\n", "line 1: \"swap\" takes a drive letter, not \"AB\""},
        {"ctrl-break now\n", "line 1: \"ctrl-break\" takes nothing after it"},
        {"text \xe2\x82\xac\n", "line 1: text holds \"\xe2\x82\xac\", which the PC's character set lacks"},
        {"text a\tb\n", "line 1: text holds a control character"},
        {"key F13\n", "line 1: unknown key \"F13\""},
        {"key 0x10000\n", "line 1: unknown key \"0x10000\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_key_script(c.script, error).has_value()) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}

TEST(KeyWords, FunctionKeysWithModifiers) {
    using keys::Mod;
    // F1 to F10 have consecutive scan codes, 0x3B + 9 = 0x44 for F10, but F11 starts a separate
    // range at 0x85. Each modifier has ranges of its own.
    EXPECT_EQ(keys::function_key(1), 0x3B00);
    EXPECT_EQ(keys::function_key(10), 0x4400);
    EXPECT_EQ(keys::function_key(11), 0x8500);
    EXPECT_EQ(keys::function_key(12, Mod::shift), 0x8800);
    EXPECT_EQ(keys::function_key(10, Mod::ctrl), 0x6700);
    EXPECT_EQ(keys::function_key(11, Mod::alt), 0x8B00);
    // Numbers outside 1 to 12 give 0 rather than a neighbouring key's word.
    EXPECT_EQ(keys::function_key(0), 0);
    EXPECT_EQ(keys::function_key(13), 0);
}

}  // namespace
}  // namespace pc
