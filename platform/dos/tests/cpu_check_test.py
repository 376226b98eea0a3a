#!/usr/bin/python3
"""The start-up's processor check, run on the built programs' own bytes.

Each DOS program is loaded as DOS loads an MZ image and its first
instructions run in a CPU emulator (Unicorn, 16-bit real mode) until they
either reach the 386 code or call DOS. The emulated CPU is a 386, so an
older processor is played by its FLAGS: after each PUSHF the pushed word
gets bits 12-15 as an 8086/80186 (always set) or an 80286 in real mode
(always clear) would give them. On those the program must write its one
line and end with status 1 before any instruction with an operand- or
address-size prefix runs; on a 386 it must go on without calling DOS, its
FLAGS as they came.

    platform/dos/tests/cpu_check_test.py [BUILD_DIR]   (default build-dos)
"""

import pathlib
import struct
import sys

import unicorn
from unicorn import x86_const as x86

LOAD_SEGMENT = 0x1000  # where the image goes; the PSP is the 256 bytes before it
START_FLAGS = 0x0202  # IF set, as DOS starts a program
MESSAGE = b"This program needs an 80386 or later processor.\r\n"
SIZE_PREFIXES = (0x66, 0x67)
MAX_STEPS = 200


def run(program: pathlib.Path, cpu: str) -> dict:
    """Runs the program's start on the given cpu: "8086", "80286" or "386"."""
    image = program.read_bytes()
    if image[:2] != b"MZ":
        raise ValueError(f"{program}: not an MZ program")
    header_paras, = struct.unpack_from("<H", image, 8)
    ss, sp, _, ip, cs = struct.unpack_from("<HHHHH", image, 0x0E)
    body = image[header_paras * 16:]

    uc = unicorn.Uc(unicorn.UC_ARCH_X86, unicorn.UC_MODE_16)
    uc.mem_map(0, 0x100000)
    uc.mem_write(LOAD_SEGMENT * 16, body)
    psp = LOAD_SEGMENT - 0x10
    for reg, value in ((x86.UC_X86_REG_CS, LOAD_SEGMENT + cs), (x86.UC_X86_REG_IP, ip),
                       (x86.UC_X86_REG_SS, LOAD_SEGMENT + ss), (x86.UC_X86_REG_SP, sp),
                       (x86.UC_X86_REG_DS, psp), (x86.UC_X86_REG_ES, psp),
                       (x86.UC_X86_REG_EFLAGS, START_FLAGS)):
        uc.reg_write(reg, value)

    seen = {"output": b"", "exit": None, "sized": None, "reached_386": False, "flags": None,
            "steps": 0, "after_pushf": False}
    entry_ip = ip

    def on_code(emu, address, size, _data):
        seen["steps"] += 1
        if seen["after_pushf"]:
            seen["after_pushf"] = False
            top = emu.reg_read(x86.UC_X86_REG_SS) * 16 + emu.reg_read(x86.UC_X86_REG_SP)
            word, = struct.unpack("<H", emu.mem_read(top, 2))
            if cpu == "8086":
                word |= 0xF000
            elif cpu == "80286":
                word &= 0x0FFF
            emu.mem_write(top, struct.pack("<H", word))
        first = emu.mem_read(address, 1)[0]
        if first in SIZE_PREFIXES and seen["sized"] is None:
            seen["sized"] = address
            seen["flags"] = emu.reg_read(x86.UC_X86_REG_EFLAGS) & 0xFFFF
            seen["reached_386"] = True
            emu.emu_stop()
            return
        if first == 0x9C:  # PUSHF
            seen["after_pushf"] = True
        if seen["steps"] > MAX_STEPS:
            emu.emu_stop()

    def on_interrupt(emu, number, _data):
        ax = emu.reg_read(x86.UC_X86_REG_AX)
        if number != 0x21:
            raise RuntimeError(f"INT {number:02X}h in the start-up")
        if ax >> 8 == 0x09:
            at = emu.reg_read(x86.UC_X86_REG_DS) * 16 + emu.reg_read(x86.UC_X86_REG_DX)
            text = bytes(emu.mem_read(at, 256))
            seen["output"] += text[:text.index(b"$")]
        elif ax >> 8 == 0x4C:
            seen["exit"] = ax & 0xFF
            emu.emu_stop()
        else:
            raise RuntimeError(f"INT 21h function {ax >> 8:02X}h in the start-up")

    uc.hook_add(unicorn.UC_HOOK_CODE, on_code)
    uc.hook_add(unicorn.UC_HOOK_INTR, on_interrupt)
    uc.emu_start((LOAD_SEGMENT + cs) * 16 + entry_ip, 0x100000, count=MAX_STEPS + 1)
    return seen


def check(program: pathlib.Path) -> list:
    failures = []
    for cpu in ("8086", "80286"):
        seen = run(program, cpu)
        if seen["output"] != MESSAGE or seen["exit"] != 1 or seen["sized"] is not None:
            sized = "none" if seen["sized"] is None else f"at {seen['sized']:05X}h"
            failures.append(f"{program.name} on an {cpu}: wrote {seen['output']!r}, exit {seen['exit']}, "
                            f"first 32-bit instruction run: {sized}")
    seen = run(program, "386")
    if not seen["reached_386"] or seen["output"] or seen["exit"] is not None:
        failures.append(f"{program.name} on a 386: did not reach its 386 code without DOS "
                        f"(wrote {seen['output']!r}, exit {seen['exit']})")
    elif seen["flags"] & 0xF000 != START_FLAGS & 0xF000:
        failures.append(f"{program.name} on a 386: FLAGS {seen['flags']:04X} not put back")
    return failures


def main() -> int:
    if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build-dos")
    programs = sorted([*build.glob("bin/*.EXE"), *build.glob("bin/*.COM"),
                       *build.glob("tests/*.EXE"), *build.glob("tests/*.COM")])
    if not programs:
        print(f"cpu check: no DOS programs in {build} (build the dos preset first)", file=sys.stderr)
        return 1
    failures = [line for program in programs for line in check(program)]
    for line in failures:
        print(f"FAIL {line}")
    print(f"cpu check: {len(programs)} programs on an 8086, an 80286 and a 386, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
