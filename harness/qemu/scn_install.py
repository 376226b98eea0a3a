"""The installation under a real DOS kernel: FreeDOS booted from a hard
disk in QEMU, `A:\\INSTALL.EXE > C:\\STDOUT.TXT` typed at its shell's
prompt (here: run by AUTOEXEC.BAT) with the images of the DOS disk set in
A:, the floppy changed at the disk-2 prompt, a key at the end; then the
disk as the restart left it, and the machine after the restart. And the
same left with Esc at the disk-2 prompt: the kernel's own removal of what
the run had made."""

import os
import time
import zlib

from qemu_comprog import file_table_size
from qemu_disk import HardDisk
from qemu_machine import Machine
from qemu_scenario import Failed, check, check_all, check_equal, exit_ladder, run_host, scenario

TITLE = " KALDRIX INSTALL "
FIELD_DEFAULT = "C:\\KALDRIX"
DISK2_LINE = "Please inster Kaldrix disk 2/2  into A:"
LINES = "Install ok ...\r\nPlease enter KALDRIX to play.\r\nPreset any key to REBOOT.\r\n"
CANCELLED = "Install cancelled.\r\nWhat the installation had made is removed.\r\n"
VERDICT = "KALDRIX is installed and whole: {} files checked."
# A user's CONFIG.SYS as DOS machines have it: mixed case, FILES too low,
# the shell named with its own folder.
CONFIG = b"SWITCHES=/N\r\nfiles=10\r\nBuffers=20\r\nshell=C:\\COMMAND.COM C:\\ /E:512 /P\r\n"
FILES_AFTER = 20
BOOT_S, INSTALL_S, CHECK_S = 60, 240, 120
CHANGE_S = 3


def status_shown(tag: str) -> list:
    """Batch lines that show "TAG n" for the last program's exit status."""
    return exit_ladder(tag, lambda n: f"ECHO {tag} {n}")


def autoexec() -> bytes:
    """The first start installs; the start after the restart counts the
    file table and runs the game's check in its directory."""
    lines = ["@ECHO OFF", "IF EXIST C:\\BOOTED.TXT GOTO AFTER", "ECHO 1 > C:\\BOOTED.TXT",
             "C:\\FILESNUM.COM > C:\\FILES1.TXT", "A:\\INSTALL.EXE > C:\\STDOUT.TXT", *status_shown("#INSTALL"),
             "GOTO DONE", ":AFTER", "C:\\FILESNUM.COM > C:\\FILES2.TXT", "CD \\KALDRIX",
             "KALDRIX.EXE > C:\\CHECK.TXT", *status_shown("#CHECK"), "CD \\", ":DONE", "ECHO #DONE", ""]
    return "\r\n".join(lines).encode("ascii")


def host_rewrite(ctx, config: bytes) -> bytes:
    """CONFIG as the host build's checker rewrites it."""
    c = ctx.folder("host_c")
    with open(os.path.join(c, "CONFIG.SYS"), "wb") as f:
        f.write(config)
    status, _ = run_host(ctx.host("tunesys"), drives={"C": c}, keys_text="key Enter")
    check_equal(status, 254, "the host tunesys's exit status (a restart)")
    with open(os.path.join(c, "CONFIG.SYS"), "rb") as f:
        return f.read()


def listed_files(listing: bytes) -> dict:
    """{PATH: (size, crc)} of a list of installed files ("SIZE CRC PATH",
    ";" comments)."""
    files = {}
    for line in listing.decode("latin1").splitlines():
        if line.strip() and not line.startswith(";"):
            size, crc, path = line.split()
            files[path.replace("\\", "/").upper()] = (int(size), int(crc, 16))
    return files


def check_game(disk: HardDisk) -> int:
    """C:\\KALDRIX holds exactly the listed files and the list, each of its
    size and CRC-32; the number of listed files."""
    tree = disk.files_below("KALDRIX")
    check("KALDRIX.LST" in tree, f"no C:\\KALDRIX\\KALDRIX.LST; C:\\KALDRIX holds {sorted(tree)}")
    listed = listed_files(tree.pop("KALDRIX.LST"))
    check_equal(sorted(tree), sorted(listed), "the files in C:\\KALDRIX (besides KALDRIX.LST)")
    for path, (size, crc) in listed.items():
        data = tree[path]
        check(len(data) == size and zlib.crc32(data) == crc,
              f"C:\\KALDRIX\\{path}: {len(data)} bytes, CRC {zlib.crc32(data):08X}; the list says {size}, {crc:08X}")
    return len(listed)


def file_table(disk: HardDisk, name: str) -> int:
    said = (disk.read(name) or b"").decode("latin1").split()
    check(len(said) == 2 and said[0] == "#FILES" and said[1].isdigit(), f"C:\\{name} says {said!r}")
    return int(said[1])


def check_clean(disk: HardDisk, when: str):
    clean, report = disk.fsck()
    check(clean, f"fsck.fat -n finds the disk {when} not clean:\n{report.strip()}")


