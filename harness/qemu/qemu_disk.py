"""The PC's hard disk: an image with a master boot record (Debian's
syslinux-common), one primary FAT16 partition made by mkfs.fat with a
FreeDOS boot sector, the files put on and read back with mtools, and
fsck.fat's verdict on it.

The geometry is the one QEMU's BIOS gives a disk of this size (16 heads,
63 sectors a track); the partition starts at the second track, as DOS's
own partitioning put it.
"""

import os
import shutil
import struct
import subprocess

SECTOR = 512
HEADS, SECTORS_PER_TRACK = 16, 63
PARTITION_START = SECTORS_PER_TRACK
FAT16_OVER_32MB = 0x06
MBR_CODE = "/usr/lib/syslinux/mbr/mbr.bin"
# The boot sector's parameter block, written by mkfs.fat, kept when the
# FreeDOS boot code goes in: from the OEM name to the end of the extended
# block (the jump before it and the code after it are FreeDOS's).
BPB = slice(0x03, 0x3E)
ENV = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="1")


class DiskError(Exception):
    pass


def _run(command, what: str, input_bytes: bytes = None) -> bytes:
    done = subprocess.run(command, input=input_bytes, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENV)
    if done.returncode != 0:
        raise DiskError(f"{what}: {' '.join(command)}: {done.stderr.decode('latin1').strip() or done.returncode}")
    return done.stdout


def _chs(lba: int) -> bytes:
    cylinder = lba // (HEADS * SECTORS_PER_TRACK)
    head = lba // SECTORS_PER_TRACK % HEADS
    sector = lba % SECTORS_PER_TRACK + 1
    if cylinder > 1023:
        cylinder, head, sector = 1023, HEADS - 1, SECTORS_PER_TRACK
    return bytes([head, sector | (cylinder >> 2 & 0xC0), cylinder & 0xFF])


class HardDisk:
    def __init__(self, path: str):
        self.path = path

    @classmethod
    def make(cls, path: str, boot_sector: bytes, files: dict, size_mb: int = 64) -> "HardDisk":
        """A disk of SIZE_MB with FILES ({DOS name in the root: bytes}) on its
        one partition, made bootable by BOOT_SECTOR (the FAT16 boot code)."""
        cylinders = size_mb * 1024 * 1024 // SECTOR // (HEADS * SECTORS_PER_TRACK)
        sectors = cylinders * HEADS * SECTORS_PER_TRACK - PARTITION_START
        partition = path + ".part"
        if os.path.exists(partition):
            os.unlink(partition)
        _run(["mkfs.fat", "-C", partition, str(sectors * SECTOR // 1024), "-F", "16", "-h", str(PARTITION_START),
              "-g", f"{HEADS}/{SECTORS_PER_TRACK}", "-n", "KALDRIX", "--invariant"], "making the FAT16 partition")
        with open(partition, "r+b") as f:
            made = f.read(SECTOR)
            boot = bytearray(boot_sector)
            boot[BPB] = made[BPB]
            f.seek(0)
            f.write(boot)
        with open(MBR_CODE, "rb") as f:
            code = f.read()
        mbr = bytearray(SECTOR)
        mbr[:len(code)] = code
        mbr[446:462] = bytes([0x80]) + _chs(PARTITION_START) + bytes([FAT16_OVER_32MB]) + \
            _chs(PARTITION_START + sectors - 1) + struct.pack("<II", PARTITION_START, sectors)
        mbr[510:512] = b"\x55\xaa"
        with open(path, "wb") as disk, open(partition, "rb") as part:
            disk.write(mbr)
            disk.write(bytes(SECTOR * (PARTITION_START - 1)))
            shutil.copyfileobj(part, disk)
        os.unlink(partition)
        disk = cls(path)
        for name, data in files.items():
            disk.write(name, data)
        return disk

    def _image(self) -> str:
        return f"{self.path}@@{PARTITION_START * SECTOR}"

    def write(self, dos_path: str, data: bytes):
        _run(["mcopy", "-o", "-i", self._image(), "-", "::" + dos_path.replace("\\", "/")], f"writing {dos_path}", data)

    def make_dir(self, dos_path: str):
        _run(["mmd", "-i", self._image(), "::" + dos_path.replace("\\", "/")], f"making {dos_path}")

    def entries(self) -> list:
        """Every directory (with a trailing "/") and file on the disk, upper
        case with "/", sorted."""
        listing = _run(["mdir", "-/", "-b", "-i", self._image(), "::/"], "listing the disk").decode("latin1")
        return sorted(line.strip()[3:].upper() for line in listing.splitlines() if line.strip().startswith("::/"))

    def read(self, dos_path: str):
        """The file's bytes, or None when there is no such file."""
        if not self.exists(dos_path):
            return None
        return self._copy_out(dos_path)

    def _copy_out(self, dos_path: str) -> bytes:
        """The bytes of a file that is there."""
        return _run(["mcopy", "-n", "-i", self._image(), "::" + dos_path.replace("\\", "/"), "-"],
                    f"reading {dos_path}")

    def exists(self, dos_path: str) -> bool:
        done = subprocess.run(["mdir", "-b", "-i", self._image(), "::" + dos_path.replace("\\", "/")],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=ENV)
        return done.returncode == 0

    def files_below(self, dos_dir: str) -> dict:
        """{path below DOS_DIR, upper case with "/": bytes} of every file in it."""
        listing = _run(["mdir", "-/", "-b", "-i", self._image(), "::" + dos_dir.replace("\\", "/")],
                       f"listing {dos_dir}").decode("latin1")
        prefix = "::/" + dos_dir.strip("\\/").replace("\\", "/").upper() + "/"
        found = {}
        for line in listing.splitlines():
            name = line.strip()
            if not name or name.endswith("/"):
                continue
            if not name.upper().startswith(prefix):
                raise DiskError(f"mdir listed {name} outside {prefix}")
            found[name[len(prefix):].upper()] = self._copy_out(name[2:])
        return found

    def fsck(self):
        """(clean, fsck.fat's report) of the partition, read only (-n)."""
        partition = self.path + ".fsck"
        with open(self.path, "rb") as disk, open(partition, "wb") as part:
            disk.seek(PARTITION_START * SECTOR)
            shutil.copyfileobj(disk, part)
        try:
            done = subprocess.run(["fsck.fat", "-n", partition], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        finally:
            os.unlink(partition)
        return done.returncode == 0, done.stdout.decode("latin1")
