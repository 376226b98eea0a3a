#pragma once
// The BIOS data area at 0040:0000, laid out as on a PC. Every piece of BIOS
// state that programs can see (video mode, cursor, keyboard ring) lives
// here and only here.
#include <cstdint>

namespace pc::bda {

inline constexpr uint16_t kSegment = 0x0040;
inline constexpr uint32_t kBase = 0x400;

inline constexpr uint16_t kMemoryKb = 0x13;   // word: conventional memory in KB
inline constexpr uint16_t kKbdHead = 0x1A;    // word: offset (from 0040h) of the next key
inline constexpr uint16_t kKbdTail = 0x1C;    // word: offset of the next free slot
inline constexpr uint16_t kKbdBuffer = 0x1E;  // 16 words up to 003Dh
inline constexpr uint16_t kKbdBufferEnd = 0x3E;
inline constexpr uint16_t kVideoMode = 0x49;     // byte
inline constexpr uint16_t kColumns = 0x4A;       // word
inline constexpr uint16_t kPageBytes = 0x4C;     // word: bytes of one display page
inline constexpr uint16_t kCursorPos = 0x50;     // word per page: column low, row high
inline constexpr uint16_t kCursorEnd = 0x60;     // byte: last scan line
inline constexpr uint16_t kCursorStart = 0x61;   // byte: first scan line
inline constexpr uint16_t kActivePage = 0x62;    // byte
inline constexpr uint16_t kCrtPort = 0x63;       // word: 0x3D4 colour, 0x3B4 mono
inline constexpr uint16_t kWarmBootFlag = 0x72;  // word
inline constexpr uint16_t kKbdRingStart = 0x80;  // word: ring start offset
inline constexpr uint16_t kKbdRingEnd = 0x82;    // word: ring end offset (one past)
inline constexpr uint16_t kRowsMinusOne = 0x84;  // byte

inline constexpr uint16_t kCrtPortColour = 0x3D4;
inline constexpr uint16_t kCrtPortMono = 0x3B4;

}  // namespace pc::bda
