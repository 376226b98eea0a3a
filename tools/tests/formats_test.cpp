// Entry names an extractor may write, and the installed-file list lines.
#include <gtest/gtest.h>

#include "common/tool_list.h"
#include "common/tool_path.h"
#include "xpand/xpd_names.h"

namespace {

struct NameCase {
    const char* entry;
    bool accepted;
    const char* path;  // when accepted
    bool directory;
};

TEST(XpdEntryPath, AcceptsRelativeNamesAndRefusesEscapes) {
    // Rows such as "ANIM//X.TXT", "./X.TXT" and "ANIM/.." expect a refusal although none of them
    // leads outside the destination: a name of this kind is turned down, not tidied up. A single
    // trailing separator is the exception, "ANIM/" becoming the directory ANIM.
    const NameCase cases[] = {
        {"TILES.GFX", true, "TILES.GFX", false},
        {"ANIM/INTRO.ANM", true, "ANIM\\INTRO.ANM", false},
        {"ANIM\\INTRO.ANM", true, "ANIM\\INTRO.ANM", false},
        {"ANIM/", true, "ANIM", true},
        {"../EVIL.TXT", false, "", false},
        {"ANIM/../../EVIL.TXT", false, "", false},
        {"..\\EVIL.TXT", false, "", false},
        {"ANIM/..", false, "", false},
        {"/ETC/EVIL.TXT", false, "", false},
        {"\\EVIL.TXT", false, "", false},
        {"C:EVIL.TXT", false, "", false},
        {"C:\\EVIL.TXT", false, "", false},
        {"ANIM//X.TXT", false, "", false},
        {"./X.TXT", false, "", false},
        {"", false, "", false},
        {"/", false, "", false},
    };
    for (const NameCase& c : cases) {
        XpdName name;
        EXPECT_EQ(xpd_entry_path(c.entry, name), c.accepted) << c.entry;
        // After a refusal the contents of name are left unchecked.
        if (c.accepted) {
            EXPECT_EQ(name.path, c.path) << c.entry;
            EXPECT_EQ(name.directory, c.directory) << c.entry;
        }
    }
}

TEST(ToolPath, JoinsAndSplitsDosPaths) {
    EXPECT_EQ(tool_join("", "A.TXT"), "A.TXT");
    EXPECT_EQ(tool_join("vexa", "A.TXT"), "vexa\\A.TXT");
    // "C:" gets no backslash, because C:A.TXT means A.TXT in the current directory of C:, while
    // C:\A.TXT means the root.
    EXPECT_EQ(tool_join("C:", "A.TXT"), "C:A.TXT");
    EXPECT_EQ(tool_join("C:\\", "A.TXT"), "C:\\A.TXT");
    EXPECT_EQ(tool_dir_of("vexa\\ANIM\\A.TXT"), "vexa\\ANIM");
    EXPECT_EQ(tool_dir_of("A.TXT"), "");
    // The root keeps its backslash for the same reason: a bare "C:" would name the drive's current
    // directory.
    EXPECT_EQ(tool_dir_of("C:\\A.TXT"), "C:\\");
    EXPECT_EQ(tool_dir_of("C:A.TXT"), "C:");
    EXPECT_EQ(tool_dir_of("\\A.TXT"), "\\");
}

TEST(ToolList, LinesRoundTripAndMalformedOnesAreRefused) {
    ToolListEntry e{"rimu\\ossa\\LEVEL01.MAP", 110000, 0x0A1B2C3Du};
    std::string line = tool_list_format(e);
    // The size is decimal and the CRC has eight upper-case hex digits, its leading zero kept.
    EXPECT_EQ(line, "110000 0A1B2C3D rimu\\ossa\\LEVEL01.MAP");
    ToolListEntry back;
    // The formatted line has no line end; the parser must also take one that ends in CR LF.
    ASSERT_EQ(tool_list_parse(line + "\r\n", back), ToolListLine::entry);
    EXPECT_EQ(back.path, e.path);
    EXPECT_EQ(back.size, e.size);
    EXPECT_EQ(back.crc, e.crc);

    EXPECT_EQ(tool_list_parse("; comment", back), ToolListLine::comment);
    EXPECT_EQ(tool_list_parse("\n", back), ToolListLine::comment);
    // 99999999999 is above 4294967295, the largest 32-bit size; the last two rows have a space in
    // the path and no path at all.
    for (const char* bad : {"12 ABC", "x 0A1B2C3D A.TXT", "12 XYZ A.TXT", "-1 00000000 A.TXT",
                            "99999999999 00000000 A.TXT", "12 00000000 A B", "12 00000000 "}) {
        EXPECT_EQ(tool_list_parse(bad, back), ToolListLine::malformed) << bad;
    }
}

}  // namespace
