"""What the real-DOS scenarios are made of beyond what every harness shares
(harness/scenarios.py): the FreeDOS files they boot, what this machine
must have for them and the context a scenario runs in."""

import os
import shutil
import sys
import tempfile
from dataclasses import dataclass, field

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
# The scenarios' names.
from scenarios import (Failed, Skip, check, check_all, check_equal, exit_ladder,  # noqa: E402,F401
                       host_executable, run_host, scenario)
from qemu_disk import MBR_CODE  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
HOW = "harness/qemu/README.md says how to make one"
# Debian's packages and the programs of theirs that the scenarios run.
TOOLS = (("qemu-system-x86", "qemu-system-i386"), ("dosfstools", "mkfs.fat"), ("dosfstools", "fsck.fat"),
         ("mtools", "mcopy"), ("mtools", "mdir"))


@dataclass
class FreeDos:
    kernel: bytes
    shell: bytes
    boot_sector: bytes


def _find(folder: str, name: str):
    """FOLDER's file NAME in any case (mtools copies DOS names out in lower case)."""
    for entry in os.listdir(folder):
        if entry.lower() == name.lower() and os.path.isfile(os.path.join(folder, entry)):
            return os.path.join(folder, entry)
    return None


def freedos_files(environ) -> FreeDos:
    """The FreeDOS kernel, shell and FAT16 boot sector of FREEDOS_DIR."""
    folder = environ.get("FREEDOS_DIR", "")
    if not folder:
        raise Skip("FREEDOS_DIR is not set: it names a folder with a FreeDOS KERNEL.SYS, COMMAND.COM and FAT16 boot "
                   f"sector fat16com.bin ({HOW})")
    if not os.path.isdir(folder):
        raise Skip(f"FREEDOS_DIR={folder} is not a folder ({HOW})")
    found = {name: _find(folder, name) for name in ("KERNEL.SYS", "COMMAND.COM", "fat16com.bin")}
    missing = [name for name, path in found.items() if path is None]
    if missing:
        raise Skip(f"FREEDOS_DIR={folder} lacks {', '.join(missing)} ({HOW})")
    data = {}
    for name, path in found.items():
        with open(path, "rb") as f:
            data[name] = f.read()
    boot = data["fat16com.bin"]
    if len(boot) != 512 or boot[510:] != b"\x55\xaa" or boot[0x36:0x3B] != b"FAT16":
        raise Skip(f"{found['fat16com.bin']} is no FAT16 boot sector "
                   f"(512 bytes, FAT16 at 36h, 55 AA at the end; {HOW})")
    return FreeDos(data["KERNEL.SYS"], data["COMMAND.COM"], boot)


def missing_tools() -> list:
    """The Debian packages whose programs this machine lacks."""
    missing = [package for package, program in TOOLS if shutil.which(program) is None]
    if not os.path.isfile(MBR_CODE):
        missing.append("syslinux-common")
    return sorted(set(missing))


@dataclass
class Context:
    freedos: FreeDos
    disks: str                    # the DOS disk set (its images)
    host_bin: str                 # the host build's executables
    keep: bool = False
    work: str = ""
    lines: list = field(default_factory=list)

    def __post_init__(self):
        self.work = tempfile.mkdtemp(prefix="kaldrix-qemu-")

    def folder(self, name: str) -> str:
        path = os.path.join(self.work, name)
        os.makedirs(path, exist_ok=True)
        return path

    def image(self, name: str) -> str:
        """A copy of the disk set's image NAME in the work folder."""
        copy = os.path.join(self.folder("images"), name)
        shutil.copyfile(os.path.join(self.disks, name), copy)
        return copy

    def host(self, name: str) -> str:
        return host_executable(self.host_bin, name, ": cmake --preset default && cmake --build --preset default")

    def time(self, what: str, seconds: float):
        self.lines.append(f"{what}: {seconds:.1f} s")

    def note(self, text: str):
        self.lines.append(text)

    def close(self):
        if not self.keep:
            shutil.rmtree(self.work, ignore_errors=True)
