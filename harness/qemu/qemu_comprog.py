"""The harness's own DOS program, assembled by hand: it tells how many
entries the kernel's file table has, the number that FILES= in CONFIG.SYS
sets (a kernel may keep a minimum of its own).

The table is a chain of blocks; INT 21h function 52h gives the kernel's
list of lists, whose dword at offset 4 points at the first block. A block
starts with the far pointer to the next (offset FFFFh: the last) and the
word count of its entries. A .COM program is loaded at offset 100h, so the
data offsets below are 100h + position in the file.
"""

import struct

_LABEL = b"#FILES $"
_LINE_END = b"\r\n$"


def file_table_size() -> bytes:
    """Writes "#FILES n" and a line end to standard output, n the sum of
    the entries of every block of the file table; ends with status 0."""
    code = bytearray([
        0xB4, 0x52,              # mov ah,52h
        0xCD, 0x21,              # int 21h              ; ES:BX = list of lists
        0x26, 0xC4, 0x7F, 0x04,  # les di,[es:bx+4]     ; the first block
        0x31, 0xF6,              # xor si,si            ; the sum
        0x26, 0x03, 0x75, 0x04,  # next: add si,[es:di+4]
        0x26, 0x83, 0x3D, 0xFF,  # cmp word [es:di],-1  ; the last block?
        0x74, 0x05,              # je done
        0x26, 0xC4, 0x3D,        # les di,[es:di]       ; the next block
        0xEB, 0xF1,              # jmp next
        0xB4, 0x09,              # done: mov ah,09h
        0xBA, 0x00, 0x00,        # mov dx,label         ; patched below
        0xCD, 0x21,              # int 21h
        0x89, 0xF0,              # mov ax,si
        0xBB, 0x0A, 0x00,        # mov bx,10
        0x31, 0xC9,              # xor cx,cx            ; digits pushed
        0x31, 0xD2,              # divide: xor dx,dx
        0xF7, 0xF3,              # div bx
        0x52,                    # push dx              ; the last digit
        0x41,                    # inc cx
        0x85, 0xC0,              # test ax,ax
        0x75, 0xF6,              # jnz divide
        0x5A,                    # digit: pop dx
        0x80, 0xC2, 0x30,        # add dl,'0'
        0xB4, 0x02,              # mov ah,02h
        0xCD, 0x21,              # int 21h
        0xE2, 0xF6,              # loop digit
        0xB4, 0x09,              # mov ah,09h
        0xBA, 0x00, 0x00,        # mov dx,line_end      ; patched below
        0xCD, 0x21,              # int 21h
        0xB8, 0x00, 0x4C,        # mov ax,4C00h
        0xCD, 0x21,              # int 21h
    ])
    label = 0x100 + len(code)
    struct.pack_into("<H", code, 0x1C, label)
    struct.pack_into("<H", code, 0x3E, label + len(_LABEL))
    return bytes(code) + _LABEL + _LINE_END
