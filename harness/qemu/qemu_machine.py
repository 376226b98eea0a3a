"""One PC in Debian's QEMU, driven through its machine protocol (QMP).

The PC boots from a hard-disk image with a floppy image in A:. Keys go in
as QMP key events, the text screen is read from video memory (B800:0000,
saved by `pmemsave`), the floppy is changed as a person changes it
(`blockdev-change-medium`). The guest's first reset does not restart
it: QEMU pauses the machine at that moment (`-action reboot=shutdown,
shutdown=pause`), so the disk can be read as the restart left it before
`restart()` lets the machine boot again.
"""

import json
import os
import socket
import subprocess
import time

QEMU = "qemu-system-i386"
COLUMNS, ROWS = 80, 25
TEXT_MEMORY = 0xB8000


class MachineError(Exception):
    pass


class Screen:
    """The 80x25 text screen: characters (code page 437) and attributes."""

    def __init__(self, cells: bytes):
        self.rows = [bytes(cells[r * 2 * COLUMNS:(r + 1) * 2 * COLUMNS:2]).decode("cp437") for r in range(ROWS)]

    def contains(self, text: str) -> bool:
        return any(text in row for row in self.rows)

    def text(self) -> str:
        return "\n".join(row.rstrip() for row in self.rows).rstrip()


class Machine:
    """Starts QEMU in WORK with HARD_DISK (C:) and FLOPPY (A:)."""

    def __init__(self, work: str, hard_disk: str, floppy: str, memory_mb: int = 16):
        self.work = work
        self.events = []
        self._socket_path = os.path.join(work, "qmp.sock")
        self._screen_file = os.path.join(work, "screen.bin")
        self.last_screen = None
        command = [
            QEMU, "-display", "none", "-accel", "tcg", "-nodefaults", "-vga", "std", "-m", str(memory_mb),
            "-drive", f"file={hard_disk},format=raw,if=ide,index=0",
            "-drive", f"file={floppy},format=raw,if=floppy,index=0",
            "-boot", "c", "-qmp", f"unix:{self._socket_path},server=on,wait=off",
            "-action", "reboot=shutdown,shutdown=pause",
        ]
        self._log = open(os.path.join(work, "qemu.log"), "wb")
        self._process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT)
        try:
            self._connect()
        except Exception:
            self.close()
            raise

    def _connect(self):
        deadline = time.monotonic() + 10
        while True:
            if self._process.poll() is not None:
                raise MachineError(f"QEMU ended at its start: {self._log_tail()}")
            try:
                self._sock = socket.socket(socket.AF_UNIX)
                self._sock.connect(self._socket_path)
                break
            except OSError:
                self._sock.close()
                if time.monotonic() > deadline:
                    raise MachineError("QEMU's machine protocol socket did not open within 10 s")
                time.sleep(0.05)
        self._stream = self._sock.makefile("rw", encoding="utf-8")
        greeting = self._read()
        if "QMP" not in greeting:
            raise MachineError(f"QEMU's machine protocol did not greet: {greeting}")
        self.command("qmp_capabilities")

    def _log_tail(self) -> str:
        self._log.flush()
        with open(self._log.name, "rb") as f:
            return f.read()[-400:].decode("latin1").strip() or "(no output)"

    def _read(self) -> dict:
        line = self._stream.readline()
        if not line:
            raise MachineError(f"QEMU closed its machine protocol: {self._log_tail()}")
        return json.loads(line)

    def command(self, name: str, **arguments) -> dict:
        """Runs a QMP command; its return value. Events met meanwhile are kept."""
        message = {"execute": name}
        if arguments:
            message["arguments"] = arguments
        self._stream.write(json.dumps(message) + "\n")
        self._stream.flush()
        while True:
            reply = self._read()
            if "event" in reply:
                self.events.append(reply)
            elif "error" in reply:
                raise MachineError(f"QMP {name}: {reply['error'].get('desc', reply['error'])}")
            elif "return" in reply:
                return reply["return"]

    def screen(self) -> Screen:
        self.command("pmemsave", val=TEXT_MEMORY, size=COLUMNS * ROWS * 2, filename=self._screen_file)
        with open(self._screen_file, "rb") as f:
            self.last_screen = Screen(f.read())
        return self.last_screen

    def key(self, qcode: str):
        """A key pressed and released ("ret", "esc", "a", ...)."""
        self.command("send-key", keys=[{"type": "qcode", "data": qcode}])

    def change_floppy(self, image: str):
        """The disk in A: taken out and IMAGE put in."""
        self.command("blockdev-change-medium", device="floppy0", filename=image, format="raw")

    def reset_seen(self) -> bool:
        """The guest reset the machine (and QEMU paused it there)."""
        self.command("query-status")  # collects the events sent since the last command
        return any(e["event"] == "SHUTDOWN" and e.get("data", {}).get("reason") == "guest-reset" for e in self.events)

    def restart(self):
        """Lets a machine paused at its reset boot again: QEMU's own reset,
        now a reset (done once its RESET event comes), then the machine
        runs; a later reset of the guest restarts it at once."""
        self.events.clear()
        self.command("set-action", reboot="reset")
        self.command("system_reset")
        self.until(lambda: self.command("query-status") is not None and any(e["event"] == "RESET" for e in self.events),
                   10, "QEMU's reset of the machine", every=0.05)
        self.command("cont")

    def until(self, test, timeout: float, what: str, every: float = 0.25):
        """TEST's first true value, tried every EVERY seconds for TIMEOUT."""
        deadline = time.monotonic() + timeout
        while True:
            value = test()
            if value:
                return value
            if self._process.poll() is not None:
                raise MachineError(f"QEMU ended while waiting for {what}: {self._log_tail()}")
            if time.monotonic() > deadline:
                shown = f"\nlast screen:\n{self.last_screen.text()}" if self.last_screen else ""
                raise MachineError(f"timed out after {timeout:.0f} s waiting for {what}{shown}")
            time.sleep(every)

    def wait_screen(self, text: str, timeout: float) -> Screen:
        return self.until(lambda: (lambda s: s if s.contains(text) else None)(self.screen()), timeout, repr(text))

    def close(self):
        """Ends QEMU (the disk images are complete once it has ended)."""
        if self._process.poll() is None:
            try:
                self.command("quit")
            except (MachineError, OSError, ValueError):
                pass
            try:
                self._process.wait(10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        if getattr(self, "_sock", None):
            self._sock.close()
        self._log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
