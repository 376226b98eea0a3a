"""The harness itself, on hand-made programs: exit statuses, standard output,
the BIOS restart, typed keys, a disk swap, the screen reader, drive size."""

import os

import dbx_comprog as com
import dbx_keys as k
from scn_lib import check, check_equal, check_run, check_screen, scenario


def _put(folder, name, code):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(code)


@scenario("harness: exit statuses and redirected standard output")
def exit_statuses(ctx):
    c = ctx.folder("c")
    for status in (0, 1, 7, 254, 255):
        _put(c, "SAY.COM", com.print_and_exit(f"said {status}", status))
        result = ctx.box.run("SAY.COM", {"C": c}, redirect_stdout=True)
        check_run(result, status=status, what=f"SAY.COM ending with {status}")
        check_equal(result.stdout, f"said {status}".encode(), "the redirected standard output")


@scenario("harness: a jump to the BIOS restart ends DOSBox as a reboot")
def bios_restart(ctx):
    c = ctx.folder("c")
    _put(c, "BOOT.COM", com.bios_restart())
    result = ctx.box.run("BOOT.COM", {"C": c})
    check_run(result, rebooted=True, what="BOOT.COM")
    check_equal(result.status, None, "the exit status after a restart")


@scenario("harness: keys typed at the window reach a program that waits")
def typed_keys(ctx):
    c = ctx.folder("c")
    _put(c, "ASK.COM", com.wait_key_and_exit("Your key? "))
    cases = [(k.Type("Q"), ord("Q")), (k.Type("\\"), ord("\\")), (k.Key("Escape"), 27),
             (k.Key("Return"), 13), (k.Key("F1"), 0)]
    for step, status in cases:
        # The program empties the keyboard ring first: a key typed before the
        # prompt shows is not taken, so the wait for the prompt matters.
        result = ctx.box.run("ASK.COM", {"C": c}, steps=[k.WaitScreen("Your key?"), step])
        check_run(result, status=status, what=f"ASK.COM after {step}")


@scenario("harness: a disk swap with Ctrl-F4 puts the next folder in A:")
def disk_swap(ctx):
    c, one, two = ctx.folder("c"), ctx.folder("one"), ctx.folder("two")
    for folder, label in ((one, "first disk"), (two, "second disk, longer")):
        with open(os.path.join(folder, "LABEL.TXT"), "w") as f:
            f.write(label)
    with open(os.path.join(two, "ONLY2.TXT"), "w") as f:
        f.write("2")
    _put(c, "WAIT.COM", com.wait_key_and_exit("Insert disk 2"))
    result = ctx.box.run(
        ["COPY A:\\LABEL.TXT C:\\BEFORE.TXT >NUL", "WAIT.COM",
         "COPY A:\\LABEL.TXT C:\\AFTER.TXT >NUL", "COPY A:\\ONLY2.TXT C:\\ONLY2.TXT >NUL",
         "DIR /B A:\\"],
        {"C": c, "A": [one, two]}, redirect_stdout=True,
        steps=[k.WaitScreen("Insert disk 2"), k.Swap("A"), k.Key("Return")])
    check(result.error is None, f"the swap run: {result.error}")
    with open(os.path.join(c, "BEFORE.TXT")) as f:
        check_equal(f.read(), "first disk", "A:\\LABEL.TXT before the swap")
    with open(os.path.join(c, "AFTER.TXT")) as f:
        check_equal(f.read(), "second disk, longer", "A:\\LABEL.TXT after the swap")
    check(os.path.exists(os.path.join(c, "ONLY2.TXT")), "a file only disk 2 has was not found")
    listing = result.stdout.decode("latin-1").split()
    check_equal(sorted(listing), ["LABEL.TXT", "ONLY2.TXT"], "the listing of A: after the swap")


@scenario("harness: a floppy image made with mtools is mounted as A:")
def floppy_image(ctx):
    import subprocess
    c = ctx.folder("c")
    image, text = os.path.join(ctx.work, "disk1.img"), os.path.join(ctx.work, "label.txt")
    with open(text, "wb") as f:
        f.write(b"on the image")
    for command in (["mformat", "-C", "-f", "1440", "-i", image, "::"],
                    ["mcopy", "-i", image, text, "::LABEL.TXT"]):
        done = subprocess.run(command, capture_output=True, text=True)
        check(done.returncode == 0, f"{' '.join(command)}: {done.stderr.strip()}")
    result = ctx.box.run(["COPY A:\\LABEL.TXT C:\\COPIED.TXT >NUL", "DIR A:\\"], {"C": c, "A": image},
                         redirect_stdout=True)
    check(result.error is None, f"the image run: {result.error}")
    with open(os.path.join(c, "COPIED.TXT")) as f:
        check_equal(f.read(), "on the image", "A:\\LABEL.TXT copied from the image")
    check("1,457,152" in result.stdout.decode("latin-1"),
          f"DIR A: should show an empty 1.44 MB floppy's free space: {result.stdout!r}")


@scenario("harness: the screen reader reads colour and monochrome text")
def screen_reader(ctx):
    c = ctx.folder("c")
    _put(c, "ASK.COM", com.wait_key_and_exit("Ready: C:\\KALDRIX [ok] <go> 1234567890"))
    for machine, segment_name in (("svga_s3", "colour"), ("hercules", "monochrome")):
        result = ctx.box.run("ASK.COM", {"C": c}, settings={"dosbox": {"machine": machine}},
                             steps=[k.WaitScreen("Ready:"), k.Snap("prompt"), k.Key("x")])
        check_run(result, status=ord("x"), what=f"ASK.COM on the {segment_name} screen")
        shown = result.screens["prompt"]
        check_screen(shown, "Ready: C:\\KALDRIX [ok] <go> 1234567890", segment_name)
        where = shown.find("Ready:")
        check_equal(shown.attribute(*where), 0x07, f"the attribute of the {segment_name} text")
        check_equal(shown.rows[24].strip(), "", f"the last row of the {segment_name} screen")


@scenario("harness: hold_end keeps the screen a program leaves")
def hold_end(ctx):
    c = ctx.folder("c")
    _put(c, "BYE.COM", com.print_and_exit("All done here", 3))
    result = ctx.box.run("BYE.COM", {"C": c}, hold_end=True)
    check_run(result, status=3, what="BYE.COM")
    check_screen(result.screens["end"], "All done here", "the screen BYE.COM left")


@scenario("harness: mount -freesize sets the free space DOS reports")
def free_size(ctx):
    c = ctx.folder("c")
    result = ctx.box.run("DIR C:\\", {"C": c}, mount_options={"C": "-freesize 5"},
                         redirect_stdout=True)
    check(result.error is None, f"DIR: {result.error}")
    text = result.stdout.decode("latin-1")
    free = [line for line in text.splitlines() if "free" in line.lower()]
    check(free and "5,2" in free[0].replace(".", ","),
          f"DIR should report about 5 MB free, it said: {free or text!r}")


@scenario("harness: a run after the X server died starts a new one")
def x_server_restart(ctx):
    c = ctx.folder("c")
    _put(c, "SAY.COM", com.print_and_exit("again", 5))
    old_display = ctx.box.x.display
    ctx.box.x.close()  # as if Xvfb had crashed between two runs
    result = ctx.box.run("SAY.COM", {"C": c}, redirect_stdout=True)
    check_run(result, status=5, what="SAY.COM after the X server died")
    check(ctx.box.x.alive(), "no X server runs after the restart")
    check(result.starts > 1, f"the run should have needed a second start (display {old_display})")
