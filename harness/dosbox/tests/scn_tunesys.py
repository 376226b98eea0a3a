"""TUNESYS.EXE on a C: drive: the rewrite of CONFIG.SYS as DOS reads it
(byte for byte what the host build writes from the same file: driver names
holding the letters FILES, CR line ends, a Ctrl-Z with bytes after it,
menu blocks, the last directive read, long lines), its message, the
restart after one key, and the silent path that leaves the file as it
was."""

import os

import dbx_keys as k
from scn_lib import (check, check_equal, check_run, check_screen, check_tree, read_bytes,
                     run_host, scenario)

PROMPT = "Preset any key to REBOOT."

# A menu of two configurations: WIN reads FILES=10, GAMES FILES=40.
MENU_LOW = (b"[MENU]\r\nMENUITEM=WIN, Windows\r\nMENUITEM=GAMES, Games\r\n[COMMON]\r\nDOS=HIGH\r\n"
            b"[WIN]\r\nFILES=10\r\n[GAMES]\r\nFILES=40\r\n")
# CONFIG.SYS files whose FILES setting, as DOS reads it, is missing or
# below 20, with what the rewrite must make of them (the host build must
# make the same).
REWRITTEN = [
    ("FILES=10 among other lines", b"DEVICE=C:\\DOS\\HIMEM.SYS\r\nbuffers=20\r\nFILES=10\r\n",
     b"DEVICE=C:\\DOS\\HIMEM.SYS\r\nBUFFERS=20\r\nFILES = 20"),
    ("FILES=10 alone, no line end", b"files=10", b"FILES = 20"),
    ("FILES=19, LF line ends", b"BUFFERS=30\nFILES=19\nSHELL=C:\\COMMAND.COM\n",
     b"BUFFERS=30\r\nSHELL=C:\\COMMAND.COM\r\nFILES = 20"),
    ("no FILES line", b"BUFFERS=20\r\n", b"BUFFERS=20\r\nFILES = 20"),
    ("a driver named FILESYS beside FILES=10",
     b"DEVICE=C:\\UTIL\\FILESYS.SYS /q\r\nFILES=10\r\nBUFFERS=20\r\n",
     b"DEVICE=C:\\UTIL\\FILESYS.SYS /Q\r\nBUFFERS=20\r\nFILES = 20"),
    ("CR alone ending each line", b"DOS=HIGH\rBUFFERS=30\rFILES=10\r", b"DOS=HIGH\r\nBUFFERS=30\r\nFILES = 20"),
    ("a Ctrl-Z with leftovers after it", b"device=c:\\dos\\himem.sys\r\nfiles=10\r\n\x1aFILES=40\r\nold junk\r\n",
     b"DEVICE=C:\\DOS\\HIMEM.SYS\r\nFILES = 20\r\n\x1aFILES=40\r\nold junk\r\n"),
    ("menu blocks, one configuration low", MENU_LOW,
     b"[MENU]\r\nMENUITEM=WIN, WINDOWS\r\nMENUITEM=GAMES, GAMES\r\n[COMMON]\r\nDOS=HIGH\r\n[WIN]\r\n[GAMES]\r\n"
     b"[COMMON]\r\nFILES = 20"),
    ("FILES=30, then FILES=10 read last", b"FILES=30\r\nBUFFERS=20\r\nFILES=10\r\n", b"BUFFERS=20\r\nFILES = 20"),
    ("a 300-character driver line", b"DEVICE=C:\\NET\\PROTMAN.DOS " + b"x" * 300 + b" FILES=5\r\nfiles=8\r\n",
     b"DEVICE=C:\\NET\\PROTMAN.DOS " + b"X" * 300 + b" FILES=5\r\nFILES = 20"),
]
# In order: the program says nothing, ends with status 0 and leaves the
# file byte for byte.
IN_ORDER = [
    ("FILES=30", b"BUFFERS=20\r\nFILES=30\r\n"),
    ("FILES = 20", b"FILES = 20"),
    ("a driver named FILESYS beside FILES=40", b"DEVICE=C:\\UTIL\\FILESYS.SYS /q\r\nFILES=40\r\nBUFFERS=20\r\n"),
    ("CR alone ending each line", b"DOS=HIGH\rFILES=30\rBUFFERS=30\r"),
    ("FILES=10, then FILES=30 read last", b"FILES=10\r\nFILES=30\r\n"),
    ("ended by a Ctrl-Z, a low FILES after it", b"FILES=30\r\n\x1aFILES=5\r\n"),
    ("menu configurations with INCLUDE", b"[menu]\r\nmenuitem=base\r\nmenuitem=net\r\n[base]\r\nfiles=30\r\n"
     b"[net]\r\ninclude=base\r\ndevicehigh=c:\\net\\network.sys\r\n[common]\r\n"),
]


