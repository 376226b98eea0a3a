#!/usr/bin/env python3
"""MENU.EXE, the example program built from an installed prefix, in DOSBox:
a dish picked with the cursor keys, the portions typed into the field, and
ORDER.TXT on C: as the host build of the same example writes it.

    examples/tests/menu_dosbox.py MENU.EXE

Exit status 0 when every run ended as it should, 1 with one line saying
what differed.
"""

import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness", "dosbox", "harness"))

import dbx_keys as k  # noqa: E402
from dbx_run import Dosbox, RunError  # noqa: E402
from dbx_xserver import XError  # noqa: E402

ORDER = b"dish=Pie\r\nportions=3\r\n"


def files_of(folder):
    return {name: open(os.path.join(folder, name), "rb").read() for name in sorted(os.listdir(folder))}


def run(box, menu, steps, what):
    c = tempfile.mkdtemp(prefix="menu_c_")
    try:
        result = box.run("Y:\\MENU.EXE", {"C": c}, tools={"MENU.EXE": menu}, steps=steps)
        if result.error:
            raise SystemExit(f"menu_dosbox: {what}: {result.error}")
        if result.rebooted:
            raise SystemExit(f"menu_dosbox: {what}: MENU.EXE restarted the machine")
        return result.status, files_of(c)
    finally:
        shutil.rmtree(c, ignore_errors=True)


def main() -> int:
    if len(sys.argv) != 2 or not os.path.isfile(sys.argv[1]):
        print("usage: menu_dosbox.py MENU.EXE", file=sys.stderr)
        return 2
    menu = os.path.abspath(sys.argv[1])
    # The pick list drops keys typed ahead of each wait: one key at a time.
    pause = k.Sleep(0.5)
    order = [k.WaitScreen("Menu", timeout=40), pause, k.Key("Down"), pause, k.Key("Right"), pause,
             k.Key("Return"), k.WaitScreen("How many?"), pause, k.Type("3"), pause, k.Key("Return")]
    give_up = [k.WaitScreen("Menu", timeout=40), pause, k.Key("Escape")]
    try:
        with Dosbox() as box:
            status, files = run(box, menu, order, "an order of Pie for 3")
            if status != 0 or files != {"ORDER.TXT": ORDER}:
                print(f"menu_dosbox: an order of Pie for 3 ended with status {status} and C: holding "
                      f"{files!r}; expected status 0 and {{'ORDER.TXT': {ORDER!r}}}")
                return 1
            status, files = run(box, menu, give_up, "Esc in the list")
            if status != 1 or files:
                print(f"menu_dosbox: Esc in the list ended with status {status} and C: holding {files!r}; "
                      "expected status 1 and nothing written")
                return 1
    except (XError, RunError) as error:
        print(f"menu_dosbox: DOSBox could not run: {error}")
        return 1
    except SystemExit as stop:
        print(stop)
        return 1
    print("menu_dosbox: MENU.EXE wrote the order and wrote nothing on Esc")
    return 0


if __name__ == "__main__":
    sys.exit(main())
