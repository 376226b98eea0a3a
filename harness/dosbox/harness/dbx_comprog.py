"""Tiny .COM programs assembled by hand, byte by byte.

The harness needs a few real-mode helpers of its own (a program that waits
for a key, one that paints every character for the screen reader) and its
self-tests need programs with a known behaviour. Each is a handful of 8086
instructions; the bytes are spelled out with the instruction beside them.
A .COM program is loaded at offset 100h of its segment, so absolute data
offsets below are 100h + position in the file.
"""

import struct


def _dos_string_offset(code_len: int) -> int:
    return 0x100 + code_len


def print_and_exit(text: str, status: int) -> bytes:
    """Writes TEXT through INT 21h function 09h and ends with STATUS."""
    if "$" in text:
        raise ValueError("function 09h ends the string at '$'")
    code_len = 12
    code = bytes([0xB4, 0x09]) + \
        bytes([0xBA]) + struct.pack("<H", _dos_string_offset(code_len)) + \
        bytes([0xCD, 0x21]) + \
        bytes([0xB8, status & 0xFF, 0x4C]) + \
        bytes([0xCD, 0x21])
    # mov ah,09h / mov dx,text / int 21h / mov ax,4C00h+status / int 21h
    assert len(code) == code_len
    return code + text.encode("ascii") + b"$"


def wait_key_and_exit(prompt: str = "") -> bytes:
    """Shows PROMPT, empties the BIOS keyboard ring, waits for one key and
    ends with the key's character as exit status (0 for a key without one).
    Without PROMPT nothing is written (used to hold DOSBox at a screen)."""
    body = bytearray()
    if prompt:
        # mov ah,09h / mov dx,prompt / int 21h (offset patched below)
        body += bytes([0xB4, 0x09, 0xBA, 0x00, 0x00, 0xCD, 0x21])
    drain = len(body)
    body += bytes([
        0xB4, 0x01,        # drain: mov ah,01h
        0xCD, 0x16,        # int 16h        ; ZF set: ring empty
        0x74, 0x06,        # jz wait
        0xB4, 0x00,        # mov ah,00h
        0xCD, 0x16,        # int 16h        ; take the early key
        0xEB, 0x00,        # jmp drain      ; displacement patched
        0xB4, 0x00,        # wait: mov ah,00h
        0xCD, 0x16,        # int 16h        ; AL = character
        0xB4, 0x4C,        # mov ah,4Ch
        0xCD, 0x21,        # int 21h        ; exit status = AL
    ])
    jmp_at = drain + 10
    body[jmp_at + 1] = (drain - (jmp_at + 2)) & 0xFF
    if prompt:
        struct.pack_into("<H", body, 3, _dos_string_offset(len(body)))
        return bytes(body) + prompt.encode("ascii") + b"$"
    return bytes(body)


def bios_restart() -> bytes:
    """Jumps to the BIOS restart entry FFFF:0000."""
    return bytes([0xEA, 0x00, 0x00, 0xFF, 0xFF])  # jmp far FFFF:0000


def paint_charset(video_segment: int, first_row: int) -> bytes:
    """Writes the characters 00h..FFh with attribute 07h straight into text
    video memory from FIRST_ROW on (80 columns), then waits for a key and
    ends with status 0. The screen reader learns the glyphs from it."""
    code = bytes([0xB8]) + struct.pack("<H", video_segment) + \
        bytes([0x8E, 0xC0]) + \
        bytes([0xBF]) + struct.pack("<H", first_row * 160) + \
        bytes([
            0xFC,              # cld
            0xB8, 0x00, 0x07,  # mov ax,0700h      ; char 0, attribute 07h
            0xAB,              # next: stosw
            0xFE, 0xC0,        # inc al
            0x75, 0xFB,        # jnz next
            0xB4, 0x00,        # mov ah,00h
            0xCD, 0x16,        # int 16h
            0xB8, 0x00, 0x4C,  # mov ax,4C00h
            0xCD, 0x21,        # int 21h
        ])
    # mov ax,segment / mov es,ax / mov di,row*160 / ...
    return code
