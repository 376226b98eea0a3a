#include "platform/host/machine/machine.h"

#include <stdexcept>

#include "platform/interrupts.h"
#include "platform/host/bios/bios_data_area.h"
#include "platform/host/bios/keyboard_bios.h"
#include "platform/host/console/console_state.h"
#include "platform/host/console/speaker.h"
#include "platform/host/console/standard_output.h"
#include "platform/host/dos/dos_machine.h"
#include "platform/host/frontend/frontend.h"
#include "platform/host/frontend/headless.h"
#include "platform/host/frontend/machine_port.h"
#include "platform/host/memory/physical_memory.h"
#include "platform/host/runtime/dos_memory.h"
#include "platform/host/runtime/programs.h"
#include "platform/host/xms/xms_driver.h"

namespace pc {

namespace {
Machine* g_current = nullptr;
constexpr int kWaitPollMs = 100;
// Interrupts or screen updates between two polls of a busy program.
constexpr uint32_t kTicksPerPoll = 256;
}  // namespace

Machine::Machine(const MachineSettings& settings)
    : settings_(settings),
      memory_(std::make_unique<PhysicalMemory>(settings.extended_kb)),
      console_(std::make_unique<ConsoleState>()),
      output_(std::make_unique<StandardOutput>(settings.stdout_is_console)),
      speaker_(std::make_unique<Speaker>()),
      programs_(std::make_unique<Programs>(*this)),
      dos_memory_(std::make_unique<DosMemory>()) {
    if (g_current) throw std::logic_error("an emulated PC already exists in this process");
    dos_ = std::make_unique<Dos>(settings.drives, settings.cwd);
    if (settings.xms) xms_ = std::make_unique<XmsDriver>(settings.extended_kb);
    port_ = std::make_unique<MachinePort>(*this);
    g_current = this;
    Dos::set_active(dos_.get());
    boot_bios();
}

Machine::~Machine() {
    // Another Dos may have been made active since; that one is left in place.
    if (Dos::active() == dos_.get()) Dos::set_active(nullptr);
    g_current = nullptr;
}

Machine* Machine::current() { return g_current; }

Machine& machine() {
    if (!g_current) throw std::logic_error("no emulated PC: build one (pc::test::Pc) first");
    return *g_current;
}

uint8_t Machine::bda8(uint16_t off) const { return memory_->low()[bda::kBase + off]; }

uint16_t Machine::bda16(uint16_t off) const {
    const uint8_t* p = memory_->low() + bda::kBase + off;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void Machine::set_bda8(uint16_t off, uint8_t value) { memory_->low()[bda::kBase + off] = value; }

void Machine::set_bda16(uint16_t off, uint16_t value) {
    uint8_t* p = memory_->low() + bda::kBase + off;
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void Machine::set_cpu_flags(uint16_t flags) {
    cpu_flags_ = static_cast<uint16_t>(flags | 0x0002);
    if ((cpu_flags_ & INT_FLAG_IF) && break_pending_) {
        // Cleared before the call, so a handler that enables interrupts again does not get the
        // same break twice.
        break_pending_ = false;
        ctrl_break();
    }
}

void Machine::ctrl_break() {
    if (!(cpu_flags_ & INT_FLAG_IF)) {
        break_pending_ = true;
        return;
    }
    // As the keyboard BIOS does: the break's key word 0000 goes into the
    // ring, so a BIOS wait for a key returns it, then INT 1Bh. It goes in
    // first, so a program's handler that empties the ring drops it too.
    keyboard::push(*this, 0x0000);
    IntFrame regs{};
    regs.flags = cpu_flags_;
    int_call(0x1B, regs);
}

void Machine::request_break_exit() { break_exit_program_ = programs_->current_id(); }

void Machine::dos_call() {
    // DOS's break check: a Ctrl-Break that DOS's own INT 1Bh handler took
    // ends the program it came to at its next DOS call. A program that
    // ended before making one takes the break with it.
    if (break_exit_program_ != 0) {
        const bool same_program = break_exit_program_ == programs_->current_id();
        break_exit_program_ = 0;
        if (same_program) programs_->exit(kBreakExitStatus);
    }
    tick();
}

void Machine::attach_frontend(Frontend& frontend) {
    // Only the address is kept, so the frontend must live until it is detached.
    frontend_ = &frontend;
    frontend.attach(*port_);
}

void Machine::detach_frontend() {
    if (frontend_) frontend_->detach();
    frontend_ = nullptr;
}

FrontendPort& Machine::port() { return *port_; }

void Machine::poll_frontend(bool waiting) {
    if (!frontend_) {
        if (waiting) throw KeysRanOut{};
        return;
    }
    if (waiting) frontend_->refresh();
    frontend_->poll(waiting, waiting ? kWaitPollMs : 0);
}

void Machine::refresh_frontend() {
    if (!frontend_) return;
    frontend_->refresh();
    tick();
}

void Machine::tick() {
    if (!frontend_) return;
    frontend_->service();
    if (++ticks_ % kTicksPerPoll == 0) frontend_->poll(false, 0);
}

}  // namespace pc
