"""INSTALL.EXE from the two floppies of the DOS disk set, typed as a person
would, against the host installation of the host disk set; then the
installed game's check KALDRIX.EXE, with the progress row at a mid-point;
and the ways an installation stops short: Esc in the field, a C: drive too
small, the disk-2 prompt answered with disk 1 still in, a damaged archive
on disk 2 (its reason inside the whole frame, status 1), Esc at the disk-2
prompt (status 2), each leaving nothing of the run but the log of a
failure, a refused target; and INSTALL.EXE /?.

The DOS disk set (build/bin/mkdisks --dos build-dos/disks, made by the test
command after the dos preset) carries the DOS build's programs in place of
the host program files; everything else on it is what the host set
carries, so the unpacked and copied game files must be the host
installation's byte for byte, and the DOS program files the DOS build's."""

import io
import os
import shutil
import subprocess
import zipfile

import dbx_keys as k
from scn_lib import (Skip, check, check_equal, check_run, check_screen, check_tree, read_bytes,
                     run_host, scenario, tree)

FIELD_DEFAULT = "C:\\KALDRIX"
DISK2_PROMPT = "Prese any KEY when ready!"
DISK2_LINE = "Please inster Kaldrix disk 2/2  into A:"
INSTALL_OK = "Install ok ..."
REBOOT_PROMPT = "Preset any key to REBOOT."
NO_ROOM = "There isn't enought room to INSTALL."
FAILED = "Install failed. Press any key."
NOTHING_INSTALLED = "Nothing was installed."
CANCELLED = "Install cancelled."
REMOVED = "What the installation had made is removed."
LOG_NAMED = "The tools' log is C:\\KALDRIX\\INSTALL.LOG."
USAGE = "INSTALL puts KALDRIX from its two floppy disks in drive A: onto a hard disk."
TOOL_LOG = "KALDRIX/INSTALL.LOG"
CONFIG_LOW = b"DEVICE=C:\\DOS\\HIMEM.SYS\r\nFILES=10\r\nBUFFERS=20\r\n"
CONFIG_OK = b"FILES=30\r\nBUFFERS=20\r\n"
# A file that gives 20 or more as DOS reads it, though a line before holds
# the letters FILES and an editor ended it with a Ctrl-Z.
CONFIG_USERS_OK = b"DEVICE=C:\\UTIL\\FILESYS.SYS /q\r\nFILES=30\r\nBUFFERS=20\r\n\x1a"
# Menu blocks whose WIN configuration reads FILES=10, and bytes after a
# Ctrl-Z: the rewrite keeps every line and what follows the Ctrl-Z.
CONFIG_MENU = (b"[MENU]\r\nMENUITEM=WIN, Windows\r\nMENUITEM=GAMES, Games\r\n[COMMON]\r\n"
               b"DEVICE=C:\\DOS\\HIMEM.SYS\r\n[WIN]\r\nFILES=10\r\n[GAMES]\r\nFILES=40\r\n\x1aFILES=99\r\n")
CONFIG_MENU_REWRITTEN = (b"[MENU]\r\nMENUITEM=WIN, WINDOWS\r\nMENUITEM=GAMES, GAMES\r\n[COMMON]\r\n"
                         b"DEVICE=C:\\DOS\\HIMEM.SYS\r\n[WIN]\r\n[GAMES]\r\n[COMMON]\r\nFILES = 20\r\n"
                         b"\x1aFILES=99\r\n")

# Where the installation leaves the DOS build's programs, by their names on
# disk 1 (dos_disks checks them against the build: the check followed by
# its record of the package manifest).
INSTALLED_PROGRAMS = {"KALDRIX/KALDRIX.EXE": "kaldrix.exe", "KALDRIX/TUNESYS.EXE": "tunesys.exe"}
NEEDS = ["INSTALL.EXE", "HOPTO.COM", "XPAND.COM", "KALDRIX.EXE", "TUNESYS.EXE"]
# Copying and unpacking 6 MB in DOSBox takes a while.
INSTALL_TIMEOUT = 300.0


