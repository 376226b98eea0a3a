"""Runs one DOS command in DOSBox as a person would, and reports how it ended.

Each run gets a fresh work folder holding DOSBox's configuration, a HOME of
its own (DOSBox writes its settings file there) and the harness drive: a
folder mounted as Y: (by default) that holds the start-up batch, the helper
programs, the tools the caller hands in, and the files the batch writes back
(start marker, exit status, redirected standard output). The drives under
test hold only what the scenario put there.

The start-up batch runs the command, then turns the exit status into a file
with a ladder of IF ERRORLEVEL lines, then leaves DOSBox. A program that
jumps to the BIOS restart ends DOSBox instead ("Reboot requested, quitting
now." on its output, exit status 0): that is the rebooted outcome.

Only the start-up of DOSBox is tried again (no X display, no window, the
batch never began); once the batch has begun, a failure is the result.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass, field

from dbx_comprog import paint_charset, wait_key_and_exit
import dbx_keys as keys
import dbx_screen as screen
from dbx_xserver import XError, XServer

REBOOT_LINE = "Reboot requested, quitting now."

_BASE_SETTINGS = {
    "sdl": {"fullscreen": "false", "output": "surface", "autolock": "false",
            "waitonerror": "false", "usescancodes": "false"},
    "render": {"frameskip": "0", "aspect": "false", "scaler": "none"},
    "dosbox": {"machine": "svga_s3", "memsize": "16"},
    "cpu": {"core": "auto", "cycles": "max"},
    "mixer": {"nosound": "false"},
    "midi": {"mpu401": "none", "mididevice": "none"},
    "dos": {"xms": "true", "ems": "true", "umb": "true", "keyboardlayout": "none"},
}


class RunError(RuntimeError):
    """The harness could not carry out the run (not a result of the program)."""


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


def status_ladder(status_file: str, label: str = "S") -> list:
    """Batch lines that write the exit status of the line before them into
    STATUS_FILE as a decimal number. LABEL keeps the labels of several
    ladders in one batch apart."""
    lines = [f"IF ERRORLEVEL {n} GOTO {label}{n}" for n in range(255, -1, -1)]
    for n in range(255, -1, -1):
        lines += [f":{label}{n}", f"ECHO {n}>{status_file}", f"GOTO {label}DONE"]
    lines.append(f":{label}DONE")
    return lines


@dataclass
class _Drive:
    letter: str
    mount_path: str
    disks: list | None = None  # a floppy drive's folders, the first one in at start
    current: int = 0
    image: bool = False        # mount_path is a floppy image file

    def mount_line(self, words: str) -> str:
        if self.image:
            # IMGMOUNT takes no quoted names.
            if " " in self.mount_path:
                raise RunError(f"an image path with spaces cannot be mounted: {self.mount_path}")
            return f"IMGMOUNT {self.letter} {self.mount_path} {words or '-t floppy'}".rstrip()
        default = "-t floppy" if self.letter in "AB" else ""
        return f'MOUNT {self.letter} "{self.mount_path}" {words or default}'.rstrip()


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

    # ---------------------------------------------------------------- run
    def run(self, command: str, drives: dict, steps=(), settings: dict | None = None,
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
        settings = _merge(_BASE_SETTINGS, settings or {})
        if keys.needs_screen(steps) or hold_end:
            self._ensure_glyphs(settings)
        tries = 0
        while True:
            tries += 1
            outcome = self._run_once(command, drives, list(steps), settings,
                                     mount_options or {}, redirect_stdout, cwd,
                                     tools or {}, hold_end, list(after), timeout)
            if not isinstance(outcome, _StartFailure):
                outcome.starts = tries
                return outcome
            if tries >= start_tries:
                raise RunError(f"DOSBox did not start after {tries} tries: {outcome.reason}")
            time.sleep(1.0 * tries)

    def _run_once(self, command, drives, steps, settings, mount_options, redirect_stdout,
                  cwd, tools, hold_end, after, timeout):
        work = tempfile.mkdtemp(prefix="dbx_run_")
        try:
            return self._run_in(work, command, drives, steps, settings, mount_options,
                                redirect_stdout, cwd, tools, hold_end, after, timeout)
        finally:
            if not self.keep_work:
                shutil.rmtree(work, ignore_errors=True)

    def _run_in(self, work, command, drives, steps, settings, mount_options,
                redirect_stdout, cwd, tools, hold_end, after, timeout):
        hd = os.path.join(work, "harness")
        home = os.path.join(work, "home")
        os.makedirs(hd)
        os.makedirs(home)
        y = self.harness_drive
        for name, path in tools.items():
            shutil.copyfile(path, os.path.join(hd, name.upper()))
        if hold_end:
            with open(os.path.join(hd, "HOLD.COM"), "wb") as f:
                f.write(wait_key_and_exit())

        mounted = self._lay_drives(work, drives)
        batch = ["@ECHO OFF", f"ECHO started>{y}:\\STARTED.TXT", "CLS"]
        cwd = cwd or "C:\\"
        batch += [cwd[:2], f"CD {cwd[2:] or chr(92)}"]
        lines = [command] if isinstance(command, str) else list(command)
        batch += lines[:-1]
        batch.append(lines[-1] + (f" >{y}:\\STDOUT.TXT" if redirect_stdout else ""))
        batch += status_ladder(f"{y}:\\STATUS.TXT")
        batch += after
        if hold_end:
            batch.append(f"{y}:\\HOLD.COM")
        with open(os.path.join(hd, "RUN.BAT"), "w", newline="\r\n") as f:
            f.write("\n".join(batch) + "\n")

        autoexec = ["@ECHO OFF"]
        for d in mounted.values():
            autoexec.append(d.mount_line(mount_options.get(d.letter, "")) + " >NUL")
        autoexec += [f'MOUNT {y} "{hd}" >NUL', f"{y}:", f"CALL {y}:\\RUN.BAT", "EXIT"]
        conf = os.path.join(work, "dosbox.conf")
        with open(conf, "w") as f:
            for section, values in settings.items():
                f.write(f"[{section}]\n")
                for k, v in values.items():
                    f.write(f"{k}={v}\n")
            f.write("[autoexec]\n" + "\n".join(autoexec) + "\n")

        log_path = os.path.join(work, "dosbox.log")
        env = dict(os.environ, HOME=home, DISPLAY=self.x.display, SDL_AUDIODRIVER="dummy")
        started_at = time.monotonic()
        with open(log_path, "wb") as log_file:
            proc = subprocess.Popen(["dosbox", "-conf", conf], env=env, stdout=log_file,
                                    stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                    start_new_session=True)
        run = _Live(self, proc, log_path, hd, started_at, timeout, mounted)
        try:
            failure = run.await_start()
            if failure:
                return failure
            error = None
            try:
                for step in steps:
                    run.do(step)
                if hold_end:
                    run.await_file(os.path.join(hd, "STATUS.TXT"), "", run.remaining(),
                                   "the exit status", or_exit=True)
                    if proc.poll() is None:
                        # DOSBox may not have drawn the last frame yet.
                        run.do(keys.WaitProgram("HOLD", timeout=10))
                        run.do(keys.Sleep(0.2))
                        run.do(keys.Snap("end"))
                        run.do(keys.Key("space"))
                run.await_exit()
            except _StepFailed as failed:
                error = str(failed)
            finally:
                run.stop()
            elapsed = time.monotonic() - started_at
            log = _read_text(log_path) or ""
            status_text = _read_text(os.path.join(hd, "STATUS.TXT"))
            status = int(status_text.strip()) if status_text and status_text.strip().isdigit() else None
            stdout = _read_bytes(os.path.join(hd, "STDOUT.TXT")) if redirect_stdout else None
            rebooted = REBOOT_LINE in log and proc.returncode == 0
            if error is None and status is None and not rebooted:
                error = f"DOSBox ended (status {proc.returncode}) without an exit status: " \
                        + _tail(log)
            if error and stdout:
                error += f"\n(its standard output: {stdout!r})"
            own = {"RUN.BAT", "STARTED.TXT", "STATUS.TXT", "STDOUT.TXT", "HOLD.COM"} | \
                {n.upper() for n in tools}
            files = {n: _read_bytes(os.path.join(hd, n)) for n in os.listdir(hd)
                     if n not in own and os.path.isfile(os.path.join(hd, n))}
            return Result(status, rebooted, stdout, log, elapsed, screens=run.screens, files=files,
                          error=error)
        finally:
            run.stop()

    def _lay_drives(self, work, drives) -> dict:
        mounted = {}
        for letter, where in drives.items():
            letter = letter.upper()
            if isinstance(where, (list, tuple)):
                if any(os.path.isfile(p) for p in where):
                    # IMGMOUNT of 0.74 takes several images for CD-ROMs only,
                    # and keeps an image file open: no swap between images.
                    raise RunError("floppy images cannot be swapped in DOSBox 0.74; "
                                   "give the disks as folders")
                link = os.path.join(work, f"drive_{letter}")
                os.symlink(os.path.abspath(where[0]), link)
                mounted[letter] = _Drive(letter, link, [os.path.abspath(p) for p in where])
            else:
                mounted[letter] = _Drive(letter, os.path.abspath(where),
                                         image=os.path.isfile(where))
        return mounted

    # ------------------------------------------------------------ screen
    def _ensure_glyphs(self, settings):
        segment = _video_segment(settings)
        if segment in self._glyphs:
            return
        first_row = 10
        calib = tempfile.mkdtemp(prefix="dbx_glyphs_")
        try:
            prog = os.path.join(calib, "GLYPHS.COM")
            with open(prog, "wb") as f:
                f.write(paint_charset(segment, first_row))
            result = self.run(f"{self.harness_drive}:\\GLYPHS.COM", {"C": calib},
                              steps=[keys.WaitProgram("GLYPHS"), _Learn(segment, first_row),
                                     keys.Key("space")],
                              settings=settings, tools={"GLYPHS.COM": prog}, timeout=30)
        finally:
            shutil.rmtree(calib, ignore_errors=True)
        if segment not in self._glyphs:
            raise RunError(f"the screen reader could not learn the characters: {result.describe()}")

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
                raise _StepFailed(f"no characters learned for {shots[0].cell_size()} screen cells")
            try:
                return screen.read(shots, glyphs)
            except screen.ScreenError:
                if attempt == tries - 1:
                    return screen.read(shots[-1], glyphs)


@dataclass
class _Learn:
    """Calibration step: learns the glyphs from the character set painted
    from FIRST_ROW on, for the video segment SEGMENT."""
    segment: int
    first_row: int
    timeout: float = 15.0


class _StartFailure:
    def __init__(self, reason):
        self.reason = reason


class _StepFailed(Exception):
    pass


class _Live:
    """A running DOSBox and what the steps need of it."""

    def __init__(self, box, proc, log_path, harness_dir, started_at, timeout, drives):
        self.box, self.proc, self.log_path, self.hd = box, proc, log_path, harness_dir
        self.deadline = started_at + timeout
        self.drives = drives
        self.window = None
        self.screens = {}
        self.last_screen = None

    def remaining(self) -> float:
        return max(0.0, self.deadline - time.monotonic())

    def await_start(self):
        limit = time.monotonic() + 20
        marker = os.path.join(self.hd, "STARTED.TXT")
        while not os.path.exists(marker):
            if self.proc.poll() is not None:
                return _StartFailure(f"DOSBox ended before the batch began: {_tail(_read_text(self.log_path))}")
            if time.monotonic() > limit:
                return _StartFailure("the start-up batch did not begin within 20 s")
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
                raise _StepFailed("DOSBox's window did not appear")
            time.sleep(0.1)

    def focus(self):
        self.box.x.xdotool("windowfocus", "--sync", self.need_window())

    def screen_now(self):
        self.last_screen = self.box.read_screen(self.need_window())
        return self.last_screen

    def do(self, step):
        if self.proc.poll() is not None and not isinstance(step, keys.Sleep):
            raise _StepFailed(f"DOSBox had ended before the step {step}" + self._screen_note())
        try:
            self._do(step)
        except (XError, screen.ScreenError) as error:
            raise _StepFailed(f"{step}: {error}") from error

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
        elif isinstance(step, keys.WaitProgram):
            self._poll(step.timeout, f"the program {step.name} to run",
                       lambda: f"Program: {step.name}".replace(" ", "") in
                       self.box.x.window_name(self.need_window()).replace(" ", ""))
        elif isinstance(step, keys.WaitFile):
            self.await_file(step.path, step.text, step.timeout, step.path)
        elif isinstance(step, keys.Swap):
            self._swap(step.drive.upper())
        elif isinstance(step, _Learn):
            self._learn(step)
        else:
            raise _StepFailed(f"unknown step {step!r}")

    def _poll(self, timeout, what, ready):
        limit = min(time.monotonic() + timeout, self.deadline)
        while True:
            if ready():
                return
            if self.proc.poll() is not None:
                raise _StepFailed(f"DOSBox ended while waiting for {what}" + self._screen_note())
            if time.monotonic() > limit:
                raise _StepFailed(f"timed out waiting for {what}" + self._screen_note())
            time.sleep(0.15)

    def await_file(self, path, text, timeout, what, or_exit=False):
        def ready():
            if or_exit and self.proc.poll() is not None:
                return True
            content = _read_text(path)
            return content is not None and text in content
        self._poll(timeout, what, ready)

    def _swap(self, letter):
        drive = self.drives.get(letter)
        if drive is None or not drive.disks:
            raise _StepFailed(f"drive {letter}: has no disk list to swap")
        drive.current = (drive.current + 1) % len(drive.disks)
        tmp = drive.mount_path + ".new"
        os.symlink(drive.disks[drive.current], tmp)
        os.replace(tmp, drive.mount_path)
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
                self.box._glyphs[step.segment] = glyphs
                return
            except screen.ScreenError:
                if time.monotonic() > limit:
                    raise
                time.sleep(0.2)

    def _screen_note(self) -> str:
        if self.last_screen is None:
            return ""
        return _describe_screen(self.last_screen)

    def await_exit(self):
        try:
            self.proc.wait(timeout=self.remaining())
        except subprocess.TimeoutExpired:
            note = ""
            if self.window or self.box._glyphs:
                try:
                    note = _describe_screen(self.screen_now())
                except Exception:  # the note is a courtesy; the timeout is the failure
                    note = ""
            raise _StepFailed("DOSBox did not end in time" + note) from None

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


def _describe_screen(shown) -> str:
    text = shown.text().rstrip()
    return "; the screen showed:\n" + text if text.strip() else "; the screen was blank"


def _video_segment(settings) -> int:
    machine = settings.get("dosbox", {}).get("machine", "svga_s3")
    return 0xB000 if machine == "hercules" else 0xB800


def _merge(base, over):
    merged = {s: dict(v) for s, v in base.items()}
    for section, values in over.items():
        merged.setdefault(section, {}).update({k: str(v) for k, v in values.items()})
    return merged


def _read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def _read_text(path):
    data = _read_bytes(path)
    return None if data is None else data.decode("latin-1")


def _tail(text, lines=4) -> str:
    if not text:
        return "(no output)"
    return " | ".join(t for t in text.strip().splitlines()[-lines:] if t.strip())