def install(ctx, machine: Machine):
    """Enter on the path, the floppy change at the disk-2 prompt, Enter; a
    key each second once the dialog is gone (the restart prompt went to the
    file) until the machine resets."""
    field = machine.wait_screen(FIELD_DEFAULT, BOOT_S)
    check(field.contains(TITLE), f"the installer's dialog has no title {TITLE!r}:\n{field.text()}")
    started = time.monotonic()
    machine.key("ret")
    machine.wait_screen(DISK2_LINE, INSTALL_S)
    ctx.time("from Enter on the path to the disk-2 prompt", time.monotonic() - started)
    machine.change_floppy(ctx.image("disk2.img"))
    # The kernel takes a floppy for unchanged within 2 s of its last read
    # when the BIOS gives it no change line, as QEMU's does not; a person's
    # hands take longer than that.
    time.sleep(CHANGE_S)
    machine.key("ret")
    machine.until(lambda: not machine.screen().contains(DISK2_LINE), 20, "the disk-2 prompt to go after the change")

    def dialog_gone():
        screen = machine.screen()
        return not screen.contains(TITLE) and not screen.contains(DISK2_LINE)

    machine.until(dialog_gone, INSTALL_S, "the installer's dialog to close")
    ctx.time("from Enter on the path to the end of the installation", time.monotonic() - started)

    def reset_after_key():
        if machine.reset_seen():
            return True
        screen = machine.screen()
        if screen.contains("#INSTALL "):
            raise Failed(f"INSTALL.EXE ended without restarting the machine:\n{screen.text()}")
        machine.key("ret")
        time.sleep(1)
        return machine.reset_seen()

    machine.until(reset_after_key, 30, "the restart after a key")


@scenario("install under FreeDOS: INSTALL.EXE > C:\\STDOUT.TXT, the restart; the lines in the file, the disk clean, "
          "FILES = 20 in force, the game whole by its own check",
          needs=("disk1.img", "disk2.img"))
def install_redirected(ctx):
    rewritten = host_rewrite(ctx, CONFIG)
    disk = HardDisk.make(os.path.join(ctx.work, "c.img"), ctx.freedos.boot_sector, {
        "KERNEL.SYS": ctx.freedos.kernel, "COMMAND.COM": ctx.freedos.shell,
        "CONFIG.SYS": CONFIG, "AUTOEXEC.BAT": autoexec(), "FILESNUM.COM": file_table_size()})
    with Machine(ctx.work, disk.path, ctx.image("disk1.img")) as machine:
        install(ctx, machine)
        # The disk as the restart found it: the machine is held at its reset.
        check_all(lambda: check_equal(disk.read("STDOUT.TXT"), LINES.encode("ascii"), "C:\\STDOUT.TXT at the restart"),
                  lambda: check_clean(disk, "at the restart"),
                  lambda: check_equal(disk.read("CONFIG.SYS"), rewritten,
                                      "C:\\CONFIG.SYS at the restart (the host checker's rewrite)"))
        count = check_game(disk)
        before = file_table(disk, "FILES1.TXT")

        started = time.monotonic()
        machine.restart()
        report = machine.wait_screen("Press any key.", BOOT_S + CHECK_S)
        check(report.contains("K A L D R I X"), f"KALDRIX.EXE's report has no heading:\n{report.text()}")
        machine.key("ret")
        done = machine.wait_screen("#DONE", CHECK_S)
        ctx.time("from the restart to the end of the game's check", time.monotonic() - started)
        check(done.contains("#CHECK 0"), f"KALDRIX.EXE did not end with status 0:\n{done.text()}")
    check_equal(disk.read("CHECK.TXT"), (VERDICT.format(count) + "\r\n").encode("ascii"), "KALDRIX.EXE's verdict")
    after = file_table(disk, "FILES2.TXT")
    ctx.note(f"the kernel's file table: {before} entries before the restart, {after} after")
    check_equal(after, FILES_AFTER, "the kernel's file table after the restart (FILES = 20 in force)")
    check_clean(disk, "after the game's check")


@scenario("install under FreeDOS: Esc at the disk-2 prompt: Install cancelled, status 2, the disk as the run found "
          "it (a user's file in the game's directory kept), and clean", needs=("disk1.img",))
def install_cancelled(ctx):
    lines = ["@ECHO OFF", "A:\\INSTALL.EXE > C:\\STDOUT.TXT", *status_shown("#INSTALL"), "ECHO #DONE", ""]
    disk = HardDisk.make(os.path.join(ctx.work, "c.img"), ctx.freedos.boot_sector, {
        "KERNEL.SYS": ctx.freedos.kernel, "COMMAND.COM": ctx.freedos.shell, "CONFIG.SYS": CONFIG,
        "AUTOEXEC.BAT": "\r\n".join(lines).encode("ascii")})
    disk.make_dir("KALDRIX")
    disk.make_dir("KALDRIX\\VEXA")
    disk.write("KALDRIX\\VEXA\\GAME1.SAV", b"level 3")
    before = disk.entries()
    with Machine(ctx.work, disk.path, ctx.image("disk1.img")) as machine:
        machine.wait_screen(FIELD_DEFAULT, BOOT_S)
        machine.key("ret")
        machine.wait_screen(DISK2_LINE, INSTALL_S)
        machine.key("esc")
        done = machine.wait_screen("#DONE", 60)
        check(done.contains("#INSTALL 2"), f"INSTALL.EXE did not end with status 2:\n{done.text()}")
    check_equal(disk.read("STDOUT.TXT"), CANCELLED.encode("ascii"), "C:\\STDOUT.TXT after Esc at the prompt")
    check_equal([e for e in disk.entries() if e != "STDOUT.TXT"], before, "the disk after Esc at the prompt")
    check_equal(disk.read("KALDRIX\\VEXA\\GAME1.SAV"), b"level 3", "the user's file")
    check_clean(disk, "after Esc at the prompt")