def _host_rewrite(ctx, config: bytes, read_only: bool):
    """What the host build makes of CONFIG, when a key is pressed at its
    prompt: (exit status, standard output, the C: tree after)."""
    c = ctx.folder(f"host_{len(os.listdir(ctx.work))}")
    path = os.path.join(c, "CONFIG.SYS")
    with open(path, "wb") as f:
        f.write(config)
    if read_only:
        os.chmod(path, 0o444)
    status, out = run_host(ctx.host("tunesys"), drives={"C": c}, keys_text="key Enter")
    files = {n: read_bytes(os.path.join(c, n)) for n in os.listdir(c)}
    return status, out, files


def _dos_rewrite(ctx, config: bytes, read_only: bool, what: str):
    c = ctx.folder(f"dos_{len(os.listdir(ctx.work))}")
    path = os.path.join(c, "CONFIG.SYS")
    with open(path, "wb") as f:
        f.write(config)
    lines = ["Y:\\TUNESYS.EXE"]
    if read_only:
        # Both ways a user could make it read-only: on the host and in DOS.
        os.chmod(path, 0o444)
        lines.insert(0, "ATTRIB +R C:\\CONFIG.SYS")
    result = ctx.box.run(lines, {"C": c}, tools={"TUNESYS.EXE": ctx.program("TUNESYS.EXE")},
                         steps=[k.WaitScreen(PROMPT), k.Snap("prompt"), k.Key("Return")])
    check_run(result, rebooted=True, what=f"TUNESYS.EXE on {what}")
    return result, c


def _check_rewrite(ctx, config: bytes, what: str, read_only=False, expected=None):
    host_status, host_out, host_files = _host_rewrite(ctx, config, read_only)
    if expected is not None:
        check_equal(host_files.get("CONFIG.SYS"), expected, f"the host tunesys's rewrite of {what}")
    check_equal(host_status, 254, f"the host tunesys's exit status on {what} (a restart)")
    result, c = _dos_rewrite(ctx, config, read_only, what)
    shown = result.screens["prompt"]
    # The host's standard output is the text the DOS program shows.
    lines = [t for t in host_out.decode("latin-1").split("\r\n") if t]
    check_equal(lines, ["Update your CONFIG.SYS", PROMPT], "the host tunesys's messages")
    at = shown.find(PROMPT)
    check(at is not None and at[0] > 0 and shown.rows[at[0] - 1].rstrip() == lines[0],
          f"{what}: the screen should show {lines[0]!r} above {PROMPT!r}; it showed:\n"
          f"{shown.text()}")
    check_tree(c, host_files, f"C: after TUNESYS.EXE on {what}, against the host build")


@scenario("tunesys: FILES below 20 is rewritten as the host build does, then the restart",
          needs=["TUNESYS.EXE"])
def rewrites(ctx):
    for what, config, expected in REWRITTEN:
        _check_rewrite(ctx, config, what, expected=expected)


@scenario("tunesys: a read-only CONFIG.SYS is rewritten as well", needs=["TUNESYS.EXE"])
def read_only(ctx):
    _check_rewrite(ctx, b"BUFFERS=20\r\nFILES=10\r\n", "a read-only CONFIG.SYS", read_only=True)


@scenario("tunesys: FILES of 20 or more ends silently with status 0", needs=["TUNESYS.EXE"])
def in_order(ctx):
    for what, config in IN_ORDER:
        c = ctx.folder(f"c_{len(os.listdir(ctx.work))}")
        with open(os.path.join(c, "CONFIG.SYS"), "wb") as f:
            f.write(config)
        result = ctx.box.run("Y:\\TUNESYS.EXE", {"C": c}, redirect_stdout=True, timeout=30,
                             tools={"TUNESYS.EXE": ctx.program("TUNESYS.EXE")})
        check_run(result, status=0, what=f"TUNESYS.EXE on {what}")
        check_equal(result.stdout, b"", f"TUNESYS.EXE's output on {what}")
        check_tree(c, {"CONFIG.SYS": config}, f"C: after TUNESYS.EXE on {what}")


