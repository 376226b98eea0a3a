// Entry names an extractor may write, and the installed-file list lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/kit/tool_list.h"
#include "platform/common/names/dos_names.h"
#include "tools/kit/tool_path.h"
#include "tools/kit/tool_text.h"
#include "tools/xpand/xpd_names.h"

namespace {

// One entry name with the verdict it must get; path and directory are compared only for ok, so
// refused rows carry "" and false as fillers.
struct NameCase {
    // Kept as a std::string because one row holds a NUL inside the name: the check must see all
    // three bytes, not stop at the NUL.
    std::string entry;
    XpdNameCheck check;
    const char* path;  // when accepted
    bool directory;
};

// Each level of an entry is judged by itself, and one bad level refuses the whole entry. An
// accepted name comes back with backslashes and its case untouched, and a trailing separator
// becomes the directory flag: ANIM/ gives ANIM and true.
TEST(XpdEntryPath, AcceptsOnlyNamesDosHoldsAsTheyStand) {
    using C = XpdNameCheck;
    const NameCase cases[] = {
        // Names DOS holds: 8.3 levels of the characters it allows, any case.
        {"TILES.GFX", C::ok, "TILES.GFX", false},
        {"ANIM/INTRO.ANM", C::ok, "ANIM\\INTRO.ANM", false},
        {"ANIM\\INTRO.ANM", C::ok, "ANIM\\INTRO.ANM", false},
        {"ANIM/", C::ok, "ANIM", true},
        {"anim/intro.anm", C::ok, "anim\\intro.anm", false},
        {"12345678.123", C::ok, "12345678.123", false},
        {"~$%&'()-.@^_", C::ok, "~$%&'()-.@^_", false},
        {"COM5.DAT", C::ok, "COM5.DAT", false},
        {"CONFIG.SYS", C::ok, "CONFIG.SYS", false},
        // Levels that climb or stay: only dots (and blanks).
        {"../EVIL.TXT", C::bad_level, "", false},
        {"ANIM/../../EVIL.TXT", C::bad_level, "", false},
        {"..\\EVIL.TXT", C::bad_level, "", false},
        {"ANIM/..", C::bad_level, "", false},
        {"./X.TXT", C::bad_level, "", false},
        {".../EVIL.TXT", C::bad_level, "", false},
        {"..../EVIL.TXT", C::bad_level, "", false},
        {"SUB/.../.../EVIL.TXT", C::bad_level, "", false},
        {".. /EVIL.TXT", C::bad_level, "", false},
        {" ../EVIL.TXT", C::bad_level, "", false},
        {". ./EVIL.TXT", C::bad_level, "", false},
        {"ANIM//X.TXT", C::bad_level, "", false},
        // Absolute, or with a drive.
        {"/ETC/EVIL.TXT", C::absolute, "", false},
        {"\\EVIL.TXT", C::absolute, "", false},
        {"C:EVIL.TXT", C::bad_level, "", false},
        {"C:\\EVIL.TXT", C::bad_level, "", false},
        {"", C::empty, "", false},
        {"/", C::empty, "", false},
        // Names DOS would cut or pad into another one.
        {"LEVELDATA1.MAP", C::bad_level, "", false},
        {"MAPS/LEVELDATA2.MAP", C::bad_level, "", false},
        {"A.DATA", C::bad_level, "", false},
        {"NAME.", C::bad_level, "", false},
        {".EXT", C::bad_level, "", false},
        {"A.B.C", C::bad_level, "", false},
        {"A B.TXT", C::bad_level, "", false},
        {"AB .TXT", C::bad_level, "", false},
        {"README.TXT ", C::bad_level, "", false},
        // Characters DOS refuses in a name, control bytes and bytes above ASCII.
        {"A*B", C::bad_level, "", false},
        {"A?B", C::bad_level, "", false},
        {"A|B", C::bad_level, "", false},
        {"A\"B", C::bad_level, "", false},
        {"A<B>", C::bad_level, "", false},
        {"A+B,C", C::bad_level, "", false},
        {"A;B=C", C::bad_level, "", false},
        {"A[B]", C::bad_level, "", false},
        {"TWO\r\nLINES", C::bad_level, "", false},
        {"A\x7F", C::bad_level, "", false},
        {"\xC9T\xC9.TXT", C::bad_level, "", false},
        {std::string("A\0B", 3), C::bad_level, "", false},
        // Devices, with or without an extension, at any level.
        {"CON", C::device, "", false},
        {"con.txt", C::device, "", false},
        {"SUB/NUL.DAT", C::device, "", false},
        {"AUX/", C::device, "", false},
        {"PRN.TXT/FILE", C::device, "", false},
        {"COM1", C::device, "", false},
        {"COM4.X", C::device, "", false},
        {"LPT3", C::device, "", false},
        {"CLOCK$", C::device, "", false},
        {"clock$.sys", C::device, "", false},
    };
    for (const NameCase& c : cases) {
        // 80 bytes leave room to spare for the longest accepted row (14 characters and a NUL), so
        // too_long cannot stand in for another verdict here.
        char out[80];
        bool directory = false;
        EXPECT_EQ(xpd_entry_path(c.entry.data(), c.entry.size(), out, sizeof out, directory), c.check) << c.entry;
        if (c.check == XpdNameCheck::ok) {
            EXPECT_STREQ(out, c.path) << c.entry;
            EXPECT_EQ(directory, c.directory) << c.entry;
        }
    }
    // The same name passes in the table above; only the buffer differs. Its 14 characters and NUL
    // cannot go into 8 bytes, and the answer must be too_long rather than a cut path.
    char small[8];
    bool directory = false;
    EXPECT_EQ(xpd_entry_path("ANIM/INTRO.ANM", 14, small, sizeof small, directory), XpdNameCheck::too_long);
}

// Spellings that DOS takes for one file must hash alike; the unequal pairs guard against a hash
// that ignores too much, such as a digit or the separator.
TEST(XpdNameHash, FoldsCaseAndSeparatorsAsDosDoes) {
    auto hash = [](const char* s) { return xpd_name_hash(s, std::strlen(s)); };
    EXPECT_EQ(hash("a.dat"), hash("A.DAT"));
    EXPECT_EQ(hash("sub/Level1.Map"), hash("SUB\\LEVEL1.MAP"));
    EXPECT_NE(hash("LEVEL1.MAP"), hash("LEVEL2.MAP"));
    EXPECT_NE(hash("SUB\\A"), hash("SUBA"));
    // The length argument ends the name, not the NUL: the first 3 characters of SUB\A.DAT hash
    // like sub, so the leading part of a path needs no copy.
    EXPECT_EQ(xpd_name_hash("SUB\\A.DAT", 3), hash("sub"));
}

// A backslash goes in only after a dir that is not empty, not a bare drive and not already ended
// by one. C: must give C:A.TXT, in the drive's current directory, since C:\A.TXT would name the
// root.
TEST(ToolPath, JoinsAndSplitsDosPaths) {
    EXPECT_EQ(tool_join("", "A.TXT"), "A.TXT");
    EXPECT_EQ(tool_join("vexa", "A.TXT"), "vexa\\A.TXT");
    EXPECT_EQ(tool_join("C:", "A.TXT"), "C:A.TXT");
    EXPECT_EQ(tool_join("C:\\", "A.TXT"), "C:\\A.TXT");
    EXPECT_EQ(tool_dir_of("vexa\\ANIM\\A.TXT"), "vexa\\ANIM");
    EXPECT_EQ(tool_dir_of("A.TXT"), "");
    // The root keeps its backslash: C: alone would mean the drive's current directory, and joining
    // the name again would lead elsewhere.
    EXPECT_EQ(tool_dir_of("C:\\A.TXT"), "C:\\");
    EXPECT_EQ(tool_dir_of("C:A.TXT"), "C:");
    EXPECT_EQ(tool_dir_of("\\A.TXT"), "\\");
}

// The command tail's words: blanks and tabs between them, the tail's CR
// ends it; more words or more text than the copy holds is refused, never
// cut short.
TEST(ToolWords, SplitsTheTailAndRefusesWhatItCannotHold) {
    const std::string longest(127, 'A');  // with its NUL, the whole copy
    struct Case {
        std::string tail;
        bool ok;
        std::vector<std::string> words;
    } cases[] = {
        {"", true, {}},
        {"  \t ", true, {}},
        {" -r  VEXA\tC:\\KALDRIX\rIGNORED", true, {"-r", "VEXA", "C:\\KALDRIX"}},
        {"1 2 3 4 5 6 7 8", true, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"1 2 3 4 5 6 7 8 9", false, {}},
        {longest, true, {longest}},
        {longest + "B", false, {}},
        {std::string(63, 'A') + " " + std::string(63, 'B'), true, {std::string(63, 'A'), std::string(63, 'B')}},
        {std::string(64, 'A') + " " + std::string(63, 'B'), false, {}},
    };
    // The rows sit on both sides of the 128-byte copy: 63 + NUL + 63 + NUL is 128 and passes, 64 +
    // NUL + 63 + NUL is 129 and is refused. The word limit has the same pair, eight and nine.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        ToolWords words;
        ASSERT_EQ(tool_split_words(c.tail.c_str(), words), c.ok);
        if (!c.ok) continue;
        ASSERT_EQ(words.count, static_cast<int16_t>(c.words.size()));
        for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(words.word[i], c.words[i]);
    }
}

