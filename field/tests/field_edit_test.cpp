// The field editor driven by keys on the emulated PC, in a dialog viewport
// like the installer's (inner area columns 10-72, rows 12-14).
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "field/field.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "platform/host/testing/pc_harness.h"
#include "polled_keys.h"

namespace {

namespace t = pc::test;
using t::Pc;

constexpr int16_t VIEW_LEFT = 10, VIEW_TOP = 12, VIEW_RIGHT = 72, VIEW_BOTTOM = 14;
constexpr uint8_t WINDOW_ATTR = 0x1F, FIELD_ATTR = 0x4F;
// The field's place in the viewport, and so on the screen.
constexpr int16_t FIELD_X = 8, FIELD_Y = 2;
constexpr int SCREEN_COLUMN = VIEW_LEFT + FIELD_X - 1;  // 17
constexpr int SCREEN_ROW = VIEW_TOP + FIELD_Y - 1;      // 13

// The field position the cursor stood on when the ending key came; FILLED
// when the edit ended by filling the last position (the final write leaves
// the cursor at the start of the next row).
constexpr int FILLED = -1;

// A key sequence written as keys and typed text.
struct Keys {
    std::vector<uint16_t> words;
    Keys(uint16_t word) : words{word} {}  // NOLINT: implicit on purpose
    Keys(const char* typed) {             // NOLINT
        for (const char* c = typed; *c != '\0'; ++c) words.push_back(t::key_of(*c));
    }
};
std::vector<uint16_t> keys(std::initializer_list<Keys> parts) {
    std::vector<uint16_t> all;
    for (const Keys& part : parts) all.insert(all.end(), part.words.begin(), part.words.end());
    return all;
}
std::vector<uint16_t> repeat(uint16_t word, int n) { return std::vector<uint16_t>(n, word); }
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string spaces(size_t n) { return std::string(n, ' '); }

struct Edited {
    std::string text;  // "<null>" when field_edit handed back null
    int16_t last_key = 0;
    t::RunResult run;
};

// Opens the dialog viewport, clears it, and edits a field at column 8, row 2
// of it in attribute 0x4F with the keys typed as it polls.
Edited edit_in_dialog(Pc& pc, int16_t mode, const std::string& initial, int16_t width,
                      const std::vector<uint16_t>& words) {
    Edited e;
    e.run = polled_keys::run(pc, words, [&] {
        con_window(VIEW_LEFT, VIEW_TOP, VIEW_RIGHT, VIEW_BOTTOM);
        con_textattr(WINDOW_ATTR);
        con_clrscr();
        con_textattr(FIELD_ATTR);
        char* s = field_edit(initial.c_str(), FIELD_X, FIELD_Y, width, mode);
        e.last_key = field_last_key();
        e.text = s != nullptr ? std::string(s) : "<null>";
        heap_free(s);
    });
    return e;
}

t::Options console_out() {
    t::Options o;
    o.stdout_is_console = true;
    return o;
}

struct Case {
    const char* name;
    int16_t mode;
    std::string initial;
    int16_t width;
    std::vector<uint16_t> keys;
    std::string result;
    int16_t last_key;
    int final_pos;
};

const std::string KALDRIX = "C:\\KALDRIX";
const std::string ABCDEFGH = "ABCDEFGH";
constexpr int16_t LEAVE = FIELD_MODE_LEAVE, CONFIRM = FIELD_MODE_CONFIRM, FILL = FIELD_MODE_FILL;

const std::vector<Case>& cases() {
    using namespace t;
    static const std::vector<Case> kAll = {
        // The installer's call.
        {"installer_enter", CONFIRM, KALDRIX, 55, keys({KEY_ENTER}), KALDRIX + spaces(45), 13, 0},
        {"installer_esc", CONFIRM, KALDRIX, 55, keys({KEY_ESC}), KALDRIX + spaces(45), 27, 0},
        {"installer_overwrite", CONFIRM, KALDRIX, 55, keys({"D:\\GAMES", KEY_ENTER}), "D:\\GAMESIX" + spaces(45), 13,
         8},
        {"installer_insert_after_end", CONFIRM, KALDRIX, 55, keys({KEY_END, KEY_INS, "2", KEY_ENTER}),
         KALDRIX + "2" + spaces(44), 13, 11},
        {"installer_ignores_up_down_and_others", CONFIRM, KALDRIX, 55,
         keys({KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_F1, KEY_PGDN, KEY_ESC}), KALDRIX + spaces(45), 27, 1},

        // Confirm mode at the field's ends.
        {"confirm_left_at_first_stays", CONFIRM, "AB", 5, keys({KEY_LEFT, "x", KEY_ENTER}), "xB   ", 13, 1},
        {"confirm_right_at_last_stays", CONFIRM, "AB", 3,
         keys({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, "x", KEY_ENTER}), "ABx", 13, 2},
        {"confirm_typing_stays_on_last", CONFIRM, "", 3, keys({"abcd", KEY_ENTER}), "abd", 13, 2},

        // Leave mode: edges and unhandled keys end the edit.
        {"leave_up", LEAVE, "AB", 5, keys({"x", KEY_UP}), "xB   ", 72, 1},
        {"leave_down", LEAVE, "AB", 5, keys({KEY_DOWN}), "AB   ", 80, 0},
        {"leave_left_at_first", LEAVE, "AB", 5, keys({KEY_RIGHT, KEY_LEFT, KEY_LEFT}), "AB   ", 75, 0},
        {"leave_right_at_last", LEAVE, "AB", 3, keys({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT}), "AB ", 77, 2},
        {"leave_other_extended", LEAVE, "AB", 5, keys({KEY_END, KEY_PGDN}), "AB   ", 81, 2},
        {"leave_enter", LEAVE, "AB", 5, keys({KEY_ENTER}), "AB   ", 13, 0},
        {"leave_esc", LEAVE, "AB", 5, keys({KEY_ESC}), "AB   ", 27, 0},
        {"leave_typing_stays_on_last", LEAVE, "", 3, keys({"abcd", KEY_ESC}), "abd", 27, 2},
        {"leave_width_one_right", LEAVE, "", 1, keys({KEY_RIGHT}), " ", 77, 0},
        {"leave_width_one_left", LEAVE, "", 1, keys({KEY_LEFT}), " ", 75, 0},

        // Fill mode: only filling the last position ends it.
        {"fill_ignores_enter_esc", FILL, "", 3, keys({KEY_ENTER, "a", KEY_ESC, "bc"}), "abc", 'c', FILLED},
        {"fill_edges_and_extended_ignored", FILL, "AB", 3,
         keys({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_UP, KEY_F1, KEY_LEFT, KEY_RIGHT, "z"}), "ABz", 'z', FILLED},
        {"fill_insert_at_last", FILL, "ABC", 3, keys({KEY_INS, KEY_END, "z"}), "ABz", 'z', FILLED},
        {"fill_width_one", FILL, "", 1, keys({KEY_ENTER, "!"}), "!", '!', FILLED},

        // Insert and overwrite.
        {"insert_full_field_drops_last", CONFIRM, "ABCDE", 5, keys({KEY_INS, "x", KEY_ENTER}), "xABCD", 13, 1},
        {"insert_in_middle", CONFIRM, "ABCDE", 5, keys({KEY_RIGHT, KEY_RIGHT, KEY_INS, "xy", KEY_ENTER}), "ABxyC", 13,
         4},
        {"ins_twice_overwrites", CONFIRM, "ABCDE", 5, keys({KEY_INS, KEY_INS, "x", KEY_ENTER}), "xBCDE", 13, 1},
        {"control_code_is_a_character", CONFIRM, "AB", 5, keys({KEY_CTRL_A, KEY_ENTER}),
         "\x01"
         "B   ",
         13, 1},

        // End in its three situations, and between words.
        {"end_behind_text", CONFIRM, "AB", 5, keys({KEY_END, KEY_ENTER}), "AB   ", 13, 2},
        {"end_full_field_last", CONFIRM, "ABCDE", 5, keys({KEY_END, KEY_ENTER}), "ABCDE", 13, 4},
        {"end_last_only", CONFIRM, "    E", 5, keys({KEY_END, KEY_ENTER}), "    E", 13, 4},
        {"end_blank_field", CONFIRM, "", 5, keys({KEY_RIGHT, KEY_RIGHT, KEY_END, KEY_ENTER}), "     ", 13, 0},
        {"end_after_inner_space", CONFIRM, "A B", 5, keys({KEY_END, KEY_ENTER}), "A B  ", 13, 3},
        {"home", CONFIRM, "AB", 5, keys({KEY_END, KEY_HOME, KEY_ENTER}), "AB   ", 13, 0},

        // Deleting and blanking.
        {"ctrl_home_blanks_keeps_cursor", CONFIRM, "ABCDE", 5, keys({KEY_RIGHT, KEY_RIGHT, KEY_CTRL_HOME, KEY_ENTER}),
         "     ", 13, 2},
        {"ctrl_end_blanks_from_cursor", CONFIRM, "ABCDE", 5, keys({KEY_RIGHT, KEY_RIGHT, KEY_CTRL_END, KEY_ENTER}),
         "AB   ", 13, 2},
        {"backspace_at_first_removes_it", CONFIRM, "ABCDE", 5, keys({KEY_BACKSPACE, KEY_ENTER}), "BCDE ", 13, 0},
        {"backspace_removes_left", CONFIRM, "ABCDE", 5, keys({KEY_RIGHT, KEY_RIGHT, KEY_BACKSPACE, KEY_ENTER}), "ACDE ",
         13, 1},
        {"del_removes_under_cursor", CONFIRM, "ABCDE", 5, keys({KEY_RIGHT, KEY_DEL, KEY_ENTER}), "ACDE ", 13, 1},
        {"del_at_last", CONFIRM, "ABCDE", 5, keys({KEY_END, KEY_DEL, KEY_ENTER}), "ABCD ", 13, 4},

        // Tab and Shift-Tab move by eight, within the field.
        {"tab_eight", CONFIRM, "", 20, keys({KEY_TAB, KEY_ENTER}), spaces(20), 13, 8},
        {"tab_stops_at_last", CONFIRM, "", 20, keys({KEY_TAB, KEY_TAB, KEY_TAB, KEY_ENTER}), spaces(20), 13, 19},
        {"tab_not_to_a_stop", CONFIRM, "", 20, keys({KEY_RIGHT, KEY_TAB, KEY_ENTER}), spaces(20), 13, 9},
        {"shift_tab_eight", CONFIRM, "", 20, keys({KEY_TAB, KEY_TAB, KEY_SHIFT_TAB, KEY_ENTER}), spaces(20), 13, 8},
        {"shift_tab_stops_at_first", CONFIRM, "", 20, keys({KEY_RIGHT, KEY_SHIFT_TAB, KEY_ENTER}), spaces(20), 13, 0},

        // An initial text longer than the field: whole, and out of the keys' reach.
        {"long_text_whole", CONFIRM, ABCDEFGH, 5, keys({KEY_ENTER}), ABCDEFGH, 13, 0},
        {"long_text_ctrl_home", CONFIRM, ABCDEFGH, 5, keys({KEY_CTRL_HOME, KEY_ENTER}), "     FGH", 13, 0},
        {"long_text_insert", CONFIRM, ABCDEFGH, 5, keys({KEY_INS, "x", KEY_ENTER}), "xABCDFGH", 13, 1},
        {"long_text_del", CONFIRM, ABCDEFGH, 5, keys({KEY_DEL, KEY_ENTER}), "BCDE FGH", 13, 0},
        {"long_text_end", CONFIRM, ABCDEFGH, 5, keys({KEY_END, KEY_ENTER}), ABCDEFGH, 13, 4},
        {"long_text_right_and_type", CONFIRM, ABCDEFGH, 5, keys({KEY_TAB, KEY_RIGHT, "yz", KEY_CTRL_END, KEY_ENTER}),
         "ABCD FGH", 13, 4},
        {"long_text_fill", FILL, ABCDEFGH, 5, keys({KEY_END, "z"}), "ABCDzFGH", 'z', FILLED},
    };
    return kAll;
}

class FieldKeys : public ::testing::TestWithParam<Case> {};

TEST_P(FieldKeys, HandsBackTextLastKeyAndPosition) {
    const Case& c = GetParam();
    Pc pc(console_out());
    Edited e = edit_in_dialog(pc, c.mode, c.initial, c.width, c.keys);
    ASSERT_FALSE(e.run.keys_ran_out) << "the edit did not end";
    EXPECT_EQ(e.text, c.result);
    EXPECT_EQ(e.last_key, c.last_key);
    if (c.final_pos == FILLED) {
        // The final write of the field ends with a line end.
        EXPECT_EQ(pc.cursor_row(), SCREEN_ROW + 1);
        EXPECT_EQ(pc.cursor_column(), 1);
    } else {
        EXPECT_EQ(pc.cursor_row(), SCREEN_ROW);
        EXPECT_EQ(pc.cursor_column(), SCREEN_COLUMN + c.final_pos);
    }
    // The screen shows the field as handed back, in the attribute of its
    // first drawing.
    std::string shown = pc.row_text(SCREEN_ROW).substr(SCREEN_COLUMN - 1, c.result.size());
    EXPECT_EQ(shown, c.result);
    for (size_t i = 0; i < c.result.size(); ++i)
        EXPECT_EQ(pc.attr(SCREEN_COLUMN + static_cast<int>(i), SCREEN_ROW), FIELD_ATTR) << "cell " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, FieldKeys, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

// A screen of varied characters and attributes, so that any stray write shows.
std::vector<uint8_t> patterned_screen() {
    std::vector<uint8_t> cells(2 * 80 * 25);
    for (size_t i = 0; i < 80 * 25; ++i) {
        cells[2 * i] = static_cast<uint8_t>('!' + i % 90);
        cells[2 * i + 1] = static_cast<uint8_t>(0x10 + i % 0x6F);
    }
    return cells;
}

TEST(FieldScreen, KeysChangeNothingOutsideTheField) {
    using namespace t;
    Pc pc(console_out());
    const std::vector<uint8_t> before = patterned_screen();
    const int16_t width = 55;
    std::vector<uint16_t> words =
        keys({"D:\\GAMES\\", KEY_INS, "KAL", KEY_END, KEY_TAB, KEY_SHIFT_TAB, KEY_HOME, KEY_LEFT, KEY_BACKSPACE,
              KEY_DEL, KEY_UP, KEY_DOWN, KEY_F1, KEY_PGUP, KEY_CTRL_END, KEY_RIGHT}) +
        repeat(KEY_TAB, 8) + repeat(KEY_RIGHT, 3) + keys({"xyz", KEY_INS, "!?", KEY_CTRL_HOME, KEY_ENTER});
    std::string text;
    RunResult run = polled_keys::run(pc, words, [&] {
        con_puttext(1, 1, 80, 25, before.data());
        con_window(VIEW_LEFT, VIEW_TOP, VIEW_RIGHT, VIEW_BOTTOM);
        con_textattr(FIELD_ATTR);
        char* s = field_edit("C:\\KALDRIX", FIELD_X, FIELD_Y, width, FIELD_MODE_CONFIRM);
        text = s != nullptr ? s : "<null>";
        heap_free(s);
    });
    ASSERT_FALSE(run.keys_ran_out);
    EXPECT_EQ(text, spaces(width));
    EXPECT_EQ(field_last_key(), 13);
    std::vector<uint16_t> after = pc.screen();
    ASSERT_EQ(after.size(), 2000u);
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            bool in_field = row == SCREEN_ROW && column >= SCREEN_COLUMN && column < SCREEN_COLUMN + width;
            size_t i = static_cast<size_t>((row - 1) * 80 + (column - 1));
            if (in_field) {
                EXPECT_EQ(after[i], FIELD_ATTR << 8 | ' ') << "column " << column;
            } else {
                EXPECT_EQ(after[i], before[2 * i + 1] << 8 | before[2 * i]) << "column " << column << " row " << row;
            }
        }
    }
}

