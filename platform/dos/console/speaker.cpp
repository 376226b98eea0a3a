// The PC speaker: timer channel 2 as a square wave, gated by port 61h.
#include "platform/console.h"

namespace {

constexpr uint32_t TIMER_HZ = 1193182;

void out8(uint16_t port, uint8_t value) { asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port)); }

uint8_t in8(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

}  // namespace

void snd_tone(uint16_t hz) {
    if (hz <= 18) return;  // the divisor would not fit 16 bits
    uint16_t divisor = static_cast<uint16_t>(TIMER_HZ / hz);
    out8(0x43, 0xB6);  // channel 2, low then high byte, square wave
    out8(0x42, static_cast<uint8_t>(divisor));
    out8(0x42, static_cast<uint8_t>(divisor >> 8));
    out8(0x61, static_cast<uint8_t>(in8(0x61) | 0x03));
}

void snd_off() { out8(0x61, static_cast<uint8_t>(in8(0x61) & ~0x03)); }
