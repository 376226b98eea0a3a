#!/usr/bin/env python3
"""Runs the DOS programs' scenarios under a real DOS kernel: FreeDOS in QEMU.

    harness/qemu/run.py [--only TEXT]... [--keep] [--list]

Each scenario prints PASS, FAIL with what differed, or SKIP with why (no
FREEDOS_DIR, a FreeDOS file or a Debian package missing, the DOS disk set
not built); the lines after PASS or FAIL are its figures. The last line is
"N passed, M failed, K skipped"; the exit status is 1 when one failed.
"""

import os
import sys
import time
import traceback

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import qemu_scenario as lib  # noqa: E402
import scenarios  # noqa: E402
import scn_install  # noqa: E402,F401  (registers its scenarios)
from qemu_disk import DiskError  # noqa: E402
from qemu_machine import MachineError  # noqa: E402


SKIPPED_STATUS = 77


def run_one(s, args) -> str:
    """Runs S; its outcome word, after printing its lines."""
    started = time.monotonic()
    try:
        freedos = lib.freedos_files(os.environ)
        missing = lib.missing_tools()
        if missing:
            raise scenarios.Skip(f"this machine lacks Debian's {', '.join(missing)} "
                                 f"(apt-get install {' '.join(missing)})")
        absent = [n for n in s.needs if not os.path.isfile(os.path.join(args.disks, n))]
        if absent:
            raise scenarios.Skip(f"the DOS disk set {args.disks} lacks {', '.join(absent)} (cmake --preset dos && "
                                 "cmake --build --preset dos && build/bin/mkdisks --dos build-dos/disks)")
    except scenarios.Skip as why:
        print(f"SKIP {s.name}: {why}", flush=True)
        return "SKIP"
    ctx = lib.Context(freedos, args.disks, args.host_bin, keep=args.keep)
    outcome, note = "PASS", ""
    try:
        s.body(ctx)
    except scenarios.Skip as why:
        outcome, note = "SKIP", str(why)
    except (scenarios.Failed, MachineError, DiskError) as error:
        outcome, note = "FAIL", str(error)
    except Exception:  # a fault of the harness itself: its whole trace
        outcome, note = "FAIL", traceback.format_exc()
    finally:
        ctx.close()
    if outcome == "SKIP":
        print(f"SKIP {s.name}: {note}", flush=True)
        return outcome
    print(f"{outcome} {s.name} ({time.monotonic() - started:.1f} s){': ' + note if note else ''}")
    for line in ctx.lines:
        print(f"     {line}")
    if args.keep:
        print(f"     work folder: {ctx.work}")
    sys.stdout.flush()
    return outcome


def main() -> int:
    parser = scenarios.parser(__doc__)
    parser.add_argument("--disks", default=os.path.join(lib.REPO, "build-dos", "disks"))
    parser.add_argument("--host-bin", default=os.path.join(lib.REPO, "build", "bin"))
    args = parser.parse_args()
    chosen = scenarios.chosen(args)
    if args.list:
        for s in chosen:
            print(s.name)
        return 0
    outcomes = [run_one(s, args) for s in chosen]
    print(scenarios.summary(outcomes.count("PASS"), outcomes.count("FAIL"), outcomes.count("SKIP")))
    if "FAIL" in outcomes:
        return 1
    # Nothing ran (no FREEDOS_DIR): 77, the status that says "skipped" to
    # the test command, which reports the stage as skipped, not passed.
    return SKIPPED_STATUS if outcomes and all(o == "SKIP" for o in outcomes) else 0


if __name__ == "__main__":
    sys.exit(main())