// With standard output captured, the redraws show up there: one per key
// that does not end the edit, none for Enter and Esc in fill mode, and the
// final write of a filled field.
TEST(FieldRedraw, GoesThroughStandardOutputAfterEveryKeyThatDoesNotEnd) {
    using namespace t;
    struct Run {
        int16_t mode;
        std::vector<uint16_t> words;
        std::string out;
    };
    const std::vector<Run> runs = {
        {FIELD_MODE_CONFIRM, keys({KEY_ENTER}), ""},
        {FIELD_MODE_CONFIRM, keys({KEY_LEFT, KEY_UP, "x", KEY_ESC}), "AB \r\nAB \r\nxB \r\n"},
        {FIELD_MODE_LEAVE, keys({KEY_RIGHT, KEY_INS, KEY_F1}), "AB \r\nAB \r\n"},
        {FIELD_MODE_FILL, keys({KEY_ENTER, KEY_ESC, KEY_END, "c"}), "AB \r\nABc\r\n"},
    };
    for (const Run& r : runs) {
        Pc pc;
        Edited e = edit_in_dialog(pc, r.mode, "AB", 3, r.words);
        ASSERT_FALSE(e.run.keys_ran_out);
        EXPECT_EQ(pc.out(), r.out) << "mode " << r.mode;
    }
}

