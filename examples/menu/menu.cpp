// A small menu on the text-window kit and the field editor: the user picks
// a dish from a list in a framed window, types how many portions in a
// field, and the order is written to ORDER.TXT in the current directory.
//
// Exit status: 0 with an order written (or after /?), 1 when the user gave
// up (Esc in the list or in the field, or a blank field), 2 when ORDER.TXT
// could not be written or memory ran out.
#include <cstdint>

#include "field/field.h"
#include "platform/common/dos/dos_tail.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/keys.h"
#include "textwin/picklist.h"
#include "textwin/screen.h"
#include "textwin/window.h"

namespace {

// Every item as long as the first: the pick list's slots are that wide.
const char* const kDishes[] = {"Soup   ", "Salad  ", "Pasta  ", "Curry  ", "Pie    ", "Fruit  ", "Cheese ", nullptr};

constexpr int16_t PORTIONS_WIDTH = 2;

// Copies text into out (room for size bytes) without its trailing blanks.
void copy_trimmed(char* out, int16_t size, const char* text) {
    int16_t n = 0;
    int16_t kept = 0;
    while (text[n] != '\0' && n + 1 < size) {
        out[n] = text[n];
        ++n;
        if (text[n - 1] != ' ') kept = n;
    }
    out[kept] = '\0';
}

constexpr int16_t ORDERED = 0, GAVE_UP = 1, NO_MEMORY = 2;

// Asks for the portions in a small window under the list: the typed text,
// blanks trimmed, goes into portions. ORDERED, GAVE_UP (Esc or a blank
// field) or NO_MEMORY.
int16_t ask_portions(char* portions, int16_t size) {
    Window* w = win_create(26, 15, 53, 15, WIN_STYLE_SINGLE, 0x1F00, " Portions ", 0x1E00, 1, 15);
    if (w == nullptr) return NO_MEMORY;
    win_open(w);
    win_shadow(w);
    con_puts(" How many? ");
    con_textattr(0x4F);
    char* typed = field_edit("1 ", 12, 1, PORTIONS_WIDTH, FIELD_MODE_CONFIRM);
    win_destroy(w);
    if (typed == nullptr) return NO_MEMORY;
    copy_trimmed(portions, size, typed);
    heap_free(typed);
    return field_last_key() == key_char(KEY_ESC) || portions[0] == '\0' ? GAVE_UP : ORDERED;
}

bool write_order(const char* dish, const char* portions) {
    TextStream* out = text_open("ORDER.TXT", "wt");
    if (out == nullptr) return false;
    bool written = text_puts("dish=", out) == 0 && text_puts(dish, out) == 0 && text_puts("\nportions=", out) == 0 &&
                   text_puts(portions, out) == 0 && text_puts("\n", out) == 0;
    return text_close(out) == 0 && written;
}

}  // namespace

int16_t menu_main() {
    if (dos_asks_usage(dos_command_tail())) {
        out_puts("MENU: pick a dish with the cursor keys and Enter, type the portions, Enter;");
        out_puts("the order goes to ORDER.TXT in the current directory. Esc gives up.");
        return 0;
    }
    Window* list_window = win_create(26, 6, 53, 9, WIN_STYLE_DOUBLE, 0x1F00, " Menu ", 0x4E00, 1, 15);
    PickList* list = pick_create(kDishes, 3, 15);
    int16_t outcome = NO_MEMORY;
    char dish[16] = "";
    char portions[PORTIONS_WIDTH + 1] = "";
    if (list_window != nullptr && list != nullptr) {
        screen_fill_char(0xB0, 0x0700);
        int16_t chosen = pick_run(list, list_window);
        outcome = GAVE_UP;
        if (chosen >= 0) {
            copy_trimmed(dish, sizeof dish, kDishes[chosen]);
            outcome = ask_portions(portions, sizeof portions);
        }
    }
    win_destroy(list_window);
    heap_free(list);
    con_cursor(CON_CURSOR_NORMAL);
    con_textattr(0x07);
    con_clrscr();
    if (outcome == NO_MEMORY) {
        out_puts("menu: not enough memory");
        return NO_MEMORY;
    }
    if (outcome == GAVE_UP) {
        out_puts("No order.");
        return GAVE_UP;
    }
    if (!write_order(dish, portions)) {
        out_puts("menu: ORDER.TXT could not be written");
        return 2;
    }
    out_puts("Order written to ORDER.TXT.");
    return ORDERED;
}
