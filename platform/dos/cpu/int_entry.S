// Interrupt entries for handlers written in C++.
//
// Each slot is a far address the vector table can hold. It enters the
// common path with its number on the stack; the common path saves every
// register of the interrupted code (32-bit halves included), loads the
// program's DS = ES, runs on the program's stack (a stack of its own when
// the interrupted code was on a foreign one), builds the IntFrame and calls
// dosrt_int_dispatch(frame, slot). On return it writes the frame back into
// the saved registers and either returns with IRET (result 0) or passes the
// call on with a far jump to the returned vector, the registers as the
// frame left them and the original IRET frame on the stack.
        .code16
        // Handlers entered from foreign stacks nest up to this many levels.
        .set    DOSRT_INT_LEVEL, 1024
        .set    DOSRT_INT_LEVELS, 3
        .text

        .globl  dosrt_int_slots
        .balign 8
dosrt_int_slots:
        .irp    slot, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15
        .balign 8
        pushw   $\slot                  // becomes the chain target's segment
        pushw   $\slot                  // becomes its offset; the slot number
        jmp     dosrt_int_common
        .endr

// Stack of the interrupted code, relative to BP after the pushes below:
//   0 fs  2 es  4 ds  6 edi  10 esi  14 ebp  18 esp  22 ebx  26 edx  30 ecx
//   34 eax  38 slot / target offset  40 target segment  42 ip  44 cs  46 flags
dosrt_int_common:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        movw    %sp, %bp
        movw    %ss, %ax
        movw    %ax, %fs                // the interrupted stack, through FS
        movw    %cs:dosrt_data_seg, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movl    %esp, %ebx
        movw    %fs, %cx
        xorw    %dx, %dx                // 0: stayed on the interrupted stack
        cmpw    %ax, %cx
        je      1f
        movw    %ax, %ss                // foreign stack: take the next level
        movl    dosrt_int_stack_next, %esp  // of the entry stack
        subl    $DOSRT_INT_LEVEL, dosrt_int_stack_next
        incw    %dx
        jmp     2f
1:      movzwl  %sp, %esp
2:      cld
        pushl   %ebx                    // interrupted ESP
        pushw   %cx                     // interrupted SS
        pushw   %dx                     // stack switched?
        subw    $20, %sp                // the IntFrame
        movw    %sp, %di
        movw    %fs:34(%bp), %ax
        movw    %ax, 0(%di)             // ax
        movw    %fs:22(%bp), %ax
        movw    %ax, 2(%di)             // bx
        movw    %fs:30(%bp), %ax
        movw    %ax, 4(%di)             // cx
        movw    %fs:26(%bp), %ax
        movw    %ax, 6(%di)             // dx
        movw    %fs:10(%bp), %ax
        movw    %ax, 8(%di)             // si
        movw    %fs:6(%bp), %ax
        movw    %ax, 10(%di)            // di
        movw    %fs:14(%bp), %ax
        movw    %ax, 12(%di)            // bp
        movw    %fs:4(%bp), %ax
        movw    %ax, 14(%di)            // ds
        movw    %fs:2(%bp), %ax
        movw    %ax, 16(%di)            // es
        movw    %fs:46(%bp), %ax
        movw    %ax, 18(%di)            // flags
        movzwl  %fs:38(%bp), %eax
        movzwl  %di, %edx
        pushl   %eax
        pushl   %edx
        calll   dosrt_int_dispatch      // preserves EBP; nothing compiled touches FS
        addl    $8, %esp
        movw    %sp, %di
        movw    0(%di), %cx
        movw    %cx, %fs:34(%bp)
        movw    2(%di), %cx
        movw    %cx, %fs:22(%bp)
        movw    4(%di), %cx
        movw    %cx, %fs:30(%bp)
        movw    6(%di), %cx
        movw    %cx, %fs:26(%bp)
        movw    8(%di), %cx
        movw    %cx, %fs:10(%bp)
        movw    10(%di), %cx
        movw    %cx, %fs:6(%bp)
        movw    12(%di), %cx
        movw    %cx, %fs:14(%bp)
        movw    14(%di), %cx
        movw    %cx, %fs:4(%bp)
        movw    16(%di), %cx
        movw    %cx, %fs:2(%bp)
        movw    18(%di), %cx
        movw    %cx, %fs:46(%bp)
        movl    %eax, %fs:38(%bp)       // chain target: offset, then segment
        addw    $20, %sp
        popw    %dx
        popw    %cx
        popl    %ebx
        testw   %dx, %dx
        jz      3f
        addl    $DOSRT_INT_LEVEL, dosrt_int_stack_next
3:      movw    %cx, %ss
        movl    %ebx, %esp
        testl   %eax, %eax
        jnz     4f
        popw    %fs
        popw    %es
        popw    %ds
        popal
        addw    $4, %sp
        iret
4:      popw    %fs
        popw    %es
        popw    %ds
        popal
        lret                            // far jump to the target

        .data
        .balign 4
dosrt_int_stack_next:
        .long   dosrt_int_stack + DOSRT_INT_LEVEL * DOSRT_INT_LEVELS - 4

        .bss
        .balign 4
dosrt_int_stack:
        .skip   DOSRT_INT_LEVEL * DOSRT_INT_LEVELS

        .section .note.GNU-stack, "", @progbits
