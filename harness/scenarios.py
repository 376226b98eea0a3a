"""What the Python scenario harnesses (harness/dosbox/tests/, harness/qemu/)
share: a scenario's registration, the outcomes it can end in, the checks
whose messages say what differed, the runner's command line and last line,
the batch lines that take a program's exit status, and the host build's
executables and how one is run. Each harness keeps its own machine, context
and what a scenario needs."""

import argparse
import os
import subprocess
from dataclasses import dataclass

# Scenarios in the order their modules registered them; a runner is one
# process, so the list is that run's.
_SCENARIOS = []


class Skip(Exception):
    """The scenario cannot run here; the message says why in one line."""


class Failed(AssertionError):
    pass


def check(condition, message: str):
    if not condition:
        raise Failed(message)


def check_equal(actual, expected, what: str):
    check(actual == expected, f"{what} differed: expected {expected!r}, got {actual!r}")


def check_all(*checks):
    """Runs every check (a function of no arguments) and fails with all
    their messages, so that one look shows each thing that differed."""
    failures = []
    for one in checks:
        try:
            one()
        except Failed as failure:
            failures.append(str(failure))
    check(not failures, "\n".join(failures))


@dataclass
class Scenario:
    name: str
    body: object
    needs: tuple = ()


def scenario(name: str, needs=()):
    """Registers a scenario. NEEDS names the files it runs, which the
    harness looks for before it starts the scenario (a missing one skips
    it with that reason)."""
    def register(body):
        _SCENARIOS.append(Scenario(name, body, tuple(needs)))
        return body
    return register


def parser(doc: str) -> argparse.ArgumentParser:
    """The runner's command line: --only TEXT (repeatable), --keep, --list;
    a harness adds the folders it reads."""
    p = argparse.ArgumentParser(description=doc.splitlines()[0])
    p.add_argument("--only", action="append", default=[],
                   help="run only scenarios whose name holds TEXT (repeatable)")
    p.add_argument("--keep", action="store_true", help="keep the work folders")
    p.add_argument("--list", action="store_true", help="list the scenarios and stop")
    return p


def chosen(args) -> list:
    """The registered scenarios that --only picks (all without it)."""
    return [s for s in _SCENARIOS if not args.only or any(o.lower() in s.name.lower() for o in args.only)]


def summary(passed: int, failed: int, skipped: int) -> str:
    return f"{passed} passed, {failed} failed, {skipped} skipped"


def exit_ladder(label: str, echo) -> list:
    """Batch lines that take the exit status of the line before them: for
    status n they run the line ECHO(n) (an ECHO that shows or writes it).
    LABEL keeps the labels of several ladders in one batch apart."""
    lines = [f"IF ERRORLEVEL {n} GOTO {label}{n}" for n in range(255, -1, -1)]
    for n in range(255, -1, -1):
        lines += [f":{label}{n}", echo(n), f"GOTO {label}DONE"]
    return lines + [f":{label}DONE"]


def host_executable(host_bin: str, name: str, missing: str) -> str:
    """The host build's executable NAME in HOST_BIN; a Skip when it is not
    there, whose reason names its path followed by MISSING."""
    path = os.path.join(host_bin, name)
    if not os.path.isfile(path):
        raise Skip(f"the host build has no {name} ({path}{missing})")
    return path


def run_host(executable: str, args=(), drives=None, keys_text="# no keys", cwd=None):
    """Runs a host executable of the emulated PC as its own tests do: drives
    from PC_<letter>, keys from a key script, standard output a pipe; 60 s
    at most (the scenarios' programs end within a second).
    Returns (exit status, standard output bytes)."""
    env = dict(os.environ, PC_KEYS_TEXT=keys_text)
    for letter, folder in (drives or {}).items():
        env[f"PC_{letter.upper()}"] = folder if isinstance(folder, str) else ":".join(folder)
    if cwd:
        env["PC_CWD"] = cwd
    done = subprocess.run([executable, *args], env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)
    return done.returncode, done.stdout
