#!/usr/bin/env python3
"""Runs the DOS scenarios in DOSBox and reports each one and a final count.

    harness/dosbox/tests/run_scenarios.py [--only TEXT]... [--keep] [--list]

Every scn_*.py module beside this file registers its scenarios. Each one
prints PASS, FAIL (with what differed) or SKIP (with why: a program of the
DOS build that is not there yet); the last line is "N passed, M failed,
K skipped". The exit status is 1 when a scenario failed.
"""

import glob
import importlib
import os
import sys
import time
import traceback

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))
sys.path.insert(0, HERE)

import scenarios  # noqa: E402
import scn_lib  # noqa: E402
from dbx_run import Dosbox, RunError  # noqa: E402
from dbx_xserver import XError  # noqa: E402


def main() -> int:
    parser = scenarios.parser(__doc__)
    parser.add_argument("--dos-bin", default=os.path.join(scn_lib.REPO, "build-dos", "bin"))
    parser.add_argument("--host-bin", default=os.path.join(scn_lib.REPO, "build", "bin"))
    parser.add_argument("--disks", default=os.path.join(scn_lib.REPO, "build", "disks"))
    args = parser.parse_args()

    for path in sorted(glob.glob(os.path.join(HERE, "scn_*.py"))):
        name = os.path.splitext(os.path.basename(path))[0]
        if name != "scn_lib":
            importlib.import_module(name)
    chosen = scenarios.chosen(args)
    if args.list:
        for s in chosen:
            print(s.name)
        return 0

    passed = failed = skipped = 0
    try:
        box = Dosbox(keep_work=args.keep)
    except XError as error:
        print(f"FAIL the X server: {error}")
        print(scenarios.summary(0, len(chosen), 0))
        return 1
    ctx = scn_lib.Context(box, args.dos_bin, args.host_bin, args.disks, keep=args.keep)
    with box:
        for s in chosen:
            started = time.monotonic()
            outcome, note = _run_one(ctx, s)
            took = time.monotonic() - started
            if outcome == "PASS":
                passed += 1
                print(f"PASS {s.name} ({took:.1f} s)", flush=True)
            elif outcome == "SKIP":
                skipped += 1
                print(f"SKIP {s.name}: {note}", flush=True)
            else:
                failed += 1
                print(f"FAIL {s.name} ({took:.1f} s): {note}", flush=True)
            if args.keep and ctx.work:
                print(f"     work folder: {ctx.work}")
    print(scenarios.summary(passed, failed, skipped))
    return 1 if failed else 0


def _run_one(ctx, s):
    try:
        for need in s.needs:
            ctx.program(need)
        ctx.begin(s.name)
        s.body(ctx)
        return "PASS", ""
    except scenarios.Skip as why:
        return "SKIP", str(why)
    except scenarios.Failed as why:
        return "FAIL", str(why)
    except RunError as why:
        return "FAIL", f"the harness could not run DOSBox: {why}"
    except Exception:  # a fault in the scenario itself is a failure, shown whole
        return "FAIL", "scenario error:\n" + traceback.format_exc()
    finally:
        ctx.end()


if __name__ == "__main__":
    sys.exit(main())
