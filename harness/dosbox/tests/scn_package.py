"""A second program packaged with scripts/package.sh and installed in
DOSBox: its files generated into a folder, its description turned into
three 720 KB disks that carry the kit's DOS programs and the package's
manifest; the disks answered in turn with Ctrl-F4, a key with the wrong
disk in between; then its check confirms every installed file."""

import os
import subprocess

import dbx_keys as k
from scn_lib import REPO, Failed, check, check_equal, check_run, check_screen, check_tree, read_bytes, scenario

DATA = os.path.join(REPO, "packaging", "tests", "data")
TARGET = "C:\\GAMES\\MOONDUST"
PROMPT = "Prese any KEY when ready!"
CONFIG_OK = b"FILES=30\r\nBUFFERS=20\r\n"


def package(ctx):
    """The game folder and the packaged set (OUT of scripts/package.sh)."""
    game = os.path.join(ctx.work, "game")
    out = os.path.join(ctx.work, "package")
    for command in ([ctx.host("mkpackage"), "--game-folder", os.path.join(DATA, "moondust.txt"), game],
                    [os.path.join(REPO, "scripts", "package.sh"), os.path.join(DATA, "moondust.pkg"), game, out]):
        done = subprocess.run(command, capture_output=True, stdin=subprocess.DEVNULL, timeout=600)
        if done.returncode != 0:
            raise Failed(f"{' '.join(command)} failed ({done.returncode}): "
                         f"{(done.stdout + done.stderr).decode('latin-1')[-600:]}")
    return game, out


@scenario("package: a second program on three 720 KB disks from scripts/package.sh, installed "
          "with a prompt per disk; its check finds every file")
def packaged_install(ctx):
    game, out = package(ctx)
    disks = [os.path.join(out, f"disk{n}") for n in (1, 2, 3)]
    check(all(os.path.isdir(d) for d in disks) and not os.path.exists(os.path.join(out, "disk4")),
          f"scripts/package.sh should have made three disks in {out}")
    for n in (1, 2, 3):
        check_equal(os.path.getsize(os.path.join(out, f"disk{n}.img")), 737280, f"the size of disk{n}.img")
    c = ctx.folder("c")
    with open(os.path.join(c, "CONFIG.SYS"), "wb") as f:
        f.write(CONFIG_OK)
    steps = [k.WaitScreen(TARGET, timeout=40), k.Snap("field"), k.Key("Return"),
             k.WaitScreen("disk 2/3", timeout=300), k.Snap("disk2"), k.Swap("A"), k.Key("Return"),
             k.WaitScreen("disk 3/3", timeout=300), k.Snap("disk3"),
             # Disk 2 still in: the probe fails and the prompt comes back.
             k.Key("Return"), k.Sleep(3.0), k.WaitScreen("disk 3/3", timeout=10), k.Snap("again"),
             k.Swap("A"), k.Key("Return")]
    result = ctx.box.run("A:\\INSTALL.EXE", {"C": c, "A": disks}, redirect_stdout=True, timeout=400,
                         steps=steps)
    check_run(result, status=0, what="the packaged INSTALL.EXE")
    check_screen(result.screens["field"], " MOONDUST INSTALL ", "the dialog's title")
    check_screen(result.screens["disk2"], "Please inster Moondust disk 2/3  into A:", "the disk-2 prompt")
    check_screen(result.screens["disk2"], PROMPT, "the disk-2 prompt")
    check_screen(result.screens["disk3"], "Please inster Moondust disk 3/3  into A:", "the disk-3 prompt")
    check_screen(result.screens["again"], "Please inster Moondust disk 3/3  into A:",
                 "the disk-3 prompt after a key with disk 2 still in")
    check_equal(result.stdout.decode("latin-1"), "Install ok ...\r\nPlease enter MOON to play.\r\n",
                "the packaged INSTALL.EXE's standard output")

    # The folder's files byte for byte, the checker as built, the check as
    # built followed by its record of the package manifest, as disk 1 has
    # it, the list as packaged; the extractor's working copy gone.
    bin_dir = os.path.join(REPO, "build-dos", "bin")
    moonchk = read_bytes(os.path.join(out, "disk1", "moonchk.exe"))
    built = read_bytes(os.path.join(bin_dir, "KALDRIX.EXE"))
    check(moonchk.startswith(built) and moonchk.endswith(b"KXMF"),
          "disk 1's MOONCHK.EXE is not the DOS build's check followed by its manifest")
    expected = {"CONFIG.SYS": CONFIG_OK, "GAMES": None, "GAMES/MOONDUST": None,
                "GAMES/MOONDUST/MOONCHK.EXE": moonchk,
                "GAMES/MOONDUST/TUNESYS.EXE": read_bytes(os.path.join(bin_dir, "TUNESYS.EXE")),
                "GAMES/MOONDUST/MOONDUST.LST": read_bytes(os.path.join(out, "MOONDUST.LST"))}
    for base, dirs, files in os.walk(game):
        rel = os.path.relpath(base, game)
        for name in dirs + files:
            path = os.path.normpath(os.path.join("GAMES/MOONDUST", rel, name)).replace(os.sep, "/")
            expected[path] = None if name in dirs else read_bytes(os.path.join(base, name))
    check_tree(c, expected, "C: after the packaged installation", upper_case_names=True)

    result = ctx.box.run("MOONCHK.EXE", {"C": c}, cwd=TARGET, redirect_stdout=True,
                         steps=[k.WaitScreen("Press any key."), k.Key("Return")], timeout=120)
    check_run(result, status=0, what=f"MOONCHK.EXE in {TARGET}")
    files = sum(1 for p, v in expected.items() if v is not None and p.count("/") >= 2) - 1
    check_equal(result.stdout.decode("latin-1").strip(),
                f"MOONDUST is installed and whole: {files} files checked.", "the check's verdict")
