#pragma once
// The main of the host executables. Each builds the machine from the
// environment (settings/settings.h), attaches the host frontend, runs one
// program of the machine with the command line as its command tail, detaches
// the frontend and exits with the program's exit status. Standard output is
// the console when the host's standard output is a terminal, else the bytes
// go to the host's standard output.
//
// Exit statuses of the runner itself:
//   125  a setting does not parse or names a missing folder, the command
//        line is too long for a command tail, or (pcrun) the path names no
//        program file; one line on standard error says which
//   124  the key script ran out while the program waited for a key
//   126  the machine failed (a host error); one line on standard error
//   254  the program restarted the machine (sys_reboot)
#include "platform/host/runtime/program_entry.h"

namespace pc {

inline constexpr int kKeysRanOutStatus = 124;
inline constexpr int kSettingsErrorStatus = 125;
inline constexpr int kMachineErrorStatus = 126;

// The program table must be filled first (register_builtin_programs).
// A host executable for one program: argv[1...] are its arguments.
int host_program_main(const char* program_name, ProgramEntry entry, int argc, char** argv);

// pcrun PATH ARGS...: runs the program file at the DOS path PATH of the
// machine as typing it at the DOS prompt would (a path without extension
// tries .COM, then .EXE).
int pcrun_main(int argc, char** argv);

}  // namespace pc
