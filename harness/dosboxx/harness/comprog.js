"use strict";
// The harness's own tiny real-mode program, spelled out byte by byte.

// Writes the characters 00h..FFh with attribute 07h straight into text
// video memory at SEGMENT from FIRST_ROW on (80 columns), waits for a key
// and ends with status 0. The screen reader learns the glyphs from it.
function paintCharset(segment, firstRow) {
  const at = firstRow * 160;
  return Uint8Array.from([
    0xb8, segment & 0xff, segment >> 8, // mov ax,segment
    0x8e, 0xc0, //                         mov es,ax
    0xbf, at & 0xff, at >> 8, //           mov di,row*160
    0xfc, //                               cld
    0xb8, 0x00, 0x07, //                   mov ax,0700h   ; char 0, attribute 07h
    0xab, //                               next: stosw
    0xfe, 0xc0, //                         inc al
    0x75, 0xfb, //                         jnz next
    0xb4, 0x00, //                         mov ah,00h
    0xcd, 0x16, //                         int 16h
    0xb8, 0x00, 0x4c, //                   mov ax,4C00h
    0xcd, 0x21, //                         int 21h
  ]);
}

module.exports = { paintCharset };
