#pragma once
// The emulated PC: one machine per process at a time. Construction boots it
// (memory cleared, BIOS data area and vector table set up, DOS drives
// mapped, XMS driver loaded when asked); the platform contracts act on the
// current machine.
#include <cstdint>
#include <memory>

#include "platform/host/machine/machine_settings.h"

namespace pc {

// The parts a machine owns; each room's own header defines its part, and
// a file that uses one includes that header.
class PhysicalMemory;
class Dos;
struct ConsoleState;
class StandardOutput;
class Speaker;
class XmsDriver;
class Programs;
class DosMemory;
class Frontend;
class FrontendPort;
class MachinePort;

class Machine {
  public:
    // Throws std::invalid_argument when the settings cannot be honoured, and
    // std::logic_error when another machine exists.
    explicit Machine(const MachineSettings& settings);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The machine now built, or null.
    static Machine* current();

    const MachineSettings& settings() const { return settings_; }
    bool mono() const { return settings_.mono; }
    // Segment of display page 0 in video memory.
    uint16_t video_segment() const { return settings_.mono ? 0xB000 : 0xB800; }

    PhysicalMemory& memory() { return *memory_; }
    const PhysicalMemory& memory() const { return *memory_; }
    Dos& dos() { return *dos_; }
    ConsoleState& console() { return *console_; }
    StandardOutput& output() { return *output_; }
    Speaker& speaker() { return *speaker_; }
    // Null when the machine has no XMS driver.
    XmsDriver* xms() { return xms_.get(); }
    Programs& programs() { return *programs_; }
    DosMemory& dos_memory() { return *dos_memory_; }

    // BIOS data area words and bytes.
    uint8_t bda8(uint16_t off) const;
    uint16_t bda16(uint16_t off) const;
    void set_bda8(uint16_t off, uint8_t value);
    void set_bda16(uint16_t off, uint16_t value);

    // ---- interrupt flag (no hardware interrupts on the host; Ctrl-Break
    // is the one asynchronous event, delivered while the flag is set)
    uint16_t cpu_flags() const { return cpu_flags_; }
    void set_cpu_flags(uint16_t flags);
    // The keyboard's Ctrl-Break: the key word 0000 into the keyboard ring
    // and INT 1Bh, now or once interrupts are enabled.
    void ctrl_break();
    // DOS's INT 1Bh handler: the running program ends with exit status 3
    // at its next DOS call (dos_call), as DOS with BREAK=ON checks for a
    // break at every call.
    void request_break_exit();
    // Called at the start of every DOS call of the platform contract.
    void dos_call();

    // ---- frontend
    void attach_frontend(Frontend& frontend);
    void detach_frontend();
    Frontend* frontend() { return frontend_; }
    FrontendPort& port();
    // Lets the frontend run: waiting means the program waits for a key and
    // the ring is empty. Without a frontend, a wait can never end: it throws
    // KeysRanOut.
    void poll_frontend(bool waiting);
    // The screen may have changed; now and then this also lets the frontend
    // read its input, so a busy program still sees Ctrl-Break.
    void refresh_frontend();
    // Called on every interrupt raised and every DOS call: the frontend
    // looks at the screen, and now and then reads its input.
    void tick();

  private:
    void boot_bios();

    MachineSettings settings_;
    // In the order they are made; they go in the reverse order.
    std::unique_ptr<PhysicalMemory> memory_;
    std::unique_ptr<Dos> dos_;
    std::unique_ptr<ConsoleState> console_;
    std::unique_ptr<StandardOutput> output_;
    std::unique_ptr<Speaker> speaker_;
    std::unique_ptr<XmsDriver> xms_;
    std::unique_ptr<Programs> programs_;
    std::unique_ptr<DosMemory> dos_memory_;
    uint16_t cpu_flags_ = 0x0202;  // IF set
    bool break_pending_ = false;
    int break_exit_program_ = 0;  // id of the program a break is to end; 0: none
    Frontend* frontend_ = nullptr;
    uint32_t ticks_ = 0;
    std::unique_ptr<MachinePort> port_;
};

// The current machine; a clear error (std::logic_error) when none exists.
Machine& machine();

}  // namespace pc
