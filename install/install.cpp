#include "install/install.h"

#include <cstddef>

#include "config/cfg_files.h"
#include "field/field.h"
#include "hoardix/mem_guard.h"
#include "install/inst_package.h"
#include "install/inst_procedure.h"
#include "install/inst_progress.h"
#include "install/inst_prompt.h"
#include "install/inst_target.h"
#include "install/inst_usage.h"
#include "install/inst_text.h"
#include "platform/common/console/kbd_fresh.h"
#include "platform/common/dos/dos_tail.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/far.h"
#include "platform/heap.h"
#include "platform/keys.h"
#include "textwin/screen.h"
#include "textwin/window.h"

namespace {

constexpr uint8_t INT_CTRL_BREAK = 0x1B;
// Esc as field_last_key gives it: its character.
constexpr int16_t LAST_KEY_ESC = key_char(KEY_ESC);

// The dialog: inner area columns 10-72, rows 12-14, double frame.
constexpr int16_t DIALOG_LEFT = 10, DIALOG_TOP = 12, DIALOG_BOTTOM = 14;
constexpr int16_t DIALOG_RIGHT = DIALOG_LEFT + INST_DIALOG_WIDTH - 1;
constexpr int16_t DIALOG_STYLE = 2;
constexpr uint16_t DIALOG_FRAME_ATTR = 0x1F00;
constexpr uint16_t DIALOG_TITLE_ATTR = 0x4E00;
constexpr int16_t DIALOG_BG = 1, DIALOG_FG = 15;

constexpr const char* BACKDROP_TEXT = "INSTALL ";
constexpr uint16_t BACKDROP_ATTR = 0x7F00;

constexpr const char* LABEL = "\n PATH: ";
constexpr uint8_t FIELD_ATTR = 0x4F;
constexpr int16_t FIELD_X = 8, FIELD_Y = 2, FIELD_WIDTH = INST_TARGET_MAX, FIELD_MODE = 1;
constexpr int16_t REASON_ROW = 3;  // under the field: why a target was refused

// The BIOS keyboard ring's head and tail offsets in the data area.
constexpr uint16_t BIOS_DATA_SEG = 0x40, KBD_HEAD = 0x1A, KBD_TAIL = 0x1C;

// Drops the blanks before and after the text of target (the field hands
// its text back padded to its width); blanks inside stay, for the target
// check to refuse.
void trim_blanks(char* target) {
    const char* start = target;
    while (*start == ' ') ++start;
    size_t n = 0;
    while (start[n] != '\0') {
        target[n] = start[n];
        ++n;
    }
    while (n != 0 && target[n - 1] == ' ') --n;
    target[n] = '\0';
}

// Asks for the target path until the user gives one that can take the game
// or presses Esc. Returns the key that ended the field. A refused path gets
// its reason on the row under the field, and the field again with the
// path as typed; nothing has been made on disk.
int16_t ask_target(char* target) {
    const char* initial = inst_package().default_target;
    char refused[INST_PATH_MAX];
    for (;;) {
        con_gotoxy(1, 1);
        con_puts(LABEL);
        con_textattr(FIELD_ATTR);
        inst_join(target, INST_PATH_MAX, initial);
        char* edited = field_edit(target, FIELD_X, FIELD_Y, FIELD_WIDTH, FIELD_MODE);
        // No memory for the edited text: end as any other allocation failure
        // does, rather than install somewhere the user did not type.
        if (edited == nullptr) mem_default_error();
        inst_join(target, INST_PATH_MAX, edited);
        heap_free(edited);
        trim_blanks(target);
        int16_t key = field_last_key();
        con_textattr(INST_ATTR_TEXT);
        if (key == LAST_KEY_ESC) return key;
        if (target[0] == '\0') {
            // A blank field: show the label and the default again.
            initial = inst_package().default_target;
            con_clrscr();
            continue;
        }
        const char* why = inst_check_target(target);
        if (why == nullptr) return key;
        InstText<INST_ROW_TEXT + 1> reason;
        inst_show_row(REASON_ROW, reason.add(' ').add(why).text, INST_ATTR_TEXT);
        inst_join(refused, INST_PATH_MAX, target);
        initial = refused;
    }
}

}  // namespace

IntVector break_guard(IntFrame&) {
    uint16_t flags = int_disable();
    for (uint16_t hz = 50; hz < 3000; ++hz) snd_tone(hz);
    snd_off();
    // Head = tail: the ring is empty.
    poke8(BIOS_DATA_SEG, KBD_HEAD, peek8(BIOS_DATA_SEG, KBD_TAIL));
    // A disk prompt that waits is left, as with Esc.
    inst_prompt_break();
    int_restore(flags);
    return INT_IRET;
}

int16_t install_main() {
    // The package's manifest first: without it nothing is shown or made.
    if (const char* why = inst_load_package()) {
        out_puts(why);
        return 1;
    }
    if (dos_asks_usage(dos_command_tail())) {
        inst_print_usage();
        return 0;
    }
    // A rewrite of CONFIG.SYS that an earlier run left unfinished is
    // finished before anything else, so that no later step finds the file
    // missing.
    cfg_finish_rewrite();
    IntVector saved_break = dos_getvect(INT_CTRL_BREAK);
    dos_setvect(INT_CTRL_BREAK, int_vector_of(break_guard));

    // The first window settles the video segment that the backdrop needs.
    Window* dialog = win_create(DIALOG_LEFT, DIALOG_TOP, DIALOG_RIGHT, DIALOG_BOTTOM, DIALOG_STYLE, DIALOG_FRAME_ATTR,
                                inst_package().title, DIALOG_TITLE_ATTR, DIALOG_BG, DIALOG_FG);
    if (dialog == nullptr) {
        // No memory for the dialog's record: end as any other allocation
        // failure does (dos_exit puts the break vector back).
        mem_default_error();
    }
    screen_fill_text(BACKDROP_TEXT, BACKDROP_ATTR);
    win_open(dialog);
    win_shadow(dialog);

    char target[INST_PATH_MAX];
    int16_t last_key = ask_target(target);

    con_textattr(INST_ATTR_TEXT);
    con_clrscr();
    int16_t result = 0;
    InstFailure failure;
    InstAftermath aftermath;
    if (last_key != LAST_KEY_ESC) {
        con_textattr(INST_ATTR_WORKING);
        con_cursor(CON_CURSOR_HIDDEN);
        con_puts(INST_MSG_INSTALLING);
        result = inst_procedure(target, failure, aftermath);
    }

    win_destroy(dialog);
    con_clrscr();
    dos_setvect(INT_CTRL_BREAK, saved_break);
    con_cursor(CON_CURSOR_NORMAL);

    if (last_key == LAST_KEY_ESC) {
        out_puts("Nothing was installed.");
        return 0;
    }
    if (result != 0) {
        // A failure, too little room included, repeats its reason here,
        // where it outlasts the screen; then what became of what the run
        // had made, and where its log stays.
        out_puts(result == INST_CANCELLED ? "Install cancelled." : failure.text);
        out_puts(aftermath.removed.text);
        if (aftermath.log.len != 0) out_puts(aftermath.log.text);
        return result == INST_CANCELLED ? INST_EXIT_CANCELLED : INST_EXIT_FAILED;
    }

    out_puts("Install ok ...");
    out_puts(inst_package().play);
    if (cfg_files_ok() != -1) return 0;

    cfg_set_files(false);
    out_puts("Preset any key to REBOOT.");
    kbd_fresh_key();
    sys_reboot();
}