TEST(ToolList, LinesRoundTripAndMalformedOnesAreRefused) {
    // A CRC with a leading zero digit, so that the line shows it padded to eight hex digits.
    ToolListEntry e{"rimu\\ossa\\LEVEL01.MAP", 110000, 0x0A1B2C3Du};
    std::string line = tool_list_format(e);
    EXPECT_EQ(line, "110000 0A1B2C3D rimu\\ossa\\LEVEL01.MAP");
    ToolListEntry back;
    ASSERT_EQ(tool_list_parse(line + "\r\n", back), ToolListLine::entry);
    EXPECT_EQ(back.path, e.path);
    EXPECT_EQ(back.size, e.size);
    EXPECT_EQ(back.crc, e.crc);

    EXPECT_EQ(tool_list_parse("; comment", back), ToolListLine::comment);
    EXPECT_EQ(tool_list_parse("\n", back), ToolListLine::comment);
    // In turn: no path after a short CRC, a size that is no number, a CRC that is not hexadecimal,
    // a negative size, a size above 4294967295 (32 bits), a blank inside the path, and an empty
    // path.
    for (const char* bad : {"12 ABC", "x 0A1B2C3D A.TXT", "12 XYZ A.TXT", "-1 00000000 A.TXT",
                            "99999999999 00000000 A.TXT", "12 00000000 A B", "12 00000000 "}) {
        EXPECT_EQ(tool_list_parse(bad, back), ToolListLine::malformed) << bad;
    }
}

