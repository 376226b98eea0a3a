"""XPAND.COM: every demo archive unpacks to files byte-identical to unzip's;
a damaged archive, entries that climb out of the destination and names DOS
would resolve upward, cut, pad or turn into a device are refused with
nothing written, as the host build's xpand refuses them."""

import glob
import io
import os
import struct
import subprocess
import zipfile
import zlib

from scn_lib import Skip, check, check_equal, check_run, check_tree, run_host, scenario, tree


def _archives(ctx):
    found = sorted(glob.glob(os.path.join(ctx.disks, "disk*", "*.xpd")))
    if not found:
        raise Skip(f"no demo archives in {ctx.disks} (the host build makes them)")
    return found


def _unzip(archive, into):
    os.makedirs(into)
    done = subprocess.run(["unzip", "-q", archive, "-d", into], capture_output=True, text=True)
    if done.returncode != 0:
        raise Skip(f"unzip could not unpack {archive}: {done.stderr.strip()}")
    return tree(into)


def _xpand(ctx, archive_bytes: bytes, name: str, destination: str, what: str, c_files=None):
    """Runs XPAND.COM -r A:\\NAME DESTINATION with the archive on A: and C:
    holding C_FILES (name -> bytes) only. Returns the result and the C:
    folder; A: must hold the archive alone afterwards."""
    a, c = ctx.folder(f"a_{name}"), ctx.folder(f"c_{name}")
    with open(os.path.join(a, f"{name}.XPD"), "wb") as f:
        f.write(archive_bytes)
    for file, data in (c_files or {}).items():
        with open(os.path.join(c, file), "wb") as f:
            f.write(data)
    result = ctx.box.run(f"Y:\\XPAND.COM -r A:\\{name} {destination}", {"C": c, "A": a},
                         redirect_stdout=True, tools={"XPAND.COM": ctx.program("XPAND.COM")},
                         timeout=120)
    check_tree(a, {f"{name}.XPD": archive_bytes}, f"A: after XPAND.COM on {what}")
    return result, c


@scenario("xpand: each demo archive unpacks byte-identical to unzip", needs=["XPAND.COM"])
def demo_archives(ctx):
    for archive in _archives(ctx):
        name = os.path.splitext(os.path.basename(archive))[0].upper()
        expected = _unzip(archive, os.path.join(ctx.work, "unzip", name))
        with open(archive, "rb") as f:
            result, c = _xpand(ctx, f.read(), name, "C:\\GAME", archive)
        check_run(result, status=0, what=f"XPAND.COM on {os.path.basename(archive)}")
        check_equal(result.stdout, b"", f"XPAND.COM's output on {os.path.basename(archive)}")
        whole = {"GAME": None, **{f"GAME/{k}": v for k, v in expected.items()}}
        check_tree(c, whole, f"C: after XPAND.COM on {os.path.basename(archive)}, against unzip",
                   upper_case_names=True)


def _zip(entries) -> bytes:
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(zipfile.ZipInfo(name, date_time=(1994, 6, 1, 12, 0, 0)), data,
                       compress_type=zipfile.ZIP_DEFLATED)
    return out.getvalue()


def _local(name: bytes, data: bytes) -> bytes:
    """A stored member's local header and data."""
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0, zlib.crc32(data), len(data), len(data),
                       len(name), 0) + name + data


def _sharing() -> bytes:
    """Two stored members, the first one's data holding the second one's
    header and data, as archives that unpack one piece of data many times
    over are laid out."""
    inner = _local(b"B.TXT", b"payload")
    members = _local(b"A.TXT", inner)
    central = b""
    for name, data, offset in ((b"A.TXT", inner, 0), (b"B.TXT", b"payload", 35)):
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0, zlib.crc32(data), len(data),
                               len(data), len(name), 0, 0, 0, 0, 0, offset) + name
    return members + central + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 2, 2, len(central), len(members), 0)


