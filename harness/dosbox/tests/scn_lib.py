"""What the DOSBox scenarios are made of beyond what every harness shares
(harness/scenarios.py): the context they run in, and checks whose failure
messages say which file or screen differed."""

import difflib
import os
import shutil
import sys
import tempfile
from dataclasses import dataclass, field

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# The scenarios' names.
from scenarios import (Failed, Skip, check, check_equal, host_executable, run_host,  # noqa: E402,F401
                       scenario)

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))


@dataclass
class Context:
    box: object                   # dbx_run.Dosbox
    dos_bin: str                  # the DOS build's programs
    host_bin: str                 # the host build's executables
    disks: str                    # the host build's demo disk set
    work: str = ""                # a fresh folder for this scenario
    keep: bool = False
    _dirs: list = field(default_factory=list)

    def program(self, name: str) -> str:
        """A program of the DOS build: its programs in bin/, its test
        programs in tests/ beside it."""
        places = [os.path.join(self.dos_bin, name),
                  os.path.join(os.path.dirname(self.dos_bin), "tests", name)]
        for path in places:
            if os.path.isfile(path):
                return path
        raise Skip(f"{name} is not built (not in {' or '.join(os.path.dirname(p) for p in places)})")

    def host(self, name: str) -> str:
        return host_executable(self.host_bin, name, " is missing")

    def folder(self, name: str) -> str:
        """A new empty folder in the scenario's work folder."""
        path = os.path.join(self.work, name)
        os.makedirs(path)
        return path

    def begin(self, name: str):
        # Letters and digits only: PC_A and PC_B take ':'-separated lists.
        stem = "".join(ch if ch.isalnum() else "_" for ch in name)[:40]
        self.work = tempfile.mkdtemp(prefix=f"dbx_{stem}_")

    def end(self):
        if self.work and not self.keep:
            shutil.rmtree(self.work, ignore_errors=True)


def check_run(result, status=None, rebooted=False, what="the run"):
    """The run ended as it should: the harness saw no failure, and it either
    rebooted or ended with STATUS."""
    if result.error:
        raise Failed(f"{what}: {result.error}")
    if rebooted:
        check(result.rebooted, f"{what} should have restarted the machine but "
                               f"ended with exit status {result.status}")
    else:
        check(not result.rebooted, f"{what} restarted the machine instead of ending "
                                   f"with exit status {status}")
        check_equal(result.status, status, f"the exit status of {what}")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def tree(root: str) -> dict:
    """Relative path (with '/') -> bytes of every file under ROOT, and
    relative path -> None for every directory."""
    found = {}
    for base, dirs, files in os.walk(root):
        rel = os.path.relpath(base, root)
        for d in dirs:
            found[os.path.normpath(os.path.join(rel, d)).replace(os.sep, "/")] = None
        for f in files:
            found[os.path.normpath(os.path.join(rel, f)).replace(os.sep, "/")] = \
                read_bytes(os.path.join(base, f))
    return found


def check_tree(actual_root: str, expected: dict, what: str, upper_case_names=False):
    """The folder holds exactly EXPECTED (as tree() gives it). With
    UPPER_CASE_NAMES the expected names are compared upper case, as DOSBox
    names what it creates on a mounted folder."""
    if upper_case_names:
        expected = {k.upper(): v for k, v in expected.items()}
    actual = tree(actual_root)
    missing = sorted(set(expected) - set(actual))
    extra = sorted(set(actual) - set(expected))
    differing = sorted(k for k in set(expected) & set(actual) if expected[k] != actual[k])
    problems = []
    if missing:
        problems.append("missing " + ", ".join(missing[:10]))
    if extra:
        problems.append("unexpected " + ", ".join(extra[:10]))
    for k in differing[:10]:
        a, e = actual[k], expected[k]
        if a is None or e is None:
            problems.append(f"{k} is a {'folder' if a is None else 'file'} where a "
                            f"{'folder' if e is None else 'file'} was expected")
        elif len(a) <= 300 and len(e) <= 300:
            problems.append(f"{k} differs: it holds {a!r}, expected {e!r}")
        else:
            at = _first_difference(a, e)
            problems.append(f"{k} differs ({len(a)} bytes, expected {len(e)}, first difference "
                            f"at byte {at}: {a[at:at + 16]!r}, expected {e[at:at + 16]!r})")
    if problems:
        raise Failed(f"{what}: " + "; ".join(problems))


def _first_difference(a: bytes, b: bytes) -> int:
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def check_text_equal(actual: bytes, expected: bytes, what: str):
    if actual == expected:
        return
    diff = difflib.unified_diff(expected.decode("latin-1").splitlines(keepends=True),
                                actual.decode("latin-1").splitlines(keepends=True),
                                "expected", "actual")
    raise Failed(f"{what} differed (bytes {actual!r}, expected {expected!r}):\n" + "".join(diff))


def check_screen(screen, text: str, what: str):
    if not screen.contains(text):
        raise Failed(f"{what}: {text!r} is not on the screen, which showed:\n{screen.text()}")


def copy_tree(source: str, destination: str):
    shutil.copytree(source, destination, dirs_exist_ok=True)
