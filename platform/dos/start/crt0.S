// Program entry. DOS starts an MZ image with CS:IP and SS:SP from its
// header and DS = ES = the PSP. The compiled code is 386 code: first make
// sure the processor is an 80386 or later, with nothing but 8086
// instructions, and on an older one say so and end with status 1. Then the
// compiled code assumes DS = SS = ES, a clear direction flag and the upper
// half of ESP zero: establish all three, clear the bss and hand over to
// dosrt_start_cpp, which never returns.
        .code16
        .section .text.dosrt_start, "ax"
        .globl  dosrt_start
dosrt_start:
        // FLAGS bits 12-15: an 8086, 8088 or 80186 keeps them all set, an
        // 80286 in real mode keeps them all clear; only a 386 or later
        // lets a program change them.
        pushfw
        popw    %cx                     // the flags as they came
        movw    %cx, %ax
        andw    $0x0FFF, %ax            // try to clear bits 12-15
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      .Lnot_386               // they stayed set: 8086 to 80186
        movw    %cx, %ax
        orw     $0xF000, %ax            // try to set bits 12-15
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        pushw   %cx                     // the flags back as they came
        popfw
        testw   $0xF000, %ax
        jnz     .Lis_386                // they could be set: 386 or later
.Lnot_386:
        pushw   %cs
        popw    %ds
        movw    $.Lneeds_386, %dx
        movb    $0x09, %ah              // write the $-terminated line
        int     $0x21
        movw    $0x4C01, %ax            // end with status 1
        int     $0x21
.Lis_386:
        cli
        movw    %ss, %ax                // the header's SS is the data segment
        movl    $0xFFFC, %esp
        sti
        movw    %es, %bx                // the PSP
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %cs:dosrt_data_seg
        cld
        movw    $dosrt_bss_start, %di
        movw    $dosrt_bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movzwl  %bx, %ebx
        pushl   %ebx
        calll   dosrt_start_cpp
        hlt

.Lneeds_386:
        .ascii  "This program needs an 80386 or later processor.\r\n$"

// The data segment, kept in the code segment so that an interrupt entry
// can find it before it has a data segment of its own.
        .balign 2
        .globl  dosrt_data_seg
dosrt_data_seg:
        .word   0

        .section .note.GNU-stack, "", @progbits