// Judges a single level, without separators. Device names are refused with or without an extension
// and in either case, but only as a whole base name: CONSOLE passes, and so do COM5 and LPT4.
TEST(ToolNames, OnlyNamesDosCanHold) {
    // The last row is two literals because a hex escape takes in the hex digits that follow it:
    // written as one, \x01A would be a single character.
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"A", true},
        {"KALDRIX", true},
        {"12345678.123", true},
        {"lower.txt", true},
        {"\x80\xE9T\xFF", false},
        {"~$&.{}", true},
        {"", false},
        {"123456789", false},
        {"A.1234", false},
        {".TXT", false},
        {"NAME.", false},
        {"A.B.C", false},
        {".", false},
        {"..", false},
        {"...", false},
        {"A B", false},
        {" A", false},
        {"A\t", false},
        {"A*", false},
        {"A?", false},
        {"A;B", false},
        {"A\"B", false},
        {"A=B", false},
        {"A[1]", false},
        {"A|B", false},
        {"A<B", false},
        {"con", false},
        {"CON.TXT", false},
        {"Nul", false},
        {"AUX", false},
        {"PRN.DAT", false},
        {"COM1", false},
        {"COM4", false},
        {"COM5", true},
        {"LPT3.X", false},
        {"LPT4", true},
        {"CLOCK$", false},
        {"CLOCK$.A", false},
        {"CONSOLE", true},
        {"\x01"
         "A",
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dos_name_ok(c.name, std::strlen(c.name)), c.ok) << '"' << c.name << '"';
    }
}

}  // namespace
