"""What a run lays out before DOSBox starts: the drives, the start-up batch
on the harness drive, and DOSBox's configuration with its [autoexec].

The batch runs the command, then turns the exit status into a file with a
ladder of IF ERRORLEVEL lines, then leaves DOSBox. The drives under test
hold only what the scenario put there; everything of the harness is on its
own drive.
"""

import os
import sys
from dataclasses import dataclass, field

from dbx_comprog import wait_key_and_exit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from scenarios import exit_ladder  # noqa: E402

# Files of the harness drive that belong to the harness.
STARTED, STATUS, STDOUT, BATCH, HOLD = "STARTED.TXT", "STATUS.TXT", "STDOUT.TXT", "RUN.BAT", "HOLD.COM"

BASE_SETTINGS = {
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
class RunSpec:
    """Everything one run is made of (see Dosbox.run)."""
    command: object
    drives: dict
    steps: list = field(default_factory=list)
    settings: dict = field(default_factory=dict)
    mount_options: dict = field(default_factory=dict)
    redirect_stdout: bool = False
    cwd: str = "C:\\"
    tools: dict = field(default_factory=dict)
    hold_end: bool = False
    after: list = field(default_factory=list)
    timeout: float = 60.0
    harness_drive: str = "Y"

    def lines(self) -> list:
        return [self.command] if isinstance(self.command, str) else list(self.command)


@dataclass
class Drive:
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

    def put_in_next(self) -> None:
        """Points the drive's folder link at its next disk."""
        self.current = (self.current + 1) % len(self.disks)
        tmp = self.mount_path + ".new"
        os.symlink(self.disks[self.current], tmp)
        os.replace(tmp, self.mount_path)


def lay_drives(work: str, drives: dict) -> dict:
    """Letter -> Drive. A list of folders becomes a link in WORK that points
    at the first; a file is mounted as a floppy image."""
    mounted = {}
    for letter, where in drives.items():
        letter = letter.upper()
        if isinstance(where, (list, tuple)):
            if any(os.path.isfile(p) for p in where):
                # IMGMOUNT of 0.74 takes several images for CD-ROMs only, and
                # keeps an image file open: no swap between images.
                raise RunError("floppy images cannot be swapped in DOSBox 0.74; "
                               "give the disks as folders")
            link = os.path.join(work, f"drive_{letter}")
            os.symlink(os.path.abspath(where[0]), link)
            mounted[letter] = Drive(letter, link, [os.path.abspath(p) for p in where])
        else:
            mounted[letter] = Drive(letter, os.path.abspath(where), image=os.path.isfile(where))
    return mounted


def status_ladder(status_file: str, label: str = "S") -> list:
    """Batch lines that write the exit status of the line before them into
    STATUS_FILE as a decimal number. LABEL keeps the labels of several
    ladders in one batch apart."""
    return exit_ladder(label, lambda n: f"ECHO {n}>{status_file}")


def write_harness_drive(folder: str, spec: RunSpec) -> None:
    """The tools, the helper that holds the end screen, and the batch."""
    y = spec.harness_drive
    for name, path in spec.tools.items():
        with open(path, "rb") as src, open(os.path.join(folder, name.upper()), "wb") as dst:
            dst.write(src.read())
    if spec.hold_end:
        with open(os.path.join(folder, HOLD), "wb") as f:
            f.write(wait_key_and_exit())
    cwd = spec.cwd or "C:\\"
    batch = ["@ECHO OFF", f"ECHO started>{y}:\\{STARTED}", "CLS", cwd[:2], f"CD {cwd[2:] or chr(92)}"]
    lines = spec.lines()
    batch += lines[:-1]
    batch.append(lines[-1] + (f" >{y}:\\{STDOUT}" if spec.redirect_stdout else ""))
    batch += status_ladder(f"{y}:\\{STATUS}")
    batch += list(spec.after)
    if spec.hold_end:
        batch.append(f"{y}:\\{HOLD}")
    with open(os.path.join(folder, BATCH), "w", newline="\r\n") as f:
        f.write("\n".join(batch) + "\n")


def own_files(spec: RunSpec) -> set:
    """Names on the harness drive that are not results of the batch."""
    return {BATCH, STARTED, STATUS, STDOUT, HOLD} | {n.upper() for n in spec.tools}


def write_conf(path: str, spec: RunSpec, drives: dict, harness_folder: str) -> None:
    settings = merged_settings(spec.settings)
    y = spec.harness_drive
    autoexec = ["@ECHO OFF"]
    for d in drives.values():
        autoexec.append(d.mount_line(spec.mount_options.get(d.letter, "")) + " >NUL")
    autoexec += [f'MOUNT {y} "{harness_folder}" >NUL', f"{y}:", f"CALL {y}:\\{BATCH}", "EXIT"]
    with open(path, "w") as f:
        for section, values in settings.items():
            f.write(f"[{section}]\n")
            for k, v in values.items():
                f.write(f"{k}={v}\n")
        f.write("[autoexec]\n" + "\n".join(autoexec) + "\n")


def merged_settings(over: dict) -> dict:
    merged = {s: dict(v) for s, v in BASE_SETTINGS.items()}
    for section, values in over.items():
        merged.setdefault(section, {}).update({k: str(v) for k, v in values.items()})
    return merged


def video_segment(settings: dict) -> int:
    machine = merged_settings(settings)["dosbox"]["machine"]
    return 0xB000 if machine == "hercules" else 0xB800
