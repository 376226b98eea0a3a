#include "platform/host/frontend/terminal/key_decoder.h"

#include <cstdint>
#include <optional>

#include "platform/host/frontend/key_words.h"
#include "platform/host/frontend/terminal/cp437.h"

namespace pc::term {
namespace {

using keys::Mod;

constexpr uint8_t kEsc = 0x1B;

// Result of reading one key at a position: how many bytes it took, and the
// event (none for sequences that are recognised and ignored).
struct Step {
    std::size_t length = 0;  // 0: unfinished, more bytes needed
    std::optional<ScriptEvent> event;
};

ScriptEvent key_event(uint16_t word) {
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::key;
    e.word = word;
    return e;
}

ScriptEvent ctrl_break_event() {
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::ctrl_break;
    return e;
}

ScriptEvent swap_event(char drive) {
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::swap_disk;
    e.drive = drive;
    return e;
}

Step done(std::size_t length, std::optional<ScriptEvent> event) { return Step{length, event}; }

Step key_step(std::size_t length, uint16_t word) { return done(length, key_event(word)); }

// The xterm modifier parameter (1 + shift 1 + alt 2 + ctrl 4), reduced to
// the one modifier a PC key word can carry.
Mod mod_of(int param) {
    const int bits = param > 1 ? param - 1 : 0;
    if (bits & 4) return Mod::ctrl;
    if (bits & 2) return Mod::alt;
    if (bits & 1) return Mod::shift;
    return Mod::none;
}

// A function key; Ctrl-F4 is the disk swap of A:.
ScriptEvent function_event(int n, Mod mod) {
    if (n == 4 && mod == Mod::ctrl) return swap_event('A');
    return key_event(keys::function_key(n, mod));
}

// Cursor and editing keys, with Ctrl where the PC has a Ctrl form.
enum class Nav { up, down, left, right, home, end, pgup, pgdn, ins, del };

uint16_t nav_word(Nav nav, Mod mod) {
    const bool ctrl = mod == Mod::ctrl;
    switch (nav) {
    case Nav::up:
        return KEY_UP;
    case Nav::down:
        return KEY_DOWN;
    case Nav::left:
        return ctrl ? KEY_CTRL_LEFT : KEY_LEFT;
    case Nav::right:
        return ctrl ? KEY_CTRL_RIGHT : KEY_RIGHT;
    case Nav::home:
        return ctrl ? KEY_CTRL_HOME : KEY_HOME;
    case Nav::end:
        return ctrl ? KEY_CTRL_END : KEY_END;
    case Nav::pgup:
        return ctrl ? KEY_CTRL_PGUP : KEY_PGUP;
    case Nav::pgdn:
        return ctrl ? KEY_CTRL_PGDN : KEY_PGDN;
    case Nav::ins:
        return KEY_INS;
    case Nav::del:
        return KEY_DEL;
    }
    return 0;
}

// Final letters shared by CSI and SS3 sequences: arrows, Home, End, F1-F4.
std::optional<ScriptEvent> letter_key(char final, Mod mod) {
    switch (final) {
    case 'A':
        return key_event(nav_word(Nav::up, mod));
    case 'B':
        return key_event(nav_word(Nav::down, mod));
    case 'C':
        return key_event(nav_word(Nav::right, mod));
    case 'D':
        return key_event(nav_word(Nav::left, mod));
    case 'H':
        return key_event(nav_word(Nav::home, mod));
    case 'F':
        return key_event(nav_word(Nav::end, mod));
    case 'P':
        return function_event(1, mod);
    case 'Q':
        return function_event(2, mod);
    case 'R':
        return function_event(3, mod);
    case 'S':
        return function_event(4, mod);
    default:
        return std::nullopt;
    }
}

// The numbered keys of "CSI n ~" (and rxvt's "CSI n ^" / "CSI n $").
std::optional<ScriptEvent> tilde_key(int n, Mod mod) {
    switch (n) {
    case 1:
    case 7:
        return key_event(nav_word(Nav::home, mod));
    case 2:
        return key_event(nav_word(Nav::ins, mod));
    case 3:
        return key_event(nav_word(Nav::del, mod));
    case 4:
    case 8:
        return key_event(nav_word(Nav::end, mod));
    case 5:
        return key_event(nav_word(Nav::pgup, mod));
    case 6:
        return key_event(nav_word(Nav::pgdn, mod));
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return function_event(n - 10, mod);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return function_event(n - 11, mod);
    case 23:
    case 24:
        return function_event(n - 12, mod);
    default:
        return std::nullopt;
    }
}

// "ESC [ ..." from the byte after '['. Parameters are digits and ';'; a
// sequence with other parameter bytes ('?', '<': reports the terminal was
// not asked for) is read to its end and ignored.
Step csi(std::string_view s, std::size_t start) {
    std::size_t i = start;
    // The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
    if (i < s.size() && s[i] == '[') {
        if (i + 1 >= s.size()) return {};
        const char c = s[i + 1];
        if (c >= 'A' && c <= 'E') return done(i + 2, function_event(c - 'A' + 1, Mod::none));
        return done(i + 2, std::nullopt);
    }
    int params[4] = {0, 0, 0, 0};
    int count = 0;
    bool plain = true;
    for (; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= '0' && c <= '9') {
            if (count == 0) count = 1;
            if (count <= 4 && params[count - 1] < 10000) params[count - 1] = params[count - 1] * 10 + (c - '0');
        } else if (c == ';') {
            count = (count == 0 ? 1 : count) + 1;
        } else if (c >= 0x20 && c <= 0x3F) {
            plain = false;  // other parameter or intermediate bytes
        } else {
            break;
        }
    }
    if (i >= s.size()) return {};
    const auto final = static_cast<unsigned char>(s[i]);
    const std::size_t length = i + 1;
    if (final < 0x40 || final > 0x7E) return done(i, std::nullopt);  // broken: drop what came before
    if (!plain) return done(length, std::nullopt);
    const Mod mod = mod_of(count >= 2 ? params[1] : 0);
    if (final == 'Z') return key_step(length, KEY_SHIFT_TAB);
    if (final == '~') return done(length, tilde_key(params[0], mod));
    if (final == '^') return done(length, tilde_key(params[0], Mod::ctrl));
    if (final == '$') return done(length, tilde_key(params[0], Mod::shift));
    return done(length, letter_key(static_cast<char>(final), mod));
}

// One UTF-8 character: the code page 437 character it shows, if any.
Step utf8(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        len = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4;
        cp = lead & 0x07;
    } else {
        return done(1, std::nullopt);  // stray continuation or invalid byte
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (i + k >= s.size()) return {};
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return done(k, std::nullopt);
        cp = cp << 6 | (c & 0x3F);
    }
    const auto code = unicode_to_cp437(cp);
    if (!code) return done(len, std::nullopt);
    // Typed with Alt and the keypad on a PC: no scan code.
    return key_step(len, *code);
}