def dos_disks(ctx):
    """The DOS disk set's two folders, checked to carry this DOS build."""
    root = os.path.join(os.path.dirname(ctx.dos_bin), "disks")
    disks = [os.path.join(root, "disk1"), os.path.join(root, "disk2")]
    if not all(os.path.isdir(d) for d in disks):
        raise Skip(f"the DOS disk set is not built ({root}: run build/bin/mkdisks --dos {root})")
    # The programs as built; the check followed by its record of the
    # package manifest, which ends in its mark.
    for dos_name, path in (("INSTALL.EXE", "install.exe"), ("XPAND.COM", "XPAND.com"),
                           ("HOPTO.COM", "hopto.com"), ("KALDRIX.EXE", "kaldrix.exe"),
                           ("TUNESYS.EXE", "tunesys.exe")):
        on_disk, built = read_bytes(os.path.join(disks[0], path)), read_bytes(ctx.program(dos_name))
        if dos_name == "KALDRIX.EXE":
            on_disk = on_disk[:len(built)] if on_disk.endswith(b"KXMF") else on_disk
        check(on_disk == built, f"the DOS disk set's disk 1 {path} is not the DOS build's {dos_name} "
                                f"(rebuild it: build/bin/mkdisks --dos {root})")
    return disks


# The progress row: the step's label in 30 columns, a bar of 24 cells and
# the percentage of the bytes of the disk in the drive.
def progress_row(label, done, total):
    cells = done * 24 // total
    return (f" {label}".ljust(30) + " " + "\u2588" * cells + "\u2591" * (24 - cells) + " "
            + f"{done * 100 // total}%".rjust(4))


def inner_row(screen, row):
    """Row 1-3 of the dialog's inner area (columns 10-72), blanks cut."""
    return screen.rows[10 + row][9:72].rstrip()


def frame_cells(screen):
    """The dialog's frame, character and attribute of each cell: rows 11
    and 15, columns 9 and 73."""
    cells = [(y, x) for y in (10, 14) for x in range(8, 73)] + [(y, x) for y in (11, 12, 13) for x in (8, 72)]
    return [(y, x, screen.rows[y][x], screen.attribute(y, x)) for y, x in cells]


def check_frame(screen, field, what):
    """The frame on SCREEN is the frame the dialog opened with."""
    changed = [(y + 1, x + 1) for (y, x, c, a), (_, _, c0, a0) in zip(frame_cells(screen), frame_cells(field))
               if (c, a) != (c0, a0)]
    check(not changed, f"{what}: frame cells changed, first at row {changed[0][0] if changed else 0}, "
                       f"column {changed[0][1] if changed else 0}:\n{screen.text()}")


# Disk 1's steps in order: the program files, then the archives (each a
# step of the progress row), with the name the row shows.
DISK1_STEPS = (
    [("Copying", n) for n in ("XPAND.com", "kaldrix.exe", "molv.exe", "rimu.exe", "sorni.exe", "tunesys.exe")]
    + [("Unpacking", n) for n in ("vexa.xpd", "tolm.xpd", "quarn.xpd", "rimu_a.xpd")])


def check_progress(screen, disk1):
    """The progress row of a disk-1 step caught at some moment: its label,
    and a bar and percentage of disk 1's bytes that lie between the bytes
    done before the step and after it (a copy moves on while it runs; an
    archive counts once it is unpacked)."""
    sizes = [os.path.getsize(os.path.join(disk1, name)) for _, name in DISK1_STEPS]
    total = sum(sizes)
    # A full block fills its cell with the foreground: the reader sees one
    # colour, and gives a blank in bright white where a blank is blue.
    y = 13
    row = "".join("\u2588" if c == " " and screen.background[y][x] == 15 else c
                  for x, c in enumerate(screen.rows[y][9:72], 9)).rstrip()
    labels = [f"{verb} {os.path.splitext(name)[0].upper() if verb == 'Unpacking' else name.upper()}  {i} of 14"
              for i, (verb, name) in enumerate(DISK1_STEPS, 1)]
    step = next((i for i, label in enumerate(labels) if row.startswith(" " + label + " ")), None)
    check(step is not None, f"no progress row of a disk-1 step under the working message: {row!r}")
    before = sum(sizes[:step])
    after = before + (sizes[step] if DISK1_STEPS[step][0] == "Copying" else 0)
    allowed = {progress_row(labels[step], done, total) for done in range(before, after + 1, 512)} | \
              {progress_row(labels[step], after, total)}
    check(row in allowed, f"the progress row {row!r} is not one of step {step + 1} of disk 1 "
                          f"({before} to {after} of {total} bytes)")


