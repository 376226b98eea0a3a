"""HOPTO.COM: a deep new path is made and becomes the current directory of
the current drive; a file in the way is refused and nothing moves. The tree
left on C: and the exit status are compared with the host build's hopto."""

import os

from scn_lib import check, check_equal, check_run, check_tree, run_host, scenario, tree

CASES = [
    # what, start directory, argument, exit status, current directory after
    ("a deep new path from another drive", "Y:\\", "C:\\GAMES\\KALDRIX\\DATA\\LEVELS\\DEEP",
     0, "C:\\GAMES\\KALDRIX\\DATA\\LEVELS\\DEEP"),
    ("a relative path", "C:\\GAMES", "NEW\\SUB\\LAST", 0, "C:\\GAMES\\NEW\\SUB\\LAST"),
    ("a file in the way above the end", "C:\\GAMES", "C:\\GAMES\\BLOCK\\DATA", 1, "C:\\GAMES"),
    ("a file in the way at the end", "C:\\GAMES", "C:\\GAMES\\BLOCK", 1, "C:\\GAMES"),
    # Names DOS cannot hold: refused before any level is made.
    ("a name longer than 8.3", "C:\\GAMES", "C:\\GAMES\\NEW\\LEVELDATA1", 1, "C:\\GAMES"),
    ("a device name with an extension", "C:\\GAMES", "NEW\\CON.TXT", 1, "C:\\GAMES"),
    ("a component of dots", "C:\\GAMES", "NEW\\...\\X", 1, "C:\\GAMES"),
]


def _lay_c(folder):
    os.makedirs(os.path.join(folder, "GAMES"))
    with open(os.path.join(folder, "GAMES", "BLOCK"), "wb") as f:
        f.write(b"a file, not a directory\r\n")


@scenario("hopto: new paths are made and entered, a file in the way is refused",
          needs=["HOPTO.COM"])
def hopto(ctx):
    for i, (what, start, argument, status, cwd_after) in enumerate(CASES):
        host_c = ctx.folder(f"host_{i}")
        _lay_c(host_c)
        host_cwd = start if start.startswith("C:") else None
        host_status, host_out = run_host(ctx.host("hopto"), [argument], {"C": host_c},
                                         cwd=host_cwd)
        check_equal(host_status, status, f"the host hopto's exit status on {what}")

        c = ctx.folder(f"dos_{i}")
        _lay_c(c)
        result = ctx.box.run(f"Y:\\HOPTO.COM {argument}", {"C": c}, cwd=start,
                             redirect_stdout=True, after=["CD >Y:\\CWD.TXT"],
                             tools={"HOPTO.COM": ctx.program("HOPTO.COM")})
        check_run(result, status=status, what=f"HOPTO.COM on {what}")
        check_equal(result.files.get("CWD.TXT", b"").decode("latin-1").strip(), cwd_after,
                    f"the current directory after HOPTO.COM on {what}")
        check_tree(c, tree(host_c), f"C: after HOPTO.COM on {what}, against the host build")
        lines = result.stdout.decode("latin-1").splitlines()
        if status == 0:
            check_equal(result.stdout, b"", f"HOPTO.COM's output on {what}")
        else:
            check(len(lines) == 1 and lines[0].startswith("hopto: "),
                  f"HOPTO.COM on {what} should say one line 'hopto: ...', it said "
                  f"{result.stdout!r}")
            check_equal(result.stdout, host_out, f"HOPTO.COM's message on {what} (host's)")


@scenario("hopto: /? shows the usage and makes nothing", needs=["HOPTO.COM"])
def hopto_usage(ctx):
    c = ctx.folder("c")
    _lay_c(c)
    before = tree(c)
    result = ctx.box.run("Y:\\HOPTO.COM /?", {"C": c}, cwd="C:\\GAMES", redirect_stdout=True,
                         after=["CD >Y:\\CWD.TXT"], tools={"HOPTO.COM": ctx.program("HOPTO.COM")})
    check_run(result, status=0, what="HOPTO.COM /?")
    check(result.stdout.startswith(b"Usage: HOPTO"), f"HOPTO.COM /? said {result.stdout!r}")
    check_equal(result.files.get("CWD.TXT", b"").decode("latin-1").strip(), "C:\\GAMES",
                "the current directory after HOPTO.COM /?")
    check_tree(c, before, "C: after HOPTO.COM /?")