TEST(FieldCursor, ShapeFollowsTheInsertFlagWhichStartsOffAtEveryCall) {
    using namespace t;
    Pc pc(console_out());
    struct Step {
        std::vector<uint16_t> words;
        std::string result;
        uint8_t start, end;  // the shape left in force
    };
    // One machine, one call after the other: an insert flag left on by a
    // call is off again in the next.
    const std::vector<Step> steps = {
        {keys({KEY_ENTER}), "AB   ", 12, 14},      {keys({KEY_INS, KEY_ENTER}), "AB   ", 5, 14},
        {keys({KEY_ENTER}), "AB   ", 12, 14},      {keys({KEY_INS, KEY_RIGHT, KEY_ENTER}), "AB   ", 5, 14},
        {keys({"x", KEY_ENTER}), "xB   ", 12, 14}, {keys({KEY_INS, KEY_INS, KEY_ENTER}), "AB   ", 12, 14},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        Edited e = edit_in_dialog(pc, FIELD_MODE_CONFIRM, "AB", 5, steps[i].words);
        ASSERT_FALSE(e.run.keys_ran_out) << "call " << i;
        EXPECT_EQ(e.text, steps[i].result) << "call " << i;
        EXPECT_EQ(pc.cursor_start(), steps[i].start) << "call " << i;
        EXPECT_EQ(pc.cursor_end(), steps[i].end) << "call " << i;
    }
}

