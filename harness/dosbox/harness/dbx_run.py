"""Runs one DOS command in DOSBox as a person would, and reports how it ended.

Each run gets a fresh work folder holding DOSBox's configuration, a HOME of
its own (DOSBox writes its settings file there) and the harness drive: a
folder mounted as Y: (by default) that holds the start-up batch, the helper
programs, the tools the caller hands in, and the files the batch writes back
(start marker, exit status, redirected standard output).

A program that jumps to the BIOS restart ends DOSBox ("Reboot requested,
quitting now." on its output, exit status 0): that is the rebooted outcome.

Only the start-up of DOSBox is tried again (no X display, no window, the
batch never began); once the batch has begun, a failure is the result.
"""

import os
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass, field

import dbx_keys as keys
import dbx_screen as screen
import dbx_setup as setup
from dbx_comprog import paint_charset
from dbx_live import Learn, Live, StartFailure, StepFailed, read_bytes, read_text, tail
from dbx_setup import RunError, RunSpec, status_ladder  # noqa: F401  (the library's API)
from dbx_xserver import XServer

REBOOT_LINE = "Reboot requested, quitting now."


@dataclass
class Result:
    status: int | None        # the command's exit status, None when it was not written
    rebooted: bool            # DOSBox ended on the BIOS restart
    stdout: bytes | None      # the command's standard output, when redirected
    log: str                  # what DOSBox wrote on its own output
    elapsed: float            # seconds from DOSBox's start to its end
    screens: dict = field(default_factory=dict)  # Snap name -> dbx_screen.Screen
    files: dict = field(default_factory=dict)    # what the batch left on the harness drive
    error: str | None = None  # why the run did not end as a run should
    starts: int = 1           # DOSBox start-ups it took

    def describe(self) -> str:
        how = "rebooted" if self.rebooted else f"exit status {self.status}"
        text = f"{how} after {self.elapsed:.1f} s"
        if self.error:
            text += f"; {self.error}"
        return text