def copy_disks(ctx, disks, name):
    """A private copy of the disk set, for a scenario that changes it."""
    copies = []
    for i, d in enumerate(disks, 1):
        dst = os.path.join(ctx.work, f"{name}{i}")
        shutil.copytree(d, dst)
        copies.append(dst)
    return copies


def fresh_c(ctx, name, config=CONFIG_LOW):
    c = ctx.folder(name)
    with open(os.path.join(c, "CONFIG.SYS"), "wb") as f:
        f.write(config)
    return c


def installed_list(disk1):
    """KALDRIX.LST as the DOS set's quarn.xpd carries it."""
    with zipfile.ZipFile(io.BytesIO(read_bytes(os.path.join(disk1, "quarn.xpd")))) as z:
        return z.read("KALDRIX.LST")


def host_install(ctx, config):
    """The host installer on the host disk set, headless: the C: tree it
    leaves (relative path -> bytes)."""
    c = fresh_c(ctx, "host_c", config)
    disks = [os.path.join(ctx.disks, "disk1"), os.path.join(ctx.disks, "disk2")]
    if not all(os.path.isdir(d) for d in disks):
        raise Skip(f"the host build has no demo disk set ({ctx.disks})")
    status, out = run_host(ctx.host("pcrun"), ["A:\\INSTALL.EXE"], drives={"A": disks, "C": c},
                           keys_text="key Enter\nswap A\nkey Enter\nkey Enter")
    text = out.decode("latin-1")
    check(INSTALL_OK in text, f"the host installation did not end with {INSTALL_OK!r}: {text[-300:]!r}")
    return status, tree(c)


def expected_tree(ctx, host_tree, disk1):
    """The host installation with the DOS programs and their list in place
    of the host program files (the tree check then finds any file that one
    installation left and the other did not)."""
    expected = dict(host_tree)
    for path, name in INSTALLED_PROGRAMS.items():
        if path in expected:
            expected[path] = read_bytes(os.path.join(disk1, name))
    if "KALDRIX/KALDRIX.LST" in expected:
        expected["KALDRIX/KALDRIX.LST"] = installed_list(disk1)
    return expected


def install_steps(answer_disk2=True, progress=()):
    """Enter on the default path, disk 2 at its prompt; PROGRESS: texts to
    wait for on the way and snap under their own names."""
    steps = [k.WaitScreen(FIELD_DEFAULT, timeout=40), k.Snap("field"), k.Key("Return")]
    for text in progress:
        steps += [k.WaitScreen(text, timeout=INSTALL_TIMEOUT), k.Snap(text)]
    steps += [k.WaitScreen(DISK2_PROMPT, timeout=INSTALL_TIMEOUT), k.Snap("disk2")]
    if answer_disk2:
        steps += [k.Swap("A"), k.Key("Return")]
    return steps


@scenario("install: the two floppies onto C:, the progress row on the way, the tree as the host "
          "installs it, CONFIG.SYS rewritten and the restart; KALDRIX.EXE finds the game whole", needs=NEEDS)
