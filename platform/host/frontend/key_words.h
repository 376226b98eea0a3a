#pragma once
// BIOS key words of a US PC keyboard (scan code * 256 + character) by what
// types them: a character, a function key with a modifier, a script name.
// The terminal's key decoder, the key-script parser and the test harness
// all find keys here; the named keys are those of platform/keys.h.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keys.h"

namespace pc::keys {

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