@scenario("tunesys: the prompt waits until a key comes", needs=["TUNESYS.EXE"])
def waits_for_the_key(ctx):
    c = ctx.folder("c")
    with open(os.path.join(c, "CONFIG.SYS"), "wb") as f:
        f.write(b"FILES=10\r\n")
    # Two seconds at the prompt without a key: DOSBox must still be running
    # (a step fails when DOSBox has ended), and the program still waiting.
    result = ctx.box.run("Y:\\TUNESYS.EXE", {"C": c},
                         tools={"TUNESYS.EXE": ctx.program("TUNESYS.EXE")},
                         steps=[k.WaitScreen(PROMPT), k.Sleep(2.0), k.WaitProgram("TUNESYS"),
                                k.Snap("still"), k.Key("space")])
    check_run(result, rebooted=True, what="TUNESYS.EXE after a wait")
    check_screen(result.screens["still"], PROMPT, "the screen two seconds into the wait")


@scenario("tunesys: Ctrl-C at the prompt restarts like any other key", needs=["TUNESYS.EXE"])
def ctrl_c_at_the_prompt(ctx):
    # The wait is the BIOS's (INT 16h), which returns Ctrl-C as key word
    # 2E03: the program restarts, DOS's break check never reads the key.
    c = ctx.folder("c")
    with open(os.path.join(c, "CONFIG.SYS"), "wb") as f:
        f.write(b"FILES=10\r\n")
    result = ctx.box.run("Y:\\TUNESYS.EXE", {"C": c}, tools={"TUNESYS.EXE": ctx.program("TUNESYS.EXE")},
                         steps=[k.WaitScreen(PROMPT), k.Key("ctrl+c")], timeout=30)
    check_run(result, rebooted=True, what="TUNESYS.EXE after Ctrl-C at the prompt")
    check_tree(c, {"CONFIG.SYS": b"FILES = 20"}, "C: after Ctrl-C at the prompt")


WHOLE_NEW = b"DEVICE=C:\\DOS\\HIMEM.SYS\r\nBUFFERS=20\r\nFILES = 20"


@scenario("tunesys: a rewrite cut short is finished; /? and a rewrite that cannot be made "
          "change nothing", needs=["TUNESYS.EXE"])
def recovery_usage_failure(ctx):
    tools = {"TUNESYS.EXE": ctx.program("TUNESYS.EXE")}
    # CONFIG.SYS gone, the whole new file beside it: it takes the name.
    c = ctx.folder("cut")
    with open(os.path.join(c, "CONFIG.NEW"), "wb") as f:
        f.write(WHOLE_NEW)
    result = ctx.box.run("Y:\\TUNESYS.EXE", {"C": c}, redirect_stdout=True, timeout=30, tools=tools)
    check_run(result, status=0, what="TUNESYS.EXE after a rewrite cut short")
    check_equal(result.stdout, b"", "TUNESYS.EXE's output after a rewrite cut short")
    check_tree(c, {"CONFIG.SYS": WHOLE_NEW}, "C: after TUNESYS.EXE finished the rewrite")

    c = ctx.folder("usage")
    with open(os.path.join(c, "CONFIG.SYS"), "wb") as f:
        f.write(b"FILES=10\r\n")
    result = ctx.box.run("Y:\\TUNESYS.EXE /?", {"C": c}, redirect_stdout=True, timeout=30, tools=tools)
    check_run(result, status=0, what="TUNESYS.EXE /?")
    check(result.stdout.startswith(b"Usage: TUNESYS"), f"TUNESYS.EXE /? said {result.stdout!r}")
    check_tree(c, {"CONFIG.SYS": b"FILES=10\r\n"}, "C: after TUNESYS.EXE /?")

    # CONFIG.NEW a directory: nothing can be written, no restart.
    c = ctx.folder("blocked")
    with open(os.path.join(c, "CONFIG.SYS"), "wb") as f:
        f.write(b"FILES=10\r\n")
    os.makedirs(os.path.join(c, "CONFIG.NEW"))
    result = ctx.box.run("Y:\\TUNESYS.EXE", {"C": c}, redirect_stdout=True, timeout=30, tools=tools)
    check_run(result, status=1, what="TUNESYS.EXE with CONFIG.NEW a directory")
    check_equal(result.stdout.decode("latin-1").strip(),
                "tunesys: C:\\CONFIG.SYS could not be rewritten; FILES is still below 20.",
                "TUNESYS.EXE's message when the rewrite cannot be made")
    check_equal(read_bytes(os.path.join(c, "CONFIG.SYS")), b"FILES=10\r\n",
                "CONFIG.SYS after TUNESYS.EXE could not rewrite it")