def full_install(ctx):
    disks = dos_disks(ctx)
    host_status, host_tree = host_install(ctx, CONFIG_LOW)
    check_equal(host_status, 254, "the host installer's exit status (a restart)")
    c = fresh_c(ctx, "c")
    steps = [k.WaitScreen(FIELD_DEFAULT, timeout=40), k.Snap("field"), k.Key("Return"),
             k.WaitScreen(" of 14", timeout=INSTALL_TIMEOUT, snap="progress"),
             k.WaitScreen(DISK2_PROMPT, timeout=INSTALL_TIMEOUT), k.Snap("disk2"), k.Swap("A"), k.Key("Return"),
             k.WaitScreen(REBOOT_PROMPT, timeout=INSTALL_TIMEOUT), k.Snap("done"), k.Key("Return")]
    # At a period PC's speed each step stands long enough on the screen for
    # the reader (at full speed disk 1 can pass between two readings).
    result = ctx.box.run("A:\\INSTALL.EXE", {"C": c, "A": disks}, timeout=INSTALL_TIMEOUT + 60, steps=steps,
                         settings={"cpu": {"cycles": "fixed 3000"}})
    check_run(result, rebooted=True, what="INSTALL.EXE from the two floppies")
    check_progress(result.screens["progress"], disks[0])
    check_frame(result.screens["progress"], result.screens["field"], "the screen while the installation works")
    shown = result.screens["done"]
    check_screen(result.screens["disk2"], DISK2_LINE, "the disk-2 prompt")
    for text in (INSTALL_OK, "Please enter KALDRIX to play.", REBOOT_PROMPT):
        check_screen(shown, text, "the screen at the end of the installation")
    check_tree(c, expected_tree(ctx, host_tree, disks[0]),
               "C: after INSTALL.EXE, against the host installation", upper_case_names=True)

    # The game's own check, from the game directory, as the user would.
    result = ctx.box.run("KALDRIX.EXE", {"C": c}, cwd="C:\\KALDRIX", redirect_stdout=True,
                         steps=[k.WaitScreen("Press any key."), k.Snap("report"), k.Key("Return")],
                         timeout=120)
    check_run(result, status=0, what="KALDRIX.EXE in C:\\KALDRIX")
    files = sum(1 for v in expected_tree(ctx, host_tree, disks[0]).values() if v is not None) - 2
    check_equal(result.stdout.decode("latin-1").strip(),
                f"KALDRIX is installed and whole: {files} files checked.", "KALDRIX.EXE's verdict")
    check_screen(result.screens["report"], "Checking the installation in C:\\KALDRIX ...",
                 "KALDRIX.EXE's report")

    # Started by its full name from elsewhere, it checks its own folder.
    result = ctx.box.run("C:\\KALDRIX\\KALDRIX.EXE", {"C": c}, cwd="C:\\", redirect_stdout=True,
                         steps=[k.WaitScreen("Press any key."), k.Key("Return")], timeout=120)
    check_run(result, status=0, what="C:\\KALDRIX\\KALDRIX.EXE from C:\\")
    check_equal(result.stdout.decode("latin-1").strip(),
                f"KALDRIX is installed and whole: {files} files checked.",
                "KALDRIX.EXE's verdict when started from C:\\")
    result = ctx.box.run("C:\\KALDRIX\\KALDRIX.EXE /?", {"C": c}, cwd="C:\\", redirect_stdout=True,
                         timeout=60)
    check_run(result, status=0, what="KALDRIX.EXE /?")
    check(result.stdout.startswith(b"Usage: KALDRIX"), f"KALDRIX.EXE /? said {result.stdout!r}")


@scenario("install: FILES already 20 or more as DOS reads it (a FILESYS.SYS driver line before it, a "
          "Ctrl-Z after it): Install ok, CONFIG.SYS untouched, exit 0", needs=NEEDS)
def install_config_in_order(ctx):
    disks = dos_disks(ctx)
    c = fresh_c(ctx, "c", CONFIG_USERS_OK)
    result = ctx.box.run("A:\\INSTALL.EXE", {"C": c, "A": disks}, timeout=INSTALL_TIMEOUT + 60,
                         redirect_stdout=True, steps=install_steps())
    check_run(result, status=0, what="INSTALL.EXE with FILES=30")
    out = result.stdout.decode("latin-1")
    check(INSTALL_OK in out and REBOOT_PROMPT not in out,
          f"INSTALL.EXE with FILES=30 should say {INSTALL_OK!r} and no restart prompt; it wrote {out!r}")
    check_equal(read_bytes(os.path.join(c, "CONFIG.SYS")), CONFIG_USERS_OK, "CONFIG.SYS after INSTALL.EXE")


@scenario("install: a CONFIG.SYS of menu blocks, one configuration low, bytes after a Ctrl-Z: rewritten as "
          "the host installer rewrites it, every line kept, then the restart", needs=NEEDS)
def install_config_menu(ctx):
    disks = dos_disks(ctx)
    host_status, host_tree = host_install(ctx, CONFIG_MENU)
    check_equal(host_status, 254, "the host installer's exit status on the menu blocks (a restart)")
    check_equal(host_tree.get("CONFIG.SYS"), CONFIG_MENU_REWRITTEN, "CONFIG.SYS after the host installer")
    c = fresh_c(ctx, "c", CONFIG_MENU)
    steps = install_steps() + [k.WaitScreen(REBOOT_PROMPT, timeout=INSTALL_TIMEOUT), k.Key("Return")]
    result = ctx.box.run("A:\\INSTALL.EXE", {"C": c, "A": disks}, timeout=INSTALL_TIMEOUT + 60, steps=steps)
    check_run(result, rebooted=True, what="INSTALL.EXE on the menu blocks")
    check_equal(read_bytes(os.path.join(c, "CONFIG.SYS")), CONFIG_MENU_REWRITTEN,
                "CONFIG.SYS after INSTALL.EXE")
    check(not os.path.exists(os.path.join(c, "CONFIG.NEW")), "INSTALL.EXE left CONFIG.NEW beside CONFIG.SYS")
    check(os.path.isfile(os.path.join(c, "KALDRIX", "KALDRIX.LST")),
          "C:\\KALDRIX\\KALDRIX.LST is missing after the installation")


