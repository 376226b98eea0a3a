#pragma once
// Code page 437, the PC's character set, as Unicode: how the terminal shows
// each character code of the text screen, and which code a typed Unicode
// character stands for.
#include <cstdint>
#include <optional>
#include <string>

namespace pc::term {

// The Unicode form of a character code. Codes 0 and 255 show as blanks.
char32_t cp437_to_unicode(uint8_t code);

// The character code that shows as this Unicode character; nullopt when
// code page 437 has none. Plain ASCII maps to itself.
std::optional<uint8_t> unicode_to_cp437(char32_t ch);

// Appends the UTF-8 bytes of ch.
void append_utf8(std::string& out, char32_t ch);

}  // namespace pc::term
