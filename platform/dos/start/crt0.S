// Program entry. DOS starts an MZ image with CS:IP and SS:SP from its
// header and DS = ES = the PSP. The compiled code assumes DS = SS = ES, a
// clear direction flag and the upper half of ESP zero: establish all three,
// clear the bss and hand over to dosrt_start_cpp, which never returns.
        .code16
        .section .text.dosrt_start, "ax"
        .globl  dosrt_start
dosrt_start:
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

// The data segment, kept in the code segment so that an interrupt entry
// can find it before it has a data segment of its own.
        .balign 2
        .globl  dosrt_data_seg
dosrt_data_seg:
        .word   0

        .section .note.GNU-stack, "", @progbits