def corrupt(path, at_fraction=0.5, length=64):
    """Turns LENGTH bytes in the middle of an archive's compressed data
    into their complement: the archive stays the same size and its
    directory stays readable, but an entry's data no longer checks out."""
    data = bytearray(read_bytes(path))
    at = int(len(data) * at_fraction)
    for i in range(at, at + length):
        data[i] ^= 0xFF
    with open(path, "wb") as f:
        f.write(bytes(data))


@scenario("install: Esc in the field installs nothing and ends with status 0", needs=NEEDS)
def install_escape(ctx):
    disks = dos_disks(ctx)
    c = fresh_c(ctx, "c")
    result = ctx.box.run("A:\\INSTALL.EXE", {"C": c, "A": disks}, redirect_stdout=True, timeout=60,
                         steps=[k.WaitScreen(FIELD_DEFAULT, timeout=40), k.Key("Escape")])
    check_run(result, status=0, what="INSTALL.EXE after Esc in the field")
    check_equal(result.stdout, NOTHING_INSTALLED.encode() + b"\r\n", "INSTALL.EXE's standard output after Esc")
    check_tree(c, {"CONFIG.SYS": CONFIG_LOW}, "C: after Esc in the field")


@scenario("install: a C: drive with too little room: the space message, nothing copied",
          needs=NEEDS)
def install_no_room(ctx):
    disks = dos_disks(ctx)
    # 5 MB free in DOSBox; the host machine told the same in KB.
    host_c = fresh_c(ctx, "host_c")
    host_disks = [os.path.join(ctx.disks, "disk1"), os.path.join(ctx.disks, "disk2")]
    env = dict(os.environ, PC_KEYS_TEXT="key Enter\nkey Enter", PC_FREE_C="5120",
               PC_A=":".join(host_disks), PC_C=host_c)
    host = subprocess.run([ctx.host("pcrun"), "A:\\INSTALL.EXE"], env=env, capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=60)
    check_equal(host.returncode, 1, "the host installer's exit status on a small drive")
    check_equal(host.stdout, b"Not enough room on C: 6656 KB needed, 5120 KB free\r\n" + REMOVED.encode() + b"\r\n",
                "the host installer's standard output on a small drive")
    c = fresh_c(ctx, "c")
    result = ctx.box.run("A:\\INSTALL.EXE", {"C": c, "A": disks}, redirect_stdout=True, timeout=120,
                         mount_options={"C": "-freesize 5"},
                         steps=[k.WaitScreen(FIELD_DEFAULT, timeout=40), k.Key("Return"),
                                k.WaitScreen(NO_ROOM, timeout=60), k.Snap("no room"), k.Key("Return")])
    check_run(result, status=1, what="INSTALL.EXE on a C: with 5 MB free")
    check(result.stdout.startswith(b"Not enough room on C: 6656 KB needed, ")
          and result.stdout.endswith(b" KB free\r\n" + REMOVED.encode() + b"\r\n"),
          "INSTALL.EXE's standard output on a small drive: %r" % result.stdout)
    check_tree(c, tree(host_c), "C: after INSTALL.EXE on a small drive, against the host installer",
               upper_case_names=True)
    # The directories it had made are gone again.
    check_tree(c, {"CONFIG.SYS": CONFIG_LOW}, "C: after INSTALL.EXE on a small drive")


@scenario("install: the disk-2 prompt answered with disk 1 still in comes back, then disk 2 "
          "completes the installation", needs=NEEDS)