TEST(FieldKeysAhead, KeysAlreadyInTheKeyboardRingAreRead) {
    using namespace t;
    Pc pc(console_out());
    pc.push_keys({key_of('x'), KEY_INS, key_of('y'), KEY_ENTER});
    Edited e = edit_in_dialog(pc, FIELD_MODE_CONFIRM, "AB", 5, {});
    ASSERT_FALSE(e.run.keys_ran_out);
    EXPECT_EQ(e.text, "xyB  ");
    EXPECT_EQ(e.last_key, 13);
}

// The widest field and the longest text fill the buffer; keys that shift,
// fill and blank it stay inside it.
TEST(FieldCapacity, WidestFieldAndLongestTextStayInTheBuffer) {
    using namespace t;
    struct Run {
        std::string initial;
        int16_t width;
        std::vector<uint16_t> words;
        std::string result;
    };
    const std::string longest(FIELD_MAX_WIDTH, 'L');
    const std::vector<Run> runs = {
        {longest, FIELD_MAX_WIDTH, keys({KEY_INS, "ab", KEY_END, "z", KEY_DEL, KEY_ENTER}),
         "ab" + std::string(252, 'L') + " "},
        {"", FIELD_MAX_WIDTH, repeat(key_of('q'), 300) + keys({KEY_ENTER}), std::string(FIELD_MAX_WIDTH, 'q')},
        {longest, 1, keys({KEY_INS, "a", KEY_END, KEY_DEL, KEY_RIGHT, "b", KEY_ENTER}), "b" + longest.substr(1)},
        {longest, 1, keys({KEY_CTRL_END, KEY_BACKSPACE, KEY_ENTER}), " " + longest.substr(1)},
    };
    for (const Run& r : runs) {
        Pc pc;
        std::string text;
        RunResult run = polled_keys::run(pc, r.words, [&] {
            char* s = field_edit(r.initial.c_str(), 1, 1, r.width, FIELD_MODE_CONFIRM);
            text = s != nullptr ? s : "<null>";
            heap_free(s);
        });
        ASSERT_FALSE(run.keys_ran_out);
        EXPECT_EQ(text, r.result) << "width " << r.width;
    }
}

// A full heap does not spoil the edit: the padding is made without it, and
// only the result can be missing.
TEST(FieldHeap, PaddingWithoutHeapAndNullResult) {
    using namespace t;
    Pc pc(console_out());
    pc.refuse_alloc(1);  // the padding spaces
    Edited padded = edit_in_dialog(pc, FIELD_MODE_CONFIRM, "AB", 5, keys({"x", KEY_ENTER}));
    EXPECT_EQ(padded.text, "xB   ");
    EXPECT_EQ(pc.row_text(SCREEN_ROW).substr(SCREEN_COLUMN - 1, 5), "xB   ");
    pc.refuse_alloc(2);  // the result
    Edited lost = edit_in_dialog(pc, FIELD_MODE_CONFIRM, "AB", 5, keys({KEY_ESC}));
    EXPECT_EQ(lost.text, "<null>");
    EXPECT_EQ(lost.last_key, 27);
}

}  // namespace
