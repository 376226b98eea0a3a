// CONFIG.SYS files as they stand on users' machines and in the DOS 5 and 6
// manuals, through tunesys from start to end: a file that already gives
// every configuration 20 or more is left byte for byte, without a restart;
// any other is rewritten with no line lost or moved, and then gives 20 or
// more to every configuration it offers.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "config/cfg_files.h"
#include "config/tunesys.h"
#include "platform/host/testing/pc_harness.h"

namespace {

using pc::test::Pc;

constexpr const char* CONFIG = "C:\\CONFIG.SYS";

// Lines joined as a DOS editor saves them: each ended by CR LF.
std::string dos_lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

// The rewrite's text: its lines, each ended by CR LF, then the setting.
std::string rewritten(std::initializer_list<const char*> lines) { return dos_lines(lines) + "FILES = 20"; }

struct Case {
    const char* name;
    std::string before;
    std::string after;  // empty: in order, left as it is
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string kLongDevice = "DEVICE=C:\\NET\\PROTMAN.DOS /I:C:\\NET " + std::string(280, 'x') + " FILES=5";

const Case kCases[] = {
    // Lines that only hold the letters: never a FILES directive.
    {"driver_named_filesys", dos_lines({"DEVICE=C:\\UTIL\\FILESYS.SYS /q", "FILES=40", "BUFFERS=20"}), ""},
    {"driver_named_profiles", dos_lines({"DEVICEHIGH=C:\\NET\\PROFILES.SYS", "FILES=40"}), ""},
    {"set_value", dos_lines({"FILES=30", "SET TEMPFILES=C:\\TEMP"}), ""},
    {"rem_and_semicolon_lines", dos_lines({"REM FILES=10 was too few", "; FILES=12", "FILES=30"}), ""},
    {"driver_and_low_files", dos_lines({"DEVICE=C:\\UTIL\\FILESYS.SYS /q", "files=10", "BUFFERS=20"}),
     rewritten({"DEVICE=C:\\UTIL\\FILESYS.SYS /Q", "BUFFERS=20"})},
    // A DOS 5 machine after MemMaker-like tuning, lower case as typed.
    {"dos5_manual_in_order",
     dos_lines({"device=c:\\dos\\himem.sys", "device=c:\\dos\\emm386.exe noems", "dos=high,umb",
                "devicehigh /L:1,12048 =c:\\dos\\ansi.sys", "files=30", "buffers=20", "fcbs=4,0", "lastdrive=z",
                "shell=c:\\dos\\command.com c:\\dos\\ /e:512 /p", "install=c:\\dos\\share.exe", "stacks=9,256"}),
     ""},
    {"dos5_manual_low",
     dos_lines({"device=c:\\dos\\himem.sys", "dos=high", "devicehigh /L:1,12048 =c:\\dos\\ansi.sys", "files=15",
                "fcbs=4,0", "lastdrive=z", "shell=c:\\dos\\command.com c:\\dos\\ /e:512 /p",
                "install=c:\\dos\\share.exe"}),
     rewritten({"DEVICE=C:\\DOS\\HIMEM.SYS", "DOS=HIGH", "DEVICEHIGH /L:1,12048 =C:\\DOS\\ANSI.SYS", "FCBS=4,0",
                "LASTDRIVE=Z", "SHELL=C:\\DOS\\COMMAND.COM C:\\DOS\\ /E:512 /P", "INSTALL=C:\\DOS\\SHARE.EXE"})},
    // Indented, mixed case, DOS 6's confirmation mark.
    {"indented_and_asked", dos_lines({"   Files = 35", "\tBuffers=25", "DEVICE?=C:\\DOS\\SETVER.EXE"}), ""},
    {"asked_low", dos_lines({"FILES=30", "FILES?=12"}), "FILES = 20"},
    // Line ends of an editor that writes CR alone, and of one that writes LF.
    {"cr_line_ends", "DOS=HIGH\rBUFFERS=30\rFILES=10\r", rewritten({"DOS=HIGH", "BUFFERS=30"})},
    {"lf_line_ends_in_order", "DOS=HIGH\nFILES=25\nBUFFERS=30\n", ""},
    // The last directive is the one DOS acts on.
    {"later_directive_lower", dos_lines({"FILES=30", "BUFFERS=20", "FILES=10"}), rewritten({"BUFFERS=20"})},
    {"later_directive_higher", dos_lines({"FILES=10", "BUFFERS=20", "FILES=30"}), ""},
    // A file an old editor ended with Ctrl-Z, and leftovers behind it.
    {"ctrl_z_at_the_end_in_order", dos_lines({"FILES=30", "BUFFERS=20"}) + "\x1a", ""},
    {"ctrl_z_then_leftovers",
     dos_lines({"device=c:\\dos\\himem.sys", "files=10"}) + "\x1a" + dos_lines({"FILES=40", "old junk"}),
     dos_lines({"DEVICE=C:\\DOS\\HIMEM.SYS", "FILES = 20"}) + "\x1a" + dos_lines({"FILES=40", "old junk"})},
    // A network driver's line longer than DOS's 254-character reads: kept whole.
    {"long_driver_line", dos_lines({kLongDevice.c_str(), "FILES=30"}), ""},
    {"long_driver_line_low", dos_lines({kLongDevice.c_str(), "FILES=8"}),
     rewritten({("DEVICE=C:\\NET\\PROTMAN.DOS /I:C:\\NET " + std::string(280, 'X') + " FILES=5").c_str()})},
    // Menus of configurations (DOS 6).
    {"menu_both_configurations_low_and_high",
     dos_lines({"[MENU]", "MENUITEM=WIN, Windows", "MENUITEM=GAMES, Games", "[COMMON]", "DOS=HIGH", "[WIN]", "FILES=10",
                "[GAMES]", "FILES=40"}),
     rewritten({"[MENU]", "MENUITEM=WIN, WINDOWS", "MENUITEM=GAMES, GAMES", "[COMMON]", "DOS=HIGH", "[WIN]", "[GAMES]",
                "[COMMON]"})},
    {"menu_every_configuration_enough",
     dos_lines({"[menu]", "menuitem=win", "menuitem=games", "menudefault=win,10", "menucolor=7,1", "[common]",
                "dos=high", "[win]", "files=30", "[games]", "files=40", "[common]"}),
     ""},
    {"menu_configuration_without_files",
     dos_lines({"[MENU]", "MENUITEM=A", "MENUITEM=B", "[A]", "FILES=30", "[B]", "BUFFERS=20", "[COMMON]"}),
     rewritten({"[MENU]", "MENUITEM=A", "MENUITEM=B", "[A]", "[B]", "BUFFERS=20", "[COMMON]"})},
    {"menu_lines_before_the_first_block_count_for_all",
     dos_lines({"FILES=30", "[MENU]", "MENUITEM=A", "MENUITEM=B", "[A]", "DEVICE=A.SYS", "[B]", "DEVICE=B.SYS"}), ""},
    {"menu_block_overrides_the_common_lines",
     dos_lines({"FILES=30", "[MENU]", "MENUITEM=A", "MENUITEM=B", "[A]", "[B]", "FILES=10"}),
     rewritten({"[MENU]", "MENUITEM=A", "MENUITEM=B", "[A]", "[B]", "[COMMON]"})},
    {"menu_common_block_at_the_end_decides",
     dos_lines({"[MENU]", "MENUITEM=A", "MENUITEM=B", "[A]", "FILES=10", "[B]", "FILES=12", "[COMMON]", "FILES=25"}),
     ""},
    {"menu_item_without_a_block_is_not_offered",
     dos_lines({"[MENU]", "MENUITEM=A", "MENUITEM=GONE", "[A]", "FILES=30"}), ""},
    // A menu that offers nothing leaves the lines outside blocks and the
    // [COMMON] blocks.
    {"menu_offering_nothing_in_order", dos_lines({"FILES=30", "[MENU]", "MENUITEM=GONE", "[SPARE]", "FILES=5"}), ""},
    {"menu_offering_nothing_low", dos_lines({"[MENU]", "MENUITEM=GONE", "[SPARE]", "FILES=30"}),
     rewritten({"[MENU]", "MENUITEM=GONE", "[SPARE]", "[COMMON]"})},
    {"menu_files_in_the_menu_block_is_not_read", dos_lines({"[MENU]", "MENUITEM=A", "FILES=30", "[A]"}),
     rewritten({"[MENU]", "MENUITEM=A", "[A]", "[COMMON]"})},
    // The DOS 6 manual's INCLUDE example, with FILES in the base block.
    {"menu_include_chain",
     dos_lines({"[menu]", "menuitem=base_config, Base configuration only", "menuitem=full_config, Normal configuration",
                "menuitem=net_config, Normal configuration with network", "[base_config]", "dos=high",
                "device=c:\\dos\\himem.sys", "files=30", "[full_config]", "include=base_config", "dos=umb",
                "device=c:\\dos\\emm386.exe ram", "devicehigh=c:\\dos\\ramdrive.sys 512", "[net_config]",
                "include=full_config", "devicehigh=c:\\net\\network.sys", "[common]"}),
     ""},
    {"menu_include_then_lower",
     dos_lines({"[menu]", "menuitem=base", "menuitem=net", "[base]", "files=30", "[net]", "include=base", "files=10",
                "lastdrive=z", "[common]", "buffers=20"}),
     rewritten({"[MENU]", "MENUITEM=BASE", "MENUITEM=NET", "[BASE]", "[NET]", "INCLUDE=BASE", "LASTDRIVE=Z", "[COMMON]",
                "BUFFERS=20"})},
    {"menu_lower_then_include",
     dos_lines({"[menu]", "menuitem=base", "menuitem=net", "[net]", "files=10", "include=base", "[base]", "files=30"}),
     ""},
    {"menu_include_of_a_block_later_in_the_file",
     dos_lines({"[MENU]", "MENUITEM=GAMES", "[COMMON]", "FILES=8", "[GAMES]", "INCLUDE=SOUND", "[SOUND]",
                "DEVICE=SB.SYS", "FILES=40"}),
     ""},
    {"menu_low_common_block_at_the_end",
     dos_lines({"[MENU]", "MENUITEM=GAMES", "[GAMES]", "INCLUDE=SOUND", "[SOUND]", "DEVICE=SB.SYS", "[FAST]",
                "INCLUDE=MORE", "[MORE]", "FILES=40", "[COMMON]", "FILES=8"}),
     rewritten({"[MENU]", "MENUITEM=GAMES", "[GAMES]", "INCLUDE=SOUND", "[SOUND]", "DEVICE=SB.SYS", "[FAST]",
                "INCLUDE=MORE", "[MORE]", "[COMMON]"})},
    {"menu_submenu_offers_its_items",
     dos_lines({"[MENU]", "MENUITEM=DOS", "SUBMENU=PLAY, Games", "[PLAY]", "MENUITEM=DOOM", "MENUITEM=MYST", "[DOS]",
                "FILES=30", "[DOOM]", "FILES=40", "[MYST]", "FILES=10"}),
     rewritten({"[MENU]", "MENUITEM=DOS", "SUBMENU=PLAY, GAMES", "[PLAY]", "MENUITEM=DOOM", "MENUITEM=MYST", "[DOS]",
                "[DOOM]", "[MYST]", "[COMMON]"})},
    {"menu_submenu_in_order",
     dos_lines({"[MENU]", "MENUITEM=DOS", "SUBMENU=PLAY", "[PLAY]", "MENUITEM=DOOM", "[DOS]", "FILES=30", "[DOOM]",
                "FILES=40"}),
     ""},
    {"menu_names_in_mixed_case",
     dos_lines({"[Menu]", "MenuItem=Win", "[Common]", "Files=10", "[WIN]", "include=Extra", "[extra]", "files=30"}),
     ""},
    // INCLUDE lines that lead back to a block being read: what DOS does
    // there cannot be told, so the file is rewritten; the setting at the
    // end is then read last by every configuration.
    {"menu_include_loop", dos_lines({"FILES=30", "[MENU]", "MENUITEM=A", "[A]", "INCLUDE=B", "[B]", "INCLUDE=A"}),
     rewritten({"[MENU]", "MENUITEM=A", "[A]", "INCLUDE=B", "[B]", "INCLUDE=A", "[COMMON]"})},
};

class UsersConfig : public ::testing::TestWithParam<Case> {};

TEST_P(UsersConfig, TunesysKeepsEveryLine) {
    const Case& c = GetParam();
    Pc pc;
    pc.write_file(CONFIG, c.before);
    pc.script({pc::test::key(KEY_ENTER)});

    const pc::test::RunResult result = pc.run_main(tunesys_main);

    if (c.after.empty()) {
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_FALSE(result.rebooted);
        EXPECT_EQ(pc.out(), "");
        EXPECT_EQ(pc.read_file(CONFIG), c.before);
    } else {
        EXPECT_TRUE(result.rebooted);
        EXPECT_EQ(pc.out(), "Update your CONFIG.SYS\r\nPreset any key to REBOOT.\r\n");
        EXPECT_EQ(pc.read_file(CONFIG), c.after);
        int16_t check = 99;
        pc.run([&] { check = cfg_files_ok(); });
        EXPECT_EQ(check, 0) << "the rewritten file does not pass";
    }
    EXPECT_FALSE(pc.exists("C:\\CONFIG.NEW"));
}

INSTANTIATE_TEST_SUITE_P(Files, UsersConfig, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
