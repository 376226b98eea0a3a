#pragma once
// BIOS key words of a US PC keyboard: scan code * 256 + character. The
// terminal's key decoder and the key-script parser both name keys here.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pc::keys {

inline constexpr uint16_t ENTER = 0x1C0D, ESC = 0x011B, BACKSPACE = 0x0E08, TAB = 0x0F09, SHIFT_TAB = 0x0F00,
                          UP = 0x4800, DOWN = 0x5000, LEFT = 0x4B00, RIGHT = 0x4D00, HOME = 0x4700, END = 0x4F00,
                          PGUP = 0x4900, PGDN = 0x5100, INS = 0x5200, DEL = 0x5300, CTRL_LEFT = 0x7300,
                          CTRL_RIGHT = 0x7400, CTRL_END = 0x7500, CTRL_PGDN = 0x7600, CTRL_HOME = 0x7700,
                          CTRL_PGUP = 0x8400;

// Modifier held with a function key.
enum class Mod { none, shift, ctrl, alt };

// F1..F12 (n = 1..12) alone or with one modifier; 0 for n out of range.
uint16_t function_key(int n, Mod mod = Mod::none);

// The key that types this byte: printable ASCII with its scan code, the
// control bytes as Ctrl-letter keys (8 Backspace, 9 Tab, 13 Enter, 27 Esc).
// nullopt for bytes no key types alone (0x7F and up).
std::optional<uint16_t> key_of_ascii(uint8_t ch);

// Alt with a letter or a digit (scan code, character 0); nullopt otherwise.
std::optional<uint16_t> alt_key_of(uint8_t ch);

// A key by its script name, case-insensitive: "Enter", "Esc", "Backspace",
// "Tab", "Shift-Tab", "Space", "Up", "Down", "Left", "Right", "Home", "End",
// "PgUp", "PgDn", "Ins", "Del", "Ctrl-Home", "Ctrl-End", "Ctrl-Left",
// "Ctrl-Right", "Ctrl-PgUp", "Ctrl-PgDn", "F1".."F12", "Shift-F1",
// "Ctrl-F1", "Alt-F1" (and so on), "Ctrl-A".."Ctrl-Z", "Alt-A".."Alt-Z",
// or a word in hexadecimal ("0x1C0D").
std::optional<uint16_t> key_by_name(std::string_view name);

}  // namespace pc::keys