// One plain byte below 0x80.
Step byte_key(uint8_t c) {
    if (c == 0x03) return done(1, ctrl_break_event());
    if (c == 0x0A) return key_step(1, KEY_ENTER);  // Ctrl-J, or Enter with ICRNL
    if (c == 0x7F) return key_step(1, KEY_BACKSPACE);
    if (auto word = keys::key_of_ascii(c)) return key_step(1, *word);
    return done(1, std::nullopt);
}

// The key at s[i], or an unfinished step when more bytes are needed.
Step next_key(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) return utf8(s, i);
    if (c != kEsc) return byte_key(c);
    if (i + 1 >= s.size()) return {};
    const auto next = static_cast<unsigned char>(s[i + 1]);
    if (next == '[') {
        Step st = csi(s, i + 2);
        if (st.length) st.length -= i;
        return st;
    }
    if (next == 'O') {
        if (i + 2 >= s.size()) return {};
        const char final = s[i + 2];
        return done(3, letter_key(final, Mod::none));
    }
    // Alt with a key: ESC and the key's byte.
    if (next >= 0x20 && next < 0x7F) {
        if (auto word = keys::alt_key_of(next)) return key_step(2, *word);
        return key_step(2, *keys::key_of_ascii(next));
    }
    return key_step(1, KEY_ESC);
}

}  // namespace

DecodedKeys decode_keys(std::string_view bytes, bool input_may_continue) {
    DecodedKeys out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        Step st = next_key(bytes, i);
        if (st.length == 0) {
            if (input_may_continue) break;
            // The wait ran out: the first byte is a key of its own (a lone
            // Esc) and the rest is read again from the next byte.
            const auto c = static_cast<unsigned char>(bytes[i]);
            st = c == kEsc ? key_step(1, KEY_ESC) : done(1, std::nullopt);
        }
        if (st.event) out.events.push_back(*st.event);
        i += st.length;
    }
    out.consumed = i;
    return out;
}

}  // namespace pc::term
