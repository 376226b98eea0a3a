"""INTTEST.COM on a real BIOS: a handler on INT 15h answers function 88h
itself and chains every other call to the BIOS; the register frame goes in
and out whole; the vector is put back, also when the program ends without
doing it. Run with DOSBox's XMS driver (88h then answers 0) and without XMS
and EMS (88h then answers 15360)."""

from dbx_run import status_ladder
from scn_lib import check, check_equal, check_run, scenario

# what, settings, what the BIOS answers to 88h once the handler is gone
MACHINES = [
    ("with XMS", {}, 0),
    ("without XMS and EMS", {"dos": {"xms": "false", "ems": "false"}}, 15360),
]


def _lines(stdout: bytes) -> list:
    return [t for t in stdout.decode("latin-1").splitlines() if t.strip()]


def _check_report(stdout: bytes, what: str):
    lines = _lines(stdout)
    check(lines, f"INTTEST.COM {what} wrote nothing")
    failed = [t for t in lines if not t.startswith("inttest: ok")]
    check(not failed, f"INTTEST.COM {what} reported failures:\n" + "\n".join(failed))


def _bios_answer(stdout: bytes):
    """The value INTTEST.COM reports for 88h after the handler is gone."""
    for line in _lines(stdout):
        if "88h answered by the BIOS" in line and line.endswith(")"):
            return int(line[line.rindex("(") + 1:-1], 16)
    return None


@scenario("inttest: an INT 15h handler answers 88h and chains the rest", needs=["INTTEST.COM"])
def interrupt_frame(ctx):
    for what, settings, bios_size in MACHINES:
        c = ctx.folder("c_" + "".join(ch for ch in what if ch.isalnum()))
        result = ctx.box.run("Y:\\INTTEST.COM", {"C": c}, settings=settings, redirect_stdout=True,
                             tools={"INTTEST.COM": ctx.program("INTTEST.COM")}, timeout=30)
        # The report names the failed checks: it comes before the status.
        _check_report(result.stdout or b"", what)
        check_run(result, status=0, what=f"INTTEST.COM {what}")
        check_equal(_bios_answer(result.stdout), bios_size,
                    f"the BIOS's answer to INT 15h 88h {what} (KB of extended memory)")


@scenario("inttest: a vector left set is put back when the program ends", needs=["INTTEST.COM"])
def vector_put_back(ctx):
    for what, settings, _ in MACHINES:
        c = ctx.folder("c_" + "".join(ch for ch in what if ch.isalnum()))
        result = ctx.box.run(
            ["Y:\\INTTEST.COM LEAVE >Y:\\LEAVE.TXT", *status_ladder("Y:\\LEAVE.ST", "L"),
             "Y:\\INTTEST.COM CHECK"],
            {"C": c}, settings=settings, redirect_stdout=True,
            tools={"INTTEST.COM": ctx.program("INTTEST.COM")}, timeout=30)
        check_equal(result.files.get("LEAVE.ST", b"").strip(), b"0",
                    f"the exit status of INTTEST.COM LEAVE {what}")
        _check_report(result.files.get("LEAVE.TXT", b""), f"LEAVE {what}")
        _check_report(result.stdout or b"", f"CHECK after LEAVE {what}")
        check_run(result, status=0, what=f"INTTEST.COM CHECK after LEAVE {what}")
