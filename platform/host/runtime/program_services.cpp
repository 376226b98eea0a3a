// The program calls of dos.h other than dos_spawn: command tail, exit,
// restart, DOS memory blocks.
#include "platform/host/machine/machine.h"
#include "platform/host/runtime/dos_memory.h"
#include "platform/host/runtime/programs.h"
#include "platform/dos.h"

const char* dos_command_tail() { return pc::machine().programs().command_tail(); }
const char* dos_program_path() { return pc::machine().programs().program_path(); }

void dos_exit(int16_t code) { pc::machine().programs().exit(code); }

void sys_reboot() { throw pc::MachineReboot{}; }

uint16_t dos_allocmem(uint16_t paragraphs) {
    pc::Machine& m = pc::machine();
    return m.dos_memory().allocate(paragraphs, m.programs().current_id());
}

int16_t dos_freemem(uint16_t segment) { return pc::machine().dos_memory().free(segment); }