def install_disk1_still_in(ctx):
    disks = dos_disks(ctx)
    host_status, host_tree = host_install(ctx, CONFIG_OK)
    check_equal(host_status, 0, "the host installer's exit status with FILES=30")
    c = fresh_c(ctx, "c", CONFIG_OK)
    steps = install_steps(answer_disk2=False) + [
        k.Key("Return"), k.Sleep(3.0), k.WaitScreen(DISK2_PROMPT, timeout=10), k.Snap("again"),
        k.Swap("A"), k.Key("Return")]
    result = ctx.box.run("A:\\INSTALL.EXE", {"C": c, "A": disks}, redirect_stdout=True,
                         timeout=INSTALL_TIMEOUT + 60, steps=steps)
    check_run(result, status=0, what="INSTALL.EXE with disk 1 left in at the prompt")
    again = result.screens["again"]
    check_screen(again, DISK2_LINE, "the screen after a key with disk 1 still in")
    check(not again.contains(FAILED), "a key with disk 1 still in failed the installation:\n"
                                      + again.text())
    check(INSTALL_OK in result.stdout.decode("latin-1"),
          f"INSTALL.EXE did not say {INSTALL_OK!r} once disk 2 was in: {result.stdout!r}")
    check_tree(c, expected_tree(ctx, host_tree, disks[0]),
               "C: after the installation with a second disk-2 prompt, against the host installation",
               upper_case_names=True)


@scenario("install: a damaged archive on disk 2: its reason inside the whole frame and on standard "
          "output, status 1, no Install ok, CONFIG.SYS untouched, nothing of the run left but its log", needs=NEEDS)
def install_damaged_disk2(ctx):
    dos_set = copy_disks(ctx, dos_disks(ctx), "dosdisk")
    host_set = copy_disks(ctx, [os.path.join(ctx.disks, "disk1"), os.path.join(ctx.disks, "disk2")],
                          "hostdisk")
    # The same archive in both sets: the same damage.
    check_equal(read_bytes(os.path.join(dos_set[1], "vexa_g.xpd")),
                read_bytes(os.path.join(host_set[1], "vexa_g.xpd")), "vexa_g.xpd of the two sets")
    for d in (dos_set[1], host_set[1]):
        corrupt(os.path.join(d, "vexa_g.xpd"))
    host_c = fresh_c(ctx, "host_c")
    status, out = run_host(ctx.host("pcrun"), ["A:\\INSTALL.EXE"], drives={"A": host_set, "C": host_c},
                           keys_text="key Enter\nswap A\nkey Enter\nkey Enter")
    check_equal(status, 1, "the host installer's exit status on a damaged archive")
    check(INSTALL_OK not in out.decode("latin-1"), "the host installer said Install ok on a damaged archive")

    c = fresh_c(ctx, "c")
    # The failure line blinks: the screen kept is the one that showed it.
    steps = install_steps() + [k.WaitScreen(FAILED, timeout=INSTALL_TIMEOUT, snap="failed"), k.Key("Return")]
    result = ctx.box.run("A:\\INSTALL.EXE", {"C": c, "A": dos_set}, redirect_stdout=True,
                         timeout=INSTALL_TIMEOUT + 60, steps=steps)
    check_run(result, status=1, what="INSTALL.EXE with a damaged vexa_g.xpd")
    out = result.stdout.decode("latin-1")
    check(INSTALL_OK not in out,
          f"INSTALL.EXE said {INSTALL_OK!r} although an archive was damaged: {result.stdout!r}")
    # What failed, with the extractor's own last line from its log; then
    # what became of the run, and where its log is.
    lines = out.split("\r\n")
    reason = lines[0]
    check(reason.startswith("Unpacking A:\\vexa_g failed: xpand: A:\\vexa_g.xpd: "),
          f"INSTALL.EXE's reason line: {out!r}")
    check_equal(lines[1:], [REMOVED, LOG_NAMED, ""], "INSTALL.EXE's lines after the reason")
    log = read_bytes(os.path.join(c, *TOOL_LOG.split("/"))).decode("latin-1").strip().splitlines()
    check(log and reason.endswith(log[-1].strip()),
          f"the reason {reason!r} does not end with the log's last line {log[-1:]!r}")
    # Inside the dialog: the reason on its first row(s), the frame whole.
    failed = result.screens["failed"]
    check_equal(inner_row(failed, 1), reason[:len(inner_row(failed, 1))], "the reason's first row in the dialog")
    check(len(inner_row(failed, 1)) >= 40, f"the reason's first row is short:\n{failed.text()}")
    check_equal(inner_row(failed, 3), " " * 14 + FAILED, "the dialog's last row on a failure")
    check_frame(failed, result.screens["field"], "the failure screen")
    check_equal(read_bytes(os.path.join(c, "CONFIG.SYS")), CONFIG_LOW,
                "CONFIG.SYS after the failed installation")
    # The tree as the host installer leaves it; the logs' words may differ
    # between the two extractors' inflaters.
    expected = expected_tree(ctx, tree(host_c), dos_set[0])
    check(TOOL_LOG in expected, "the host installer left no tools' log after the failure")
    expected[TOOL_LOG] = read_bytes(os.path.join(c, *TOOL_LOG.split("/")))
    check_tree(c, expected, "C: after the failed installation, against the host installer", upper_case_names=True)
    # Nothing of the run but its log, in the directory made for it.
    check_equal(sorted(tree(c)), ["CONFIG.SYS", "KALDRIX", TOOL_LOG], "C: after the failed installation")


