"""INTTEST.COM on a real BIOS: a handler on INT 15h answers function 88h
itself and chains every other call to the BIOS; the register frame goes in
and out whole; the vector is put back, also when the program ends without
doing it. Run with DOSBox's XMS driver (88h then answers 0) and without XMS
and EMS (88h then answers 15360)."""

from dbx_run import status_ladder
from scn_lib import check, check_equal, check_run, scenario

MACHINES = [
    ("with XMS", {}),
    ("without XMS and EMS", {"dos": {"xms": "false", "ems": "false"}}),
]


def _lines(stdout: bytes) -> list:
    return [t for t in stdout.decode("latin-1").splitlines() if t.strip()]


def _check_report(stdout: bytes, what: str):
    lines = _lines(stdout)
    check(lines, f"INTTEST.COM {what} wrote nothing")
    failed = [t for t in lines if not t.startswith("inttest: ok")]
    check(not failed, f"INTTEST.COM {what} reported failures:\n" + "\n".join(failed))


@scenario("inttest: an INT 15h handler answers 88h and chains the rest", needs=["INTTEST.COM"])
def interrupt_frame(ctx):
    for what, settings in MACHINES:
        c = ctx.folder("c_" + "".join(ch for ch in what if ch.isalnum()))
        result = ctx.box.run("Y:\\INTTEST.COM", {"C": c}, settings=settings, redirect_stdout=True,
                             tools={"INTTEST.COM": ctx.program("INTTEST.COM")}, timeout=30)
        # The report names the failed checks: it comes before the status.
        _check_report(result.stdout or b"", what)
        check_run(result, status=0, what=f"INTTEST.COM {what}")


@scenario("inttest: a vector left set is put back when the program ends", needs=["INTTEST.COM"])
def vector_put_back(ctx):
    for what, settings in MACHINES:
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
