// Calls out of the program with a full register set.
//
// void dosrt_call(IntFrame* regs, uint32_t target, uint32_t as_interrupt)
//   Loads AX..DI, BP, DS, ES from regs and transfers to target (segment in
//   the high word): as an interrupt (flags pushed, IF cleared, the handler
//   returns with IRET) or as a far call (returns with RETF). Afterwards regs
//   holds the registers and flags that came back. Every 32-bit register,
//   FS and GS are preserved for the compiled caller.
//
// int32_t dosrt_exec(const char* path, void* param_block)
//   INT 21h AX=4B00h. Some DOS versions give back neither the registers
//   nor SS:SP, so both are kept here. 0, or -1 when DOS refused.
        .code16
        .text

        .globl  dosrt_call
dosrt_call:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movl    44(%esp), %esi          // regs
        movl    48(%esp), %eax          // target
        movl    52(%esp), %ecx          // as_interrupt
        pushw   14(%esi)                // ds and si, for the LDS at the end
        pushw   8(%esi)
        pushf                           // popped by IRET, or below after RETF
        pushw   %cs
        testl   %ecx, %ecx
        jz      1f
        pushw   $2f
        pushl   %eax
        cli                             // as INT does
        jmp     3f
1:      pushw   $4f
        pushl   %eax
3:      movw    0(%esi), %ax
        movw    2(%esi), %bx
        movw    4(%esi), %cx
        movw    6(%esi), %dx
        movw    10(%esi), %di
        movw    12(%esi), %bp
        movw    16(%esi), %es
        ldsw    %ss:10(%esp), %si
        lret
4:      leal    2(%esp), %esp           // a far call leaves the flags word
2:      pushf
        pushw   %es
        pushw   %ds
        pushw   %bp
        pushw   %di
        pushw   %si
        pushw   %dx
        pushw   %cx
        pushw   %bx
        pushw   %ax
        movw    %cs:dosrt_data_seg, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movzwl  %sp, %esp
        cld
        movl    68(%esp), %edi          // regs: 20 results + 4 (ds, si) + 40 saved + 4 return
        movw    %sp, %si
        movw    $10, %cx
        rep movsw
        addl    $24, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        retl

        .globl  dosrt_exec
dosrt_exec:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movl    44(%esp), %edx          // path
        movl    48(%esp), %ebx          // parameter block
        movw    %ss, %cs:exec_ss
        movl    %esp, %cs:exec_esp
        movw    $0x4B00, %ax
        int     $0x21
        cli
        movw    %cs:exec_ss, %ss
        movl    %cs:exec_esp, %esp
        sti
        movw    %cs:dosrt_data_seg, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cld
        sbbl    %eax, %eax              // -1 on carry, else 0
        movl    %eax, 36(%esp)          // into the saved EAX (8 for the segments + 28)
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        retl

        .balign 4
exec_esp:
        .long   0
exec_ss:
        .word   0

        .section .note.GNU-stack, "", @progbits