@scenario("install: Esc at the disk-2 prompt: Install cancelled, status 2, the prompt's screen as it was, "
          "C: as before the run", needs=NEEDS)
def install_cancelled(ctx):
    # Ctrl-Break leaves the prompt the same way; DOSBox 0.74 gives a program
    # no Ctrl-Break (neither Ctrl+Pause nor Ctrl+ScrollLock reaches INT 1Bh),
    # so that key is pressed in DOSBox-X's scenario and on the host.
    disks = dos_disks(ctx)
    c = fresh_c(ctx, "c")
    # A file of the user's in the target, which must stay.
    os.makedirs(os.path.join(c, "KALDRIX", "VEXA"))
    with open(os.path.join(c, "KALDRIX", "VEXA", "GAME1.SAV"), "wb") as f:
        f.write(b"level 3")
    before = tree(c)
    result = ctx.box.run("A:\\INSTALL.EXE", {"C": c, "A": disks}, redirect_stdout=True,
                         timeout=INSTALL_TIMEOUT + 60, steps=install_steps(answer_disk2=False) + [k.Key("Escape")])
    check_run(result, status=2, what="INSTALL.EXE left with Esc at the disk-2 prompt")
    check_equal(result.stdout.decode("latin-1"), f"{CANCELLED}\r\n{REMOVED}\r\n",
                "INSTALL.EXE's standard output after Esc at the prompt")
    prompt = result.screens["disk2"]
    check_screen(prompt, DISK2_LINE, "the disk-2 prompt")
    check_frame(prompt, result.screens["field"], "the disk-2 prompt")
    check_tree(c, before, "C: after Esc at the disk-2 prompt")


@scenario("install: a target on the floppy drive, and one with a blank: the reason under the field, the field again, "
          "nothing written", needs=NEEDS)
def install_refused_target(ctx):
    disks = copy_disks(ctx, dos_disks(ctx), "refdisk")
    before = [tree(d) for d in disks]
    c = fresh_c(ctx, "c")
    # A blank is refused as well, not cut off at it.
    for typed, reason in (("A:\\", "A: is a floppy drive; choose a hard disk, such as C:"),
                          ("C:\\THIS IS LONG", "A DOS name holds no blanks")):
        result = ctx.box.run("A:\\INSTALL.EXE", {"C": c, "A": disks}, redirect_stdout=True, timeout=90,
                             steps=[k.WaitScreen(FIELD_DEFAULT, timeout=40), k.Snap("field"), k.Key("ctrl+Home"),
                                    k.Type(typed), k.Key("Return"), k.WaitScreen(reason, timeout=30),
                                    k.Snap("refused"), k.Key("Escape")])
        check_run(result, status=0, what=f"INSTALL.EXE with {typed} refused and then Esc")
        refused = result.screens["refused"]
        check_equal(inner_row(refused, 3), " " + reason, "the row under the field")
        check_equal(inner_row(refused, 2), " PATH: " + typed, "the field after the refusal")
        check_frame(refused, result.screens["field"], "the screen with the refusal")
        check_tree(c, {"CONFIG.SYS": CONFIG_LOW}, f"C: after {typed} was refused")
        for d, was in zip(disks, before):
            check_tree(d, was, f"{os.path.basename(d)} after {typed} was refused")


