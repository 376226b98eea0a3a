#!/usr/bin/env python3
"""INSTALL.EXE in DOSBox at a fixed speed, beside DOSBox's own COPY.

    harness/bench/dosbox/bench_dosbox.py [--reps N] [--cycles N] [--disks DIR]
                                 [--before DIR]

Times, in Debian's DOSBox under Xvfb (the harness/dosbox/ harness) with the CPU held
at cycles=fixed N, a whole installation from the two floppies of the DOS
disk set DIR (disk1/, disk2/) onto an empty C: whose CONFIG.SYS needs no
rewrite, and a COPY of every file of both floppies onto C: (A:\\*.* and
B:\\*.*, the bytes the installation reads). Each figure is a whole DOSBox
run less a run that does nothing (DOSBox's start and end), median of the
repetitions, taken in turn. With --before DIR the installation from that
disk set (the DOS programs of an earlier commit) is timed in the same turns,
and the ratio to it is the row with the goal.

Prints Markdown rows as scripts/bench.sh's table has them; exit status 0
every goal met, 1 a goal missed, 2 a run failed.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(REPO, "harness", "dosbox", "harness"))

import dbx_keys as k  # noqa: E402
from dbx_run import Dosbox, RunError  # noqa: E402
from dbx_xserver import XError  # noqa: E402

FIELD_DEFAULT = "C:\\KALDRIX"
DISK2_PROMPT = "Prese any KEY when ready!"
CONFIG_OK = b"FILES=30\r\nBUFFERS=20\r\n"
# The goal: at least 1.8 times faster than the earlier programs.
GOAL_AGAINST_BEFORE = 1 / 1.8


class BenchFailed(Exception):
    pass


def fresh_c(work, name, config=None):
    c = os.path.join(work, name)
    shutil.rmtree(c, ignore_errors=True)
    os.makedirs(c)
    if config is not None:
        with open(os.path.join(c, "CONFIG.SYS"), "wb") as f:
            f.write(config)
    return c


def disks_of(folder):
    disks = [os.path.join(folder, "disk1"), os.path.join(folder, "disk2")]
    if not os.path.isfile(os.path.join(disks[0], "install.exe")) or not os.path.isdir(disks[1]):
        raise BenchFailed(f"{folder} is not a disk set with disk1/install.exe and disk2/ "
                          "(build/bin/mkdisks --dos OUT)")
    return disks


def settings(cycles):
    return {"cpu": {"core": "normal", "cycles": f"fixed {cycles}"}}


def checked(result, what):
    if result.error or result.status != 0:
        raise BenchFailed(f"{what}: {result.describe()}")
    return result.elapsed


def empty_run(box, work, cycles):
    c = fresh_c(work, "empty")
    return checked(box.run("REM", {"C": c}, settings=settings(cycles)), "DOSBox doing nothing")


def install_run(box, work, disks, cycles, timeout):
    c = fresh_c(work, "install", CONFIG_OK)
    steps = [k.WaitScreen(FIELD_DEFAULT, timeout=60), k.Key("Return"),
             k.WaitScreen(DISK2_PROMPT, timeout=timeout), k.Swap("A"), k.Key("Return")]
    elapsed = checked(box.run("A:\\INSTALL.EXE", {"C": c, "A": list(disks)}, steps=steps,
                              settings=settings(cycles), timeout=2 * timeout),
                      f"INSTALL.EXE from {os.path.dirname(disks[0])}")
    if not os.path.isfile(os.path.join(c, "KALDRIX", "KALDRIX.LST")):
        raise BenchFailed("INSTALL.EXE ended with status 0 but left no C:\\KALDRIX\\KALDRIX.LST")
    return elapsed


def copy_run(box, work, disks, cycles, timeout):
    c = fresh_c(work, "copy")
    lines = ["MD C:\\DISK1", "COPY A:\\*.* C:\\DISK1", "MD C:\\DISK2", "COPY B:\\*.* C:\\DISK2"]
    elapsed = checked(box.run(lines, {"C": c, "A": disks[0], "B": disks[1]}, settings=settings(cycles),
                              timeout=timeout), "COPY of the two floppies")
    for i, d in enumerate(disks, 1):
        want = sum(os.path.getsize(os.path.join(d, n)) for n in os.listdir(d))
        got_dir = os.path.join(c, f"DISK{i}")
        got = sum(os.path.getsize(os.path.join(got_dir, n)) for n in os.listdir(got_dir))
        if got != want:
            raise BenchFailed(f"COPY left {got} bytes of disk {i}'s {want}")
    return elapsed


# A figure below this is within the spread of DOSBox's start and end.
NOISE_SECONDS = 0.05


def row(what, ours, peer, theirs, goal=None):
    if theirs < NOISE_SECONDS and goal is None:
        print(f"| {what} | {ours:.4g} s | {peer}: < {NOISE_SECONDS} s (within DOSBox's start-up noise) | - | - |")
        return True
    ratio = ours / theirs if theirs > 0 else 0.0
    if goal is None:
        goal_text = "-"
    else:
        goal_text = f"<= {goal:.2f} {'met' if ratio <= goal else 'MISSED'}"
    print(f"| {what} | {ours:.4g} s | {peer}: {theirs:.4g} s | **{ratio:.3f}** | {goal_text} |")
    return goal is None or ratio <= goal


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--reps", type=int, default=3)
    parser.add_argument("--cycles", type=int, default=3000)
    parser.add_argument("--disks", default=os.path.join(REPO, "build-dos", "disks"))
    parser.add_argument("--before", help="a DOS disk set of earlier programs, timed in the same turns")
    parser.add_argument("--timeout", type=float, default=600.0, help="seconds a run may take")
    if "/?" in sys.argv[1:]:
        print(__doc__.strip())
        return 0
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="bench_dosbox_")
    try:
        disks = disks_of(args.disks)
        before = disks_of(args.before) if args.before else None
        times = {"empty": [], "install": [], "copy": [], "before": []}
        with Dosbox() as box:
            for _ in range(max(1, args.reps)):
                times["empty"].append(empty_run(box, work, args.cycles))
                times["install"].append(install_run(box, work, disks, args.cycles, args.timeout))
                if before:
                    times["before"].append(install_run(box, work, before, args.cycles, args.timeout))
                times["copy"].append(copy_run(box, work, disks, args.cycles, args.timeout))
    except (BenchFailed, RunError, XError) as error:
        print(f"bench_dosbox: {error}", file=sys.stderr)
        return 2
    finally:
        shutil.rmtree(work, ignore_errors=True)

    empty = statistics.median(times["empty"])
    install = statistics.median(times["install"]) - empty
    speed = f"DOSBox {args.cycles} cycles fixed"
    print("| measure | ours | peer | ours / peer | goal |\n|---|---|---|---|---|")
    ok = row(f"INSTALL.EXE in DOSBox ({speed})", install, "DOSBox COPY of both floppies",
             statistics.median(times["copy"]) - empty)
    if before:
        ok = row(f"INSTALL.EXE in DOSBox ({speed})", install, "INSTALL.EXE of the earlier commit",
                 statistics.median(times["before"]) - empty, GOAL_AGAINST_BEFORE) and ok
    print(f"\nDOSBox: {args.reps} repetitions each, medians, less DOSBox's start and end "
          f"({empty:.2f} s, a run doing nothing).")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
