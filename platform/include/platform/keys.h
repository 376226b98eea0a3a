#pragma once
// BIOS key codes of a US PC keyboard, as kbd_key(KBD_WAIT) gives them:
// scan code * 256 + character (0 for a key without one). kbd_getch gives
// the character, and for a key without one 0 and then the scan code:
// key_char and key_scan split a code the same way.
#include <cstdint>

inline constexpr uint16_t KEY_ENTER = 0x1C0D;
inline constexpr uint16_t KEY_ESC = 0x011B;
inline constexpr uint16_t KEY_BACKSPACE = 0x0E08;
inline constexpr uint16_t KEY_TAB = 0x0F09;
inline constexpr uint16_t KEY_SHIFT_TAB = 0x0F00;
inline constexpr uint16_t KEY_SPACE = 0x3920;

inline constexpr uint16_t KEY_UP = 0x4800;
inline constexpr uint16_t KEY_DOWN = 0x5000;
inline constexpr uint16_t KEY_LEFT = 0x4B00;
inline constexpr uint16_t KEY_RIGHT = 0x4D00;
inline constexpr uint16_t KEY_HOME = 0x4700;
inline constexpr uint16_t KEY_END = 0x4F00;
inline constexpr uint16_t KEY_PGUP = 0x4900;
inline constexpr uint16_t KEY_PGDN = 0x5100;
inline constexpr uint16_t KEY_INS = 0x5200;
inline constexpr uint16_t KEY_DEL = 0x5300;

inline constexpr uint16_t KEY_CTRL_LEFT = 0x7300;
inline constexpr uint16_t KEY_CTRL_RIGHT = 0x7400;
inline constexpr uint16_t KEY_CTRL_END = 0x7500;
inline constexpr uint16_t KEY_CTRL_PGDN = 0x7600;
inline constexpr uint16_t KEY_CTRL_HOME = 0x7700;
inline constexpr uint16_t KEY_CTRL_PGUP = 0x8400;

// Ctrl with a letter: the letter's scan code and its control character.
inline constexpr uint16_t KEY_CTRL_A = 0x1E01;
inline constexpr uint16_t KEY_CTRL_G = 0x2207;
inline constexpr uint16_t KEY_CTRL_J = 0x240A;
inline constexpr uint16_t KEY_CTRL_Z = 0x2C1A;
// Ctrl-Enter: Enter's scan code with the line feed.
inline constexpr uint16_t KEY_CTRL_ENTER = 0x1C0A;

// The function keys. F1 to F10 have consecutive scan codes, alone and with
// each modifier; F11 and F12 follow elsewhere, in pairs.
inline constexpr uint16_t KEY_F1 = 0x3B00;
inline constexpr uint16_t KEY_F2 = 0x3C00;
inline constexpr uint16_t KEY_F3 = 0x3D00;
inline constexpr uint16_t KEY_F4 = 0x3E00;
inline constexpr uint16_t KEY_F5 = 0x3F00;
inline constexpr uint16_t KEY_F6 = 0x4000;
inline constexpr uint16_t KEY_F7 = 0x4100;
inline constexpr uint16_t KEY_F8 = 0x4200;
inline constexpr uint16_t KEY_F9 = 0x4300;
inline constexpr uint16_t KEY_F10 = 0x4400;
inline constexpr uint16_t KEY_F11 = 0x8500;
inline constexpr uint16_t KEY_F12 = 0x8600;
inline constexpr uint16_t KEY_SHIFT_F1 = 0x5400;
inline constexpr uint16_t KEY_CTRL_F1 = 0x5E00;
inline constexpr uint16_t KEY_ALT_F1 = 0x6800;
inline constexpr uint16_t KEY_SHIFT_F11 = 0x8700;
inline constexpr uint16_t KEY_CTRL_F11 = 0x8900;
inline constexpr uint16_t KEY_ALT_F11 = 0x8B00;

// The character of a key code (0 for a key without one).
constexpr uint8_t key_char(uint16_t key) { return static_cast<uint8_t>(key & 0xFF); }
// The scan code of a key code.
constexpr uint8_t key_scan(uint16_t key) { return static_cast<uint8_t>(key >> 8); }