@scenario("install: INSTALL.EXE /? prints its usage and changes nothing", needs=NEEDS)
def install_usage(ctx):
    disks = dos_disks(ctx)
    c = fresh_c(ctx, "c")
    result = ctx.box.run("A:\\INSTALL.EXE /?", {"C": c, "A": disks}, redirect_stdout=True, timeout=60)
    check_run(result, status=0, what="INSTALL.EXE /?")
    out = result.stdout.decode("latin-1")
    check(out.startswith(USAGE + "\r\n"), f"INSTALL.EXE /? wrote {out!r}")
    check_tree(c, {"CONFIG.SYS": CONFIG_LOW}, "C: after INSTALL.EXE /?")


# The installer's screen, cell by cell: (what, text to find, offset in it,
# attribute on a colour adapter, attribute on a monochrome one).
SCREEN_CELLS = [
    ("the backdrop", "INSTALL  INSTALL", 0, 0x7F, 0x70),
    ("the dialog's frame", "\u2554\u2550", 0, 0x1F, 0x07),
    ("the dialog's title", " KALDRIX INSTALL ", 1, 0x4E, 0x70),
    ("the field's label", "PATH:", 0, 0x1F, 0x0F),
]
# The shades of a monochrome screen as the reader names them: black, normal
# and bright.
MONO_SHADES = {0, 7, 15}


@scenario("install: on a monochrome adapter the screen is in the monochrome attributes "
          "(video memory B000:0000), on a colour one in colour", needs=NEEDS)
def install_monochrome(ctx):
    disks = dos_disks(ctx)
    for machine, mono in (("hercules", True), ("svga_s3", False)):
        c = fresh_c(ctx, f"c_{machine}")
        result = ctx.box.run("A:\\INSTALL.EXE", {"C": c, "A": disks}, timeout=90,
                             settings={"dosbox": {"machine": machine}},
                             steps=[k.WaitScreen(FIELD_DEFAULT, timeout=40), k.Snap("field"),
                                    k.Key("Escape")])
        check_run(result, status=0, what=f"INSTALL.EXE on {machine}")
        shown = result.screens["field"]
        for what, text, offset, colour_attr, mono_attr in SCREEN_CELLS:
            at = shown.find(text)
            check(at is not None, f"{machine}: {what} ({text!r}) is not on the screen:\n{shown.text()}")
            got = shown.attribute(at[0], at[1] + offset)
            want = mono_attr if mono else colour_attr
            check(got == want, f"{machine}: {what} at row {at[0]}, column {at[1] + offset} has "
                               f"attribute {got:02X}h, expected {want:02X}h")
        if mono:
            # A Hercules card shows only its text page at B000:0000: the
            # backdrop, written straight into video memory, stands on the
            # screen only if it went there.
            odd = sorted({(y, x) for y in range(25) for x in range(80)
                          if shown.foreground[y][x] not in MONO_SHADES
                          or shown.background[y][x] not in MONO_SHADES})
            check(not odd, f"{machine}: cells in colours a monochrome screen does not have, "
                           f"first at row {odd[0][0] if odd else 0}, column {odd[0][1] if odd else 0}")


@scenario("install: the floppy images hold the disks' files, and INSTALL.EXE starts from "
          "disk1.img", needs=NEEDS)
def install_from_image(ctx):
    disks = dos_disks(ctx)
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    for folder in disks:
        image = folder + ".img"
        check(os.path.isfile(image), f"{image} is missing (build/bin/mkdisks --dos makes it)")
        check_equal(os.path.getsize(image), 1474560, f"the size of {image}")
        for name in sorted(os.listdir(folder)):
            done = subprocess.run(["mtype", "-i", image, "::" + name.upper()], env=env,
                                  capture_output=True, timeout=30)
            check(done.returncode == 0, f"{image} has no {name.upper()}: "
                                        f"{done.stderr.decode(errors='replace').strip()}")
            check(done.stdout == read_bytes(os.path.join(folder, name)),
                  f"{name.upper()} in {image} is not the disk folder's {name}")
    c = fresh_c(ctx, "c")
    result = ctx.box.run("A:\\INSTALL.EXE", {"C": c, "A": disks[0] + ".img"}, redirect_stdout=True,
                         timeout=60, steps=[k.WaitScreen(FIELD_DEFAULT, timeout=40), k.Key("Escape")])
    check_run(result, status=0, what="INSTALL.EXE from disk1.img")
    check_tree(c, {"CONFIG.SYS": CONFIG_LOW}, "C: after Esc in INSTALL.EXE started from disk1.img")
