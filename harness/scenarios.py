"""What the Python scenario harnesses (harness/dosbox/tests/, harness/qemu/)
share: a scenario's registration, the outcomes it can end in, the checks
whose messages say what differed, and the runner's command line and last
line. Each harness keeps its own machine, context and what a scenario
needs."""

import argparse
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
