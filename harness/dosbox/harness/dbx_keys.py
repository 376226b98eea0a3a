"""The steps of a key script: what a person at the DOSBox window does.

A run carries out its steps in order while DOSBox runs. Waits have their own
timeout; one that runs out fails the run with a message that says what was
awaited and what the screen showed.
"""

from dataclasses import dataclass


@dataclass
class Key:
    """Presses keys, named as X names them: "Return", "Escape", "a",
    "ctrl+F4". Each name is pressed and released in turn."""
    names: tuple

    def __init__(self, *names: str):
        self.names = names


@dataclass
class Type:
    """Types TEXT character by character (upper case and symbols with
    Shift, as on a US keyboard)."""
    text: str


@dataclass
class WaitScreen:
    """Waits until TEXT stands somewhere on the text screen; with SNAP, the
    screen that showed it is kept under that name (for a text that may
    stand only for a moment, where a later Snap could miss it)."""
    text: str
    timeout: float = 30.0
    snap: str = ""


@dataclass
class WaitProgram:
    """Waits until DOSBox's title names NAME as the running program (the
    file name without extension, as DOSBox shows it)."""
    name: str
    timeout: float = 30.0


@dataclass
class WaitFile:
    """Waits until a host file exists (and holds TEXT, when given)."""
    path: str
    text: str = ""
    timeout: float = 30.0


@dataclass
class Sleep:
    seconds: float


@dataclass
class Swap:
    """Puts the drive's next disk in (its folder list goes round) and
    presses Ctrl-F4, on which DOSBox forgets what it knew of its drives."""
    drive: str = "A"


@dataclass
class Snap:
    """Reads the screen and keeps it in the result under NAME."""
    name: str


def needs_screen(steps) -> bool:
    return any(isinstance(s, (WaitScreen, Snap)) for s in steps)
