"""A running DOSBox: its start, the key script's steps carried out on its
window, its end, and its stop."""

import os
import signal
import subprocess
import time
from dataclasses import dataclass

import dbx_keys as keys
import dbx_screen as screen
from dbx_setup import STARTED
from dbx_xserver import XError


class StartFailure:
    """DOSBox did not get as far as the batch: the start may be tried again."""

    def __init__(self, reason):
        self.reason = reason


class StepFailed(Exception):
    pass


@dataclass
class Learn:
    """Calibration step: learns the glyphs from the character set painted
    from FIRST_ROW on, for the video segment SEGMENT."""
    segment: int
    first_row: int
    timeout: float = 15.0


class Live:
    """BOX is the Dosbox session (its X server, screen reader and glyphs)."""

    def __init__(self, box, proc, log_path, harness_dir, started_at, timeout, drives):
        self.box, self.proc, self.log_path, self.hd = box, proc, log_path, harness_dir
        self.deadline = started_at + timeout
        self.drives = drives
        self.window = None
        self.screens = {}
        self.last_screen = None

    def remaining(self) -> float:
        return max(0.0, self.deadline - time.monotonic())

    def await_start(self, limit_seconds: float = 20.0):
        """None once the batch has begun, else a StartFailure."""
        limit = time.monotonic() + limit_seconds
        marker = os.path.join(self.hd, STARTED)
        while not os.path.exists(marker):
            if self.proc.poll() is not None:
                return StartFailure("DOSBox ended before the batch began: "
                                    + tail(read_text(self.log_path)))
            if time.monotonic() > limit:
                return StartFailure(f"the start-up batch did not begin within {limit_seconds:.0f} s")
            time.sleep(0.05)
        return None

    def need_window(self):
        if self.window:
            return self.window
        limit = time.monotonic() + 10
        while True:
            self.window = self.box.x.find_window("DOSBox")
            if self.window:
                return self.window
            if time.monotonic() > limit:
                raise StepFailed("DOSBox's window did not appear")
            time.sleep(0.1)

    def focus(self):
        self.box.x.xdotool("windowfocus", "--sync", self.need_window())

    def screen_now(self):
        self.last_screen = self.box.read_screen(self.need_window())
        return self.last_screen

    def do(self, step):
        if self.proc.poll() is not None and not isinstance(step, keys.Sleep):
            raise StepFailed(f"DOSBox had ended before the step {step}" + self._screen_note())
        try:
            self._do(step)
        except (XError, screen.ScreenError) as error:
            raise StepFailed(f"{step}: {error}") from error

    def _do(self, step):
        if isinstance(step, keys.Key):
            self.focus()
            for name in step.names:
                self.box.x.xdotool("key", "--delay", "60", name)
        elif isinstance(step, keys.Type):
            self.focus()
            self.box.x.xdotool("type", "--delay", "80", "--", step.text)
        elif isinstance(step, keys.Sleep):
            time.sleep(step.seconds)
        elif isinstance(step, keys.Snap):
            self.screens[step.name] = self.screen_now()
        elif isinstance(step, keys.WaitScreen):
            self._poll(step.timeout, f"the text {step.text!r} on the screen",
                       lambda: self.screen_now().contains(step.text))
            if step.snap:
                self.screens[step.snap] = self.last_screen
        elif isinstance(step, keys.WaitProgram):
            self._poll(step.timeout, f"the program {step.name} to run",
                       lambda: f"Program: {step.name}".replace(" ", "") in
                       self.box.x.window_name(self.need_window()).replace(" ", ""))
        elif isinstance(step, keys.WaitFile):
            self.await_file(step.path, step.text, step.timeout, step.path)
        elif isinstance(step, keys.Swap):
            self._swap(step.drive.upper())
        elif isinstance(step, Learn):
            self._learn(step)
        else:
            raise StepFailed(f"unknown step {step!r}")

    def _poll(self, timeout, what, ready):
        limit = min(time.monotonic() + timeout, self.deadline)
        while True:
            if ready():
                return
            if self.proc.poll() is not None:
                raise StepFailed(f"DOSBox ended while waiting for {what}" + self._screen_note())
            if time.monotonic() > limit:
                raise StepFailed(f"timed out waiting for {what}" + self._screen_note())
            time.sleep(0.15)

    def await_file(self, path, text, timeout, what, or_exit=False):
        def ready():
            if or_exit and self.proc.poll() is not None:
                return True
            content = read_text(path)
            return content is not None and text in content
        self._poll(timeout, what, ready)

    def hold_end(self, status_path):
        """With the batch held after the status: keeps the screen as "end",
        then lets the batch go on."""
        self.await_file(status_path, "", self.remaining(), "the exit status", or_exit=True)
        if self.proc.poll() is None:
            # DOSBox may not have drawn the last frame yet.
            self.do(keys.WaitProgram("HOLD", timeout=10))
            self.do(keys.Sleep(0.2))
            self.do(keys.Snap("end"))
            self.do(keys.Key("space"))

    def _swap(self, letter):
        drive = self.drives.get(letter)
        if drive is None or not drive.disks:
            raise StepFailed(f"drive {letter}: has no disk list to swap")
        drive.put_in_next()
        self.focus()
        self.box.x.xdotool("key", "ctrl+F4")
        time.sleep(0.3)

    def _learn(self, step):
        limit = time.monotonic() + step.timeout
        while True:
            shot = screen.capture(self.box.x.display, self.need_window())
            glyphs = screen.Glyphs(shot.cell_size())
            try:
                glyphs.learn(shot, step.first_row, background=shot.pixels[-1])
                self.box.learned(step.segment, glyphs)
                return
            except screen.ScreenError:
                if time.monotonic() > limit:
                    raise
                time.sleep(0.2)

    def _screen_note(self) -> str:
        return "" if self.last_screen is None else describe_screen(self.last_screen)

    def await_exit(self):
        try:
            self.proc.wait(timeout=self.remaining())
        except subprocess.TimeoutExpired:
            note = ""
            if self.box.can_read_screen():
                try:
                    note = describe_screen(self.screen_now())
                except Exception:  # the note is a courtesy; the timeout is the failure
                    note = ""
            raise StepFailed("DOSBox did not end in time" + note) from None

    def stop(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
                self.proc.wait(timeout=5)
            except (subprocess.TimeoutExpired, ProcessLookupError):
                try:
                    os.killpg(self.proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self.proc.wait()


def describe_screen(shown) -> str:
    text = shown.text().rstrip()
    return "; the screen showed:\n" + text if text.strip() else "; the screen was blank"


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def read_text(path):
    data = read_bytes(path)
    return None if data is None else data.decode("latin-1")


def tail(text, lines=4) -> str:
    if not text:
        return "(no output)"
    return " | ".join(t for t in text.strip().splitlines()[-lines:] if t.strip())
