// The target check: every path the field may hand over, and why one that
// cannot take the game is refused.
#include <gtest/gtest.h>

#include <string>

#include "install/inst_target.h"
#include "install_fixture.h"

using namespace pc::test;
using install_test::InstallMachine;

namespace {

// Feeds a table of typed paths to inst_check_target on the fixture's machine and compares each
// answer: null for an accepted path, the exact message for a refused one. The drives and files set
// up first decide the cases that depend on the machine; the others turn on the spelling of the
// path alone. The check runs inside the machine's run call, and its answer comes out through a
// captured pointer.
class TargetCheck : public InstallMachine {};

TEST_F(TargetCheck, AcceptsWhatCanTakeTheGameAndSaysWhyNot) {
    machine().add_drive('D');
    // Makes C:\GAME.DAT exist as a file, so a well-formed path is still refused.
    machine().write_file("C:\\GAME.DAT", "x");
    machine().write_file("C:\\GAMES\\OLD.TXT", "x");
    // 3 for the drive and root, 5 names of 8, 5 backslashes and a last name of 3 make 51. One more
    // F leaves that name a legal 4 characters, so only the total length can be at fault.
    const std::string longest = "C:\\" + std::string(8, 'A') + "\\" + std::string(8, 'B') + "\\" + std::string(8, 'C') +
                                "\\" + std::string(8, 'D') + "\\" + std::string(8, 'E') + "\\" + std::string(3, 'F');
    ASSERT_EQ(longest.size(), 51u);
    struct Case {
        std::string target;
        const char* reason;  // null: accepted
    } cases[] = {
        {"C:\\KALDRIX", nullptr},
        {"c:\\kaldrix", nullptr},
        {"D:\\GAMES\\KALDRIX.V2", nullptr},
        {"C:\\GAMES", nullptr},  // an existing directory
        {"C:\\$GAME~1\\{X}-@!", nullptr},
        {"C:\\\x82T\xC9", "Use plain letters and digits: no accented characters"},
        {longest, nullptr},
        {longest + "F", "Too long for DOS: the path may have at most 51 characters"},
        {"KALDRIX", "Type the whole path, drive and backslash: C:\\KALDRIX"},
        {"C:KALDRIX", "Type the whole path, drive and backslash: C:\\KALDRIX"},
        {"\\KALDRIX", "Type the whole path, drive and backslash: C:\\KALDRIX"},
        {"1:\\KALDRIX", "Type the whole path, drive and backslash: C:\\KALDRIX"},
        {"A:\\", "A: is a floppy drive; choose a hard disk, such as C:"},
        {"a:\\KALDRIX", "A: is a floppy drive; choose a hard disk, such as C:"},
        {"B:\\KALDRIX", "B: is a floppy drive; choose a hard disk, such as C:"},
        {"Q:\\KALDRIX", "There is no drive Q: on this machine"},
        {"C:\\", "Choose a directory below the root, such as C:\\KALDRIX"},
        {"C:\\KALDRIX\\", "Leave out the backslash at the end"},
        {"C:\\GAMES\\\\KALDRIX", "Two backslashes in a row: a name is missing"},
        {"C:\\KALDRIXGAME", "A DOS name has 1 to 8 characters, a dot and 3 more"},
        {"C:\\GAME.LONG", "A DOS name has 1 to 8 characters, a dot and 3 more"},
        {"C:\\GAME.", "A DOS name has 1 to 8 characters, a dot and 3 more"},
        {"C:\\.GAME", "A DOS name has 1 to 8 characters, a dot and 3 more"},
        {"C:\\A.B.C", "A DOS name holds one dot at most"},
        {"C:\\GAMES\\..\\KALDRIX", ". and .. are not directory names here"},
        {"C:\\.\\KALDRIX", ". and .. are not directory names here"},
        {"C:\\MY+GAME", "DOS names cannot hold the character +"},
        {"C:\\A*", "DOS names cannot hold the character *"},
        {"C:\\GAMES/KALDRIX", "DOS names cannot hold the character /"},
        {"C:\\K\tX", "DOS names cannot hold control characters"},
        {"C:\\THIS IS LONG", "A DOS name holds no blanks"},
        {"C:\\GAMES\\MY GAME", "A DOS name holds no blanks"},
        {"C:\\KALDRIX \\X", "A DOS name holds no blanks"},
        {"C:\\CON", "CON is a DOS device, not a directory name"},
        {"C:\\GAMES\\nul.dir", "NUL is a DOS device, not a directory name"},
        {"C:\\lpt1\\KALDRIX", "LPT1 is a DOS device, not a directory name"},
        {"C:\\CLOCK$", "CLOCK$ is a DOS device, not a directory name"},
        {"C:\\GAME.DAT", "That path is a file, not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Neither null nor an expected reason, so a case fails if the lambda never assigns it.
        const char* why = "unset";
        machine().run([&] { why = inst_check_target(c.target.c_str()); });
        if (c.reason == nullptr) {
            EXPECT_EQ(why, nullptr) << why;
        } else {
            // Must stop here on null, since building the std::string below from a null pointer is
            // undefined.
            ASSERT_NE(why, nullptr);
            EXPECT_STREQ(why, c.reason);
            EXPECT_LE(std::string(why).size(), 61u);  // fits the row under the field
        }
    }
}

}  // namespace
