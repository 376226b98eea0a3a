// The field editor: its edit buffer, key loop and key tables.
#include <cstring>

#include "field/field.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "platform/keys.h"

namespace {

// The character kbd_getch gives first for an extended key; its scan code
// follows. The keys the field acts on are those of platform/keys.h: the
// ordinary ones by their character, the extended ones by their scan code.
constexpr int16_t CODE_EXTENDED = 0;
// Characters that standard output acts on instead of showing them: in the field
// they would make every redraw ring the bell, or go down a row and write
// the rest of the field over what lies below it. They are not stored.
constexpr int16_t CODE_BELL = 7;
constexpr int16_t CODE_LINE_FEED = 10;

// Tab and Shift-Tab move this many places, not to a tab stop.
constexpr int16_t TAB_STEP = 8;

// Cursor shapes, start and end scan line. The redraw shape lies below the
// character cell, so the cursor does not flicker along the field.
struct CursorShape {
    uint8_t start;
    uint8_t end;
};
constexpr CursorShape SHAPE_OVERWRITE{12, 14};
constexpr CursorShape SHAPE_INSERT{5, 14};
constexpr CursorShape SHAPE_REDRAW{16, 16};

int16_t g_last_key = 0;

// One call's edit. text holds the field's width characters, or the whole
// initial text when that is longer, and its NUL; keys only ever touch the
// first width characters.
struct Edit {
    char text[FIELD_MAX_WIDTH + 1];
    int16_t width;
    int16_t mode;
    int16_t pos;
    bool insert;
};

// What the key loop does after a key.
enum class After { redraw, nothing, end, end_filled };

struct Key {
    bool extended;
    int16_t code;  // the character, or the scan code of an extended key
};

void set_shape(CursorShape shape) { video_cursor_shape(shape.start, shape.end); }

// Polls until a key waits, then reads it.
Key wait_key() {
    while (kbd_key(KBD_PEEK) == 0) {}
    int16_t code = kbd_getch();
    if (code == CODE_EXTENDED) return Key{true, kbd_getch()};
    return Key{false, code};
}

// The initial text, taken whole up to the buffer's capacity, then spaces up
// to the field's width.
void load(Edit& e, const char* text) {
    int16_t length = 0;
    while (length < FIELD_MAX_WIDTH && text[length] != '\0') {
        e.text[length] = text[length];
        ++length;
    }
    e.text[length] = '\0';
    if (length < e.width) {
        int16_t missing = static_cast<int16_t>(e.width - length);
        char* spaces = field_repeat(missing, ' ');
        if (spaces != nullptr) {
            memcpy(e.text + length, spaces, static_cast<size_t>(missing));
            heap_free(spaces);
        } else {
            memset(e.text + length, ' ', static_cast<size_t>(missing));
        }
        e.text[e.width] = '\0';
    }
}

// The character at i goes; the ones after it up to the field's end move one
// place left and a space enters at the end.
void remove_at(Edit& e, int16_t i) {
    int16_t last = static_cast<int16_t>(e.width - 1);
    memmove(e.text + i, e.text + i + 1, static_cast<size_t>(last - i));
    e.text[last] = ' ';
}

// The characters from i move one place right; the field's last one is lost.
void open_at(Edit& e, int16_t i) {
    int16_t last = static_cast<int16_t>(e.width - 1);
    memmove(e.text + i + 1, e.text + i, static_cast<size_t>(last - i));
}

void blank_from(Edit& e, int16_t i) { memset(e.text + i, ' ', static_cast<size_t>(e.width - i)); }

// Just behind the last character that is not a space, but never past the
// field's last position.
int16_t end_position(const Edit& e) {
    int16_t j = static_cast<int16_t>(e.width - 1);
    while (j >= 0 && e.text[j] == ' ') --j;
    if (j == e.width - 1) return j;
    return static_cast<int16_t>(j + 1);
}

After type_char(Edit& e, int16_t code) {
    if (e.insert) open_at(e, e.pos);
    e.text[e.pos] = static_cast<char>(code);
    ++e.pos;
    if (e.pos == e.width) {
        if (e.mode == FIELD_MODE_FILL) return After::end_filled;
        e.pos = static_cast<int16_t>(e.width - 1);
    }
    return After::redraw;
}

After on_ordinary(Edit& e, int16_t code) {
    switch (code) {
    case key_char(KEY_BACKSPACE):
        if (e.pos > 0) {
            --e.pos;
        }
        remove_at(e, e.pos);
        return After::redraw;
    case key_char(KEY_TAB):
        e.pos = static_cast<int16_t>(e.pos + TAB_STEP);
        if (e.pos > e.width - 1) e.pos = static_cast<int16_t>(e.width - 1);
        return After::redraw;
    case key_char(KEY_ENTER):
    case key_char(KEY_ESC):
        return e.mode == FIELD_MODE_FILL ? After::nothing : After::end;
    case CODE_BELL:
    case CODE_LINE_FEED:
        return After::redraw;  // ignored
    default:
        return type_char(e, code);
    }
}

// A key that the field ends on in FIELD_MODE_LEAVE and otherwise ignores.
After leave_or_ignore(const Edit& e) { return e.mode == FIELD_MODE_LEAVE ? After::end : After::redraw; }

After on_extended(Edit& e, int16_t scan) {
    switch (scan) {
    case key_scan(KEY_SHIFT_TAB):
        e.pos = static_cast<int16_t>(e.pos - TAB_STEP);
        if (e.pos < 0) e.pos = 0;
        return After::redraw;
    case key_scan(KEY_HOME):
        e.pos = 0;
        return After::redraw;
    case key_scan(KEY_LEFT):
        if (e.pos == 0) return leave_or_ignore(e);
        --e.pos;
        return After::redraw;
    case key_scan(KEY_RIGHT):
        if (e.pos == e.width - 1) return leave_or_ignore(e);
        ++e.pos;
        return After::redraw;
    case key_scan(KEY_END):
        e.pos = end_position(e);
        return After::redraw;
    case key_scan(KEY_INS):
        e.insert = !e.insert;
        return After::redraw;
    case key_scan(KEY_DEL):
        remove_at(e, e.pos);
        return After::redraw;
    case key_scan(KEY_CTRL_END):
        blank_from(e, e.pos);
        return After::redraw;
    case key_scan(KEY_CTRL_HOME):
        blank_from(e, 0);
        return After::redraw;
    case key_scan(KEY_UP):
    case key_scan(KEY_DOWN):
    default:
        return leave_or_ignore(e);
    }
}

// The whole field again, characters only, through standard output, so the
// cells keep the attribute of the first drawing.
void redraw(const Edit& e, int16_t x, int16_t y) {
    set_shape(SHAPE_REDRAW);
    con_gotoxy(x, y);
    out_puts(e.text);
    set_shape(e.insert ? SHAPE_INSERT : SHAPE_OVERWRITE);
}

char* hand_back(const char* text) {
    size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(heap_alloc(size));
    if (copy != nullptr) memcpy(copy, text, size);
    return copy;
}

}  // namespace

char* field_edit(const char* text, int16_t x, int16_t y, int16_t width, int16_t mode) {
    Edit e;
    // The buffer holds the widest field; a width outside 1-255 is cut to it.
    e.width = width < 1 ? 1 : (width > FIELD_MAX_WIDTH ? FIELD_MAX_WIDTH : width);
    e.mode = mode;
    e.pos = 0;
    e.insert = false;
    set_shape(SHAPE_OVERWRITE);
    load(e, text);
    con_gotoxy(x, y);
    con_puts(e.text);

    for (;;) {
        con_gotoxy(static_cast<int16_t>(x + e.pos), y);
        Key key = wait_key();
        After after = key.extended ? on_extended(e, key.code) : on_ordinary(e, key.code);
        switch (after) {
        case After::end_filled:
            con_gotoxy(x, y);
            out_puts(e.text);
            [[fallthrough]];
        case After::end:
            g_last_key = key.code;
            return hand_back(e.text);
        case After::redraw:
            redraw(e, x, y);
            break;
        case After::nothing:
            break;
        }
    }
}

int16_t field_last_key() { return g_last_key; }
