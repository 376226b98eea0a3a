/*
 * Builds BIOS key words from characters, function key numbers and names. A US layout table
 * supplies the scan codes of printable characters and, through the letter, those of Ctrl and Alt
 * combinations. key_by_name sits on top: it tries the fixed names, then a hexadecimal word, then
 * an optional modifier prefix followed by a function key or a letter, and leaves that last step to
 * the other three functions.
 */
#include "platform/host/frontend/key_words.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <utility>

namespace pc::keys {
namespace {

// Scan code of the key that types each printable ASCII character (0x20..0x7E)
// on a US keyboard, shifted or not.
constexpr std::array<uint8_t, 95> kPrintableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

uint16_t word(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }

// ch must lie in 0x20..0x7E, since the index is not checked. For 'a' it is 0x61 - 0x20 = 65, the
// entry 0x1E.
uint8_t scan_of_printable(uint8_t ch) { return kPrintableScan[ch - 0x20]; }

struct Named {
    std::string_view name;
    uint16_t word;
};

// The names are in lower case because key_by_name lowers its input before comparing. Hyphenated
// ones such as ctrl-home are matched whole, as the prefix code there handles just function keys
// and letters.
constexpr Named kNamed[] = {
    {"enter", KEY_ENTER},
    {"esc", KEY_ESC},
    {"escape", KEY_ESC},
    {"backspace", KEY_BACKSPACE},
    {"tab", KEY_TAB},
    {"shift-tab", KEY_SHIFT_TAB},
    {"space", KEY_SPACE},
    {"up", KEY_UP},
    {"down", KEY_DOWN},
    {"left", KEY_LEFT},
    {"right", KEY_RIGHT},
    {"home", KEY_HOME},
    {"end", KEY_END},
    {"pgup", KEY_PGUP},
    {"pgdn", KEY_PGDN},
    {"ins", KEY_INS},
    {"del", KEY_DEL},
    {"ctrl-home", KEY_CTRL_HOME},
    {"ctrl-end", KEY_CTRL_END},
    {"ctrl-left", KEY_CTRL_LEFT},
    {"ctrl-right", KEY_CTRL_RIGHT},
    {"ctrl-pgup", KEY_CTRL_PGUP},
    {"ctrl-pgdn", KEY_CTRL_PGDN},
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The whole string has to be used up, so "1x" gives nullopt, as does a value too large for int.
std::optional<int> number(std::string_view digits, int base) {
    if (digits.empty()) return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

uint16_t function_key(int n, Mod mod) {
    if (n < 1 || n > 12) return 0;
    // F1..F10 and F11/F12 lie in separate ranges for each modifier.
    struct Range {
        uint16_t f1;
        uint16_t f11;
    };
    // The rows follow the order of Mod, whose value is the index.
    static constexpr Range kRanges[] = {
        {KEY_F1, KEY_F11}, {KEY_SHIFT_F1, KEY_SHIFT_F11}, {KEY_CTRL_F1, KEY_CTRL_F11}, {KEY_ALT_F1, KEY_ALT_F11}};
    const Range& r = kRanges[static_cast<int>(mod)];
    // n = 10 gives the scan code of F1 plus 9, n = 12 that of F11 plus 1.
    const int scan = n <= 10 ? key_scan(r.f1) + n - 1 : key_scan(r.f11) + n - 11;
    return word(static_cast<uint8_t>(scan), 0);
}

std::optional<uint16_t> key_of_ascii(uint8_t ch) {
    if (ch >= 0x20 && ch <= 0x7E) return word(scan_of_printable(ch), ch);
    // Backspace, Tab and Enter share their bytes with Ctrl-H, Ctrl-I and Ctrl-M, so these cases
    // must come before the Ctrl-letter range below.
    switch (ch) {
    case 0x00:
        return word(0x03, 0);  // Ctrl-@ (Ctrl-2)
    case 0x08:
        return KEY_BACKSPACE;
    case 0x09:
        return KEY_TAB;
    case 0x0D:
        return KEY_ENTER;
    case 0x1B:
        return KEY_ESC;
    case 0x1C:
        return word(0x2B, 0x1C);  // Ctrl-Backslash
    case 0x1D:
        return word(0x1B, 0x1D);  // Ctrl-]
    case 0x1E:
        return word(0x07, 0x1E);  // Ctrl-^
    case 0x1F:
        return word(0x0C, 0x1F);  // Ctrl-_
    default:
        break;
    }
    // Byte 3 maps to 'c', scan code 0x2E, and gives 0x2E03.
    if (ch >= 0x01 && ch <= 0x1A) return word(scan_of_printable(static_cast<uint8_t>('a' + ch - 1)), ch);
    return std::nullopt;
}

std::optional<uint16_t> alt_key_of(uint8_t ch) {
    if (std::isalpha(ch)) return word(scan_of_printable(static_cast<uint8_t>(std::tolower(ch))), 0);
    // Alt-1 .. Alt-9, Alt-0 have their own codes above the function keys.
    if (ch >= '1' && ch <= '9') return word(static_cast<uint8_t>(0x78 + ch - '1'), 0);
    // The codes follow the key row, where 0 comes after 9: '9' gives 0x80, so '0' takes 0x81.
    if (ch == '0') return word(0x81, 0);
    return std::nullopt;
}

std::optional<uint16_t> key_by_name(std::string_view name) {
    const std::string n = lower(name);
    for (const Named& k : kNamed)
        if (n == k.name) return k.word;
    if (n.size() > 2 && n.starts_with("0x")) {
        auto v = number(std::string_view(n).substr(2), 16);
        if (v && *v <= 0xFFFF) return static_cast<uint16_t>(*v);
        return std::nullopt;
    }
    std::string_view rest = n;
    Mod mod = Mod::none;
    static constexpr std::pair<std::string_view, Mod> kPrefixes[] = {
        {"shift-", Mod::shift}, {"ctrl-", Mod::ctrl}, {"alt-", Mod::alt}};
    // At most one prefix is removed, so ctrl-shift-f1 leaves shift-f1, which matches nothing
    // below.
    for (const auto& [prefix, m] : kPrefixes) {
        if (rest.starts_with(prefix)) {
            mod = m;
            rest.remove_prefix(prefix.size());
            break;
        }
    }
    // Needs two characters so that the f of ctrl-f or alt-f goes on to the letter branch.
    if (rest.size() >= 2 && rest[0] == 'f') {
        auto f = number(rest.substr(1), 10);
        if (f && *f >= 1 && *f <= 12) return function_key(*f, mod);
        return std::nullopt;
    }
    if (rest.size() == 1 && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        const auto letter = static_cast<uint8_t>(rest[0]);
        // rest is in lower case, so ctrl-c gives 'c' - 'a' + 1 = 3. A letter alone or with shift
        // falls through to nullopt.
        if (mod == Mod::ctrl) return key_of_ascii(static_cast<uint8_t>(letter - 'a' + 1));
        if (mod == Mod::alt) return alt_key_of(letter);
    }
    return std::nullopt;
}

}  // namespace pc::keys