def _damaged(ctx):
    """A sound small archive and damaged copies of it."""
    sound = _zip([("README.TXT", b"read me " * 400), ("DATA/LEVEL1.DAT", bytes(range(256)) * 40)])
    with zipfile.ZipFile(io.BytesIO(sound)) as z:
        first = z.infolist()[0]
    body = first.header_offset + 30 + len(first.filename)
    flipped = bytearray(sound)
    for i in range(body + 10, body + 20):
        flipped[i] ^= 0x5A
    return [
        ("a member's data damaged", bytes(flipped)),
        ("an archive cut in half", sound[: len(sound) // 2]),
        ("a file that is no archive", b"PK not really an archive\r\n" * 20),
        ("two members sharing their data", _sharing()),
    ]


CLIMBING = [
    ("a '../' entry", "../EVIL.TXT"),
    ("a '../' entry in a sub-directory", "SUB/../../EVIL.TXT"),
    ("an absolute entry", "/EVIL.TXT"),
    ("an entry with a drive", "C:/EVIL.TXT"),
]

# Names that DOS itself would resolve upward (runs of dots, dots with
# blanks), cut to 8.3, or send to a device.
HOSTILE = [
    ("a '.../' entry", [".../CONFIG.SYS"]),
    ("a '..../' entry", ["..../AUTOEXEC.BAT"]),
    ("'.../' twice below a folder", ["SUB/.../.../CONFIG.SYS"]),
    ("a '.. /' entry", [".. /CONFIG.SYS"]),
    ("a ' ../' entry", [" ../AUTOEXEC.BAT"]),
    ("a '. ./' entry", [". ./CONFIG.SYS"]),
    ("a device name", ["CON"]),
    ("a device name with an extension", ["SUB/NUL.TXT"]),
    ("the clock device", ["CLOCK$"]),
    ("two long names DOS would cut to one", ["LEVELDATA1.MAP", "LEVELDATA2.MAP"]),
    ("one name in two cases", ["a.dat", "A.DAT"]),
    ("an absolute entry with a backslash", ["\\AUTOEXEC.BAT"]),
    ("a drive with its root", ["C:/CONFIG.SYS"]),
]


# What a climbing entry would replace: the files of C:'s root.
PLANTED = {"CONFIG.SYS": b"DEVICE=HIMEM.SYS\r\nFILES=20\r\n", "AUTOEXEC.BAT": b"@ECHO OFF\r\n"}


def _check_refused(ctx, archive: bytes, name: str, what: str):
    destination = "C:\\DEST\\IN"
    host_a, host_c = ctx.folder(f"host_a_{name}"), ctx.folder(f"host_c_{name}")
    with open(os.path.join(host_a, f"{name}.XPD"), "wb") as f:
        f.write(archive)
    for file, data in PLANTED.items():
        with open(os.path.join(host_c, file), "wb") as f:
            f.write(data)
    host_status, _ = run_host(ctx.host("xpand"), ["-r", f"A:\\{name}", destination],
                              {"A": host_a, "C": host_c})
    check_equal(host_status, 1, f"the host xpand's exit status on {what}")

    beside = sorted(os.listdir(ctx.work))
    result, c = _xpand(ctx, archive, name, destination, what, PLANTED)
    check_run(result, status=1, what=f"XPAND.COM on {what}")
    lines = result.stdout.decode("latin-1").splitlines()
    check(len(lines) == 1 and lines[0].startswith("xpand: "),
          f"XPAND.COM on {what} should say one line 'xpand: ...', it said {result.stdout!r}")
    check_tree(c, PLANTED, f"C: after XPAND.COM on {what}: nothing written, nothing replaced")
    check_tree(c, tree(host_c), f"C: after XPAND.COM on {what}, against the host build")
    added = sorted(set(os.listdir(ctx.work)) - set(beside) - {f"a_{name}", f"c_{name}"})
    check(not added, f"XPAND.COM on {what} wrote beside the C: folder: {', '.join(added)}")


@scenario("xpand: a damaged archive is refused and nothing is written", needs=["XPAND.COM"])
def damaged(ctx):
    for i, (what, archive) in enumerate(_damaged(ctx)):
        _check_refused(ctx, archive, f"BAD{i}", what)


@scenario("xpand: entries that leave the destination are refused, nothing written anywhere",
          needs=["XPAND.COM"])
def climbing(ctx):
    for i, (what, entry) in enumerate(CLIMBING):
        # A sound entry first: an extractor that wrote as it went would have
        # written it before meeting the bad one.
        archive = _zip([("GOOD.TXT", b"good\r\n"), (entry, b"evil\r\n")])
        with zipfile.ZipFile(io.BytesIO(archive)) as z:
            check_equal(z.namelist()[1], entry, "the entry name the test archive holds")
        _check_refused(ctx, archive, f"EVIL{i}", what)


@scenario("xpand: names DOS would resolve upward, cut or send to a device are refused, "
          "nothing outside the destination changes", needs=["XPAND.COM"])
def hostile_names(ctx):
    for i, (what, names) in enumerate(HOSTILE):
        archive = _zip([("GOOD.TXT", b"good\r\n")] + [(n, b"evil\r\n") for n in names])
        with zipfile.ZipFile(io.BytesIO(archive)) as z:
            check_equal(z.namelist()[1:], names, "the entry names the test archive holds")
        _check_refused(ctx, archive, f"HOST{i}", what)


@scenario("xpand: an archive of more files than its data segment could keep track of unpacks whole",
          needs=["XPAND.COM"])
def many_files(ctx):
    # 1200 entries: their names' keys and temporaries' numbers (10 bytes
    # each) would not fit beside zlib's window in the 64 KB data segment.
    files = {f"D{i // 400}/F{i:05d}.DAT": bytes([i % 251]) * (100 + i % 700) for i in range(1200)}
    result, c = _xpand(ctx, _zip(list(files.items())), "MANY", "C:\\GAME", "1200 files")
    check_run(result, status=0, what="XPAND.COM on 1200 files")
    expected = {"GAME": None, **{f"GAME/D{i}": None for i in range(3)},
                **{f"GAME/{k}": v for k, v in files.items()}}
    check_tree(c, expected, "C: after XPAND.COM on 1200 files")


@scenario("xpand: what a run cut short left goes (its record and the temporaries it names), others' files stay",
          needs=["XPAND.COM"])
def leftovers(ctx):
    # The record of a run cut short names temporaries 0 and 1; a file with
    # a temporary's name that it does not name is someone else's.
    record = b"XPDTEMP\x1a" + struct.pack("<HHH", 2, 0, 1)
    left = {"XPDTEMPS.TMP": record, "XPD00000.TMP": b"left" * 100, "XPD00001.TMP": b"left",
            "XPD00005.TMP": b"the user's"}
    files = [("A.TXT", b"a\r\n"), ("SUB/B.TXT", b"b\r\n")]
    result, c = _xpand(ctx, _zip(files), "LEFT", "C:\\", "an archive after a run cut short", left)
    check_run(result, status=0, what="XPAND.COM after a run cut short")
    check_tree(c, {"A.TXT": b"a\r\n", "SUB": None, "SUB/B.TXT": b"b\r\n", "XPD00005.TMP": b"the user's"},
               "C: after XPAND.COM where a run cut short left its files", upper_case_names=True)


@scenario("xpand: an archive that is only its end record unpacks to nothing, as on the host",
          needs=["XPAND.COM"])
def end_record_only(ctx):
    archive = b"PK\x05\x06" + bytes(18)
    host_a, host_c = ctx.folder("host_a_none"), ctx.folder("host_c_none")
    with open(os.path.join(host_a, "NONE.XPD"), "wb") as f:
        f.write(archive)
    host_status, host_out = run_host(ctx.host("xpand"), ["-r", "A:\\NONE", "C:\\GAME"],
                                     {"A": host_a, "C": host_c})
    check_equal((host_status, host_out), (0, b""), "the host xpand on an archive without entries")
    result, c = _xpand(ctx, archive, "NONE", "C:\\GAME", "an archive without entries")
    check_run(result, status=0, what="XPAND.COM on an archive without entries")
    check_equal(result.stdout, b"", "XPAND.COM's output on an archive without entries")
    check_tree(c, {"GAME": None}, "C: after XPAND.COM on an archive without entries")
    check_tree(c, tree(host_c), "C: after XPAND.COM on an archive without entries, against the host build")


@scenario("xpand: /? shows the usage, changes nothing and ends with status 0", needs=["XPAND.COM"])
def usage_request(ctx):
    a, c = ctx.folder("a_help"), ctx.folder("c_help")
    result = ctx.box.run("Y:\\XPAND.COM /?", {"C": c, "A": a}, redirect_stdout=True,
                         tools={"XPAND.COM": ctx.program("XPAND.COM")}, timeout=60)
    check_run(result, status=0, what="XPAND.COM /?")
    check(result.stdout.startswith(b"usage: xpand -r ARCHIVE [DESTINATION]\r\n"),
          f"XPAND.COM /? should start with its usage line, it said {result.stdout!r}")
    check_tree(c, {}, "C: after XPAND.COM /?")
    check_tree(a, {}, "A: after XPAND.COM /?")
