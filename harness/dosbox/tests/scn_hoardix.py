"""HXTEST.EXE: the Hoardix block store on DOSBox's real services — an XMS
block through its XMS driver, the top of extended memory through INT 15h
(XMS and EMS off, so the BIOS reports it), and a swap file on C:."""

from scn_lib import Failed, check, check_run, check_tree, scenario

NO_XMS = {"dos": {"xms": "false", "ems": "false"}}
# Lines every backend's run must show as passed.
EVERY_BACKEND = [
    "1024 bytes: index 2", "1026 bytes: index 3", "2 bytes: index 4", "index 4 at KB 3",
    "R (1 KB) at KB 5", "2 KB after freeing Q: Q's index again", "1 KB more goes past R, to KB 6",
    "random run: ", "the store is closed at the end",
]
EXT_ONLY = [
    "another program sees the full size first", "88h while open: the size less the store",
    "another program sees the reduced size while the store is open",
    "88h after close: the full size", "another program sees the full size after close",
]


def run_hxtest(ctx, args, what, drives=None, settings=None, expected=()):
    c = drives or {"C": ctx.folder("c")}
    result = ctx.box.run(f"Y:\\HXTEST.EXE {args}", c, redirect_stdout=True, timeout=120,
                         settings=settings or {}, tools={"HXTEST.EXE": ctx.program("HXTEST.EXE")})
    out = (result.stdout or b"").decode("latin-1")
    lines = [t for t in out.replace("\r", "").split("\n") if t]
    failed = [t for t in lines if t.startswith("hxtest: FAIL")]
    if failed:
        raise Failed(f"HXTEST.EXE {args} ({what}): " + "; ".join(failed[:8]))
    check_run(result, status=0, what=f"HXTEST.EXE {args} ({what})")
    passed = [t[len("hxtest: ok   "):] for t in lines if t.startswith("hxtest: ok   ")]
    for need in list(EVERY_BACKEND) + list(expected):
        check(any(p.startswith(need) for p in passed),
              f"HXTEST.EXE {args} ({what}) did not report {need!r} as passed; it wrote:\n{out}")
    check(lines and lines[-1].endswith(" failed") and " 0 failed" in lines[-1],
          f"HXTEST.EXE {args} ({what}) did not end with its count: {lines[-1:]!r}")
    return c


@scenario("hoardix: the store in an XMS block through DOSBox's XMS driver", needs=["HXTEST.EXE"])
def store_xms(ctx):
    run_hxtest(ctx, "XMS", "the XMS driver", expected=["XMS driver found with room"])


@scenario("hoardix: the store in extended memory through INT 15h; 88h answers the reduced size "
          "to another program while open, the full size after close", needs=["HXTEST.EXE"])
def store_extended(ctx):
    run_hxtest(ctx, "EXT Y:\\HXTEST.EXE", "extended memory, xms=false ems=false",
               settings=NO_XMS, expected=["INT 15h 88h reports extended memory"] + EXT_ONLY)


@scenario("hoardix: the store in a swap file on C:, deleted at close", needs=["HXTEST.EXE"])
def store_swap(ctx):
    c = ctx.folder("c")
    run_hxtest(ctx, "SWAP C", "a swap file on C:", drives={"C": c},
               expected=["the swap file is gone after close"])
    check_tree(c, {}, "C: after the swap-file store closed")