class Dosbox:
    """A harness session: one X server, DOSBox started once per run."""

    def __init__(self, harness_drive: str = "Y", keep_work: bool = False):
        self.x = XServer()
        self.harness_drive = harness_drive.upper()
        self.keep_work = keep_work
        self._glyphs = {}  # video segment -> screen.Glyphs

    def close(self):
        self.x.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def run(self, command, drives: dict, steps=(), settings: dict | None = None,
            mount_options: dict | None = None, redirect_stdout: bool = False,
            cwd: str | None = None, tools: dict | None = None, hold_end: bool = False,
            after=(), timeout: float = 60.0, start_tries: int = 3) -> Result:
        """Runs COMMAND (a DOS command line, or a list of lines of which the
        last one's exit status and output are taken) with DRIVES mounted.

        drives:   {"C": folder, "A": [disk1_folder, disk2_folder], ...}; a
                  file in place of a folder is a floppy image (IMGMOUNT)
        steps:    key script (dbx_keys), carried out in order while it runs
        settings: DOSBox settings by section, over the harness's defaults,
                  e.g. {"dosbox": {"machine": "hercules"}, "dos": {"xms": "false"}}
        mount_options: extra mount words per drive, e.g. {"C": "-freesize 5"}
                  (A: and B: are mounted as floppy drives unless told otherwise)
        redirect_stdout: the command's standard output goes to a file, read
                  back as Result.stdout (the screen then shows none of it)
        cwd:      current drive and directory for the command (default C:\\)
        tools:    {DOS name: host file} put on the harness drive
        hold_end: after the exit status is written, DOSBox waits for a key,
                  and the screen the command left is kept as screens["end"]
        after:    batch lines run once the exit status is written, e.g.
                  "CD >Y:\\CWD.TXT"; files they write on the harness drive come
                  back in Result.files
        """
        spec = RunSpec(command, dict(drives), list(steps), dict(settings or {}),
                       dict(mount_options or {}), redirect_stdout, cwd or "C:\\",
                       dict(tools or {}), hold_end, list(after), timeout, self.harness_drive)
        if keys.needs_screen(spec.steps) or hold_end:
            self._ensure_glyphs(spec.settings)
        tries = 0
        while True:
            tries += 1
            outcome = self._run_once(spec)
            if not isinstance(outcome, StartFailure):
                outcome.starts = tries
                return outcome
            if tries >= start_tries:
                raise RunError(f"DOSBox did not start after {tries} tries: {outcome.reason}")
            time.sleep(1.0 * tries)
            if not self.x.alive():
                self.x.close()
                self.x = XServer()

    def _run_once(self, spec: RunSpec):
        work = tempfile.mkdtemp(prefix="dbx_run_")
        try:
            return self._run_in(work, spec)
        finally:
            if not self.keep_work:
                shutil.rmtree(work, ignore_errors=True)

    def _run_in(self, work: str, spec: RunSpec):
        hd, home = os.path.join(work, "harness"), os.path.join(work, "home")
        os.makedirs(hd)
        os.makedirs(home)
        drives = setup.lay_drives(work, spec.drives)
        setup.write_harness_drive(hd, spec)
        conf = os.path.join(work, "dosbox.conf")
        setup.write_conf(conf, spec, drives, hd)

        log_path = os.path.join(work, "dosbox.log")
        # x11 only: without an X server SDL would fall back to drawing on a
        # terminal (libcaca), where no key can be typed and no screen read.
        env = dict(os.environ, HOME=home, DISPLAY=self.x.display, SDL_VIDEODRIVER="x11",
                   SDL_AUDIODRIVER="dummy")
        started_at = time.monotonic()
        with open(log_path, "wb") as log_file:
            proc = subprocess.Popen(["dosbox", "-conf", conf], env=env, stdout=log_file,
                                    stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                    start_new_session=True)
        live = Live(self, proc, log_path, hd, started_at, spec.timeout, drives)
        try:
            failure = live.await_start()
            if failure:
                return failure
            error = None
            try:
                for step in spec.steps:
                    live.do(step)
                if spec.hold_end:
                    live.hold_end(os.path.join(hd, setup.STATUS))
                live.await_exit()
            except StepFailed as failed:
                error = str(failed)
            finally:
                live.stop()
            return self._result(spec, hd, log_path, proc, live, error,
                                time.monotonic() - started_at)
        finally:
            live.stop()

    def _result(self, spec, hd, log_path, proc, live, error, elapsed) -> Result:
        log = read_text(log_path) or ""
        status_text = (read_text(os.path.join(hd, setup.STATUS)) or "").strip()
        status = int(status_text) if status_text.isdigit() else None
        stdout = read_bytes(os.path.join(hd, setup.STDOUT)) if spec.redirect_stdout else None
        rebooted = REBOOT_LINE in log and proc.returncode == 0
        if error is None and status is None and not rebooted:
            error = f"DOSBox ended (status {proc.returncode}) without an exit status: {tail(log)}"
        if error and stdout:
            error += f"\n(its standard output: {stdout!r})"
        own = setup.own_files(spec)
        files = {n: read_bytes(os.path.join(hd, n)) for n in os.listdir(hd)
                 if n not in own and os.path.isfile(os.path.join(hd, n))}
        return Result(status, rebooted, stdout, log, elapsed, screens=live.screens, files=files,
                      error=error)

    # ------------------------------------------------------------ screen
    def _ensure_glyphs(self, settings: dict):
        segment = setup.video_segment(settings)
        if segment in self._glyphs:
            return
        first_row = 10
        calib = tempfile.mkdtemp(prefix="dbx_glyphs_")
        try:
            prog = os.path.join(calib, "GLYPHS.COM")
            with open(prog, "wb") as f:
                f.write(paint_charset(segment, first_row))
            result = self.run(f"{self.harness_drive}:\\GLYPHS.COM", {"C": calib},
                              steps=[keys.WaitProgram("GLYPHS"), Learn(segment, first_row),
                                     keys.Key("space")],
                              settings=settings, tools={"GLYPHS.COM": prog}, timeout=30)
        finally:
            shutil.rmtree(calib, ignore_errors=True)
        if segment not in self._glyphs:
            raise RunError(f"the screen reader could not learn the characters: {result.describe()}")

    def learned(self, segment: int, glyphs: screen.Glyphs):
        self._glyphs[segment] = glyphs

    def can_read_screen(self) -> bool:
        return bool(self._glyphs)

    def read_screen(self, window, tries: int = 8) -> screen.Screen:
        """Reads the screen from three shots a fraction of the cursor's blink
        apart, so that the cursor is not read as a character; while the
        screen keeps changing, tries again."""
        for attempt in range(tries):
            shots = []
            for i in range(3):
                if i:
                    time.sleep(0.07)
                shots.append(screen.capture(self.x.display, window))
            glyphs = next((g for g in self._glyphs.values() if g.cell == shots[0].cell_size()), None)
            if glyphs is None:
                raise StepFailed(f"no characters learned for {shots[0].cell_size()} screen cells")
            try:
                return screen.read(shots, glyphs)
            except screen.ScreenError:
                if attempt == tries - 1:
                    return screen.read(shots[-1], glyphs)
