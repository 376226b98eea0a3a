#pragma once
// Programs running on the machine. A program is a host function run as one
// DOS program: it has an id, a command tail and a record of the interrupt
// vectors it changed. Programs nest (dos_spawn runs a child that shares the
// whole machine); the innermost is the running one.
//
// Every way a program ends goes through one place (run): returning from
// its entry, dos_exit, Ctrl-Break termination, sys_reboot, or a run that is
// broken off. There every vector that it changed with dos_setvect and has
// not put back gets the value it had before the first change, its files
// are closed, its DOS memory blocks and its heap blocks freed.
//
// dos_exit and sys_reboot unwind the host stack with the exceptions below;
// they are caught here and by whoever started the outermost program.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/interrupts.h"
#include "platform/host/runtime/program_entry.h"

namespace pc {

class Machine;

// Thrown by dos_exit: ends the program with that id.
struct ProgramExit {
    int program_id;
    uint8_t status;
};
// Thrown by sys_reboot: ends every program; the machine restarts.
struct MachineReboot {};

// Exit status of a program that Ctrl-Break ended (DOS's default INT 1Bh).
inline constexpr uint8_t kBreakExitStatus = 3;
// Host exit status after sys_reboot.
inline constexpr int kRebootExitStatus = 254;

class Programs {
  public:
    explicit Programs(Machine& machine) : machine_(machine) {}

    // Runs entry as a program with the given command tail and gives its
    // exit status (the low byte of its exit code). MachineReboot and other
    // host exceptions pass on after the program's end has been handled.
    // path: the full DOS path of its program file ("" when it has none).
    uint8_t run(const std::function<int16_t()>& entry, const std::string& tail, const std::string& path = {});
    [[noreturn]] void exit(int16_t code);

    bool running() const { return !stack_.empty(); }
    // Id of the running program; 0 when none runs.
    int current_id() const { return stack_.empty() ? 0 : stack_.back().id; }
    const char* command_tail() const { return stack_.empty() ? "" : stack_.back().tail.c_str(); }
    const char* program_path() const { return stack_.empty() ? "" : stack_.back().path.c_str(); }
    int depth() const { return static_cast<int>(stack_.size()); }

    // dos_setvect calls this before it changes vector n (now holding old).
    void note_vector_change(uint8_t n, IntVector old);

  private:
    struct Running {
        int id;
        std::string tail;
        std::string path;
        std::map<uint8_t, IntVector> first_values;
    };
    void end_program();

    Machine& machine_;
    std::vector<Running> stack_;
    int next_id_ = 1;
};

}  // namespace pc
