#!/usr/bin/env python3
"""Puts a package's page and every file it loads into one folder.

usage: make_page.py --page DIR --player DIR --disks DIR --info FILE --out DIR

  --page DIR    the page itself: index.html (the template), page.js, page.css
  --player DIR  the DOS player: js-dos/ (js-dos.js, js-dos.css), emulators/
                (emulators.js, wdosbox-x.js, wdosbox-x.wasm, LICENSE) and
                versions.json ({"js-dos": ..., "emulators": ...})
  --disks DIR   the package's set as kaldrix-package writes it: diskN.img and
                the folders diskN/
  --info FILE   what the page names of the package, as kaldrix-package
                --describe prints it (title, default target, disks, check,
                each disk's archives)
  --out DIR     made afresh: index.html, page.js, page.css, js-dos/,
                emulators/, disks/diskN.img and NAME-disks.zip (the images
                and each disk's files, with their SHA-256 in SHA256SUMS)

Used by scripts/web.sh in the source tree and by the kit's kaldrix-web.
"""

import argparse
import hashlib
import html
import json
import os
import re
import shutil
import sys
import zipfile

# Every entry of the download carries this time, so that the same set gives
# the same ZIP: the release day of the disk set, 1993-11-04 12:00.
ZIP_TIME = (1993, 11, 4, 12, 0, 0)
PLAYER_FILES = ["js-dos/js-dos.js", "js-dos/js-dos.css", "emulators/emulators.js", "emulators/wdosbox-x.js",
                "emulators/wdosbox-x.wasm", "emulators/LICENSE"]
NUMBER_WORDS = ["no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


class Refused(Exception):
    pass


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def the_disks(count):
    """"its floppy image", "the two floppy images", "the 12 floppy images"."""
    if count == 1:
        return "its floppy image"
    return f"the {NUMBER_WORDS[count] if count < len(NUMBER_WORDS) else count} floppy images"


def disk_buttons(count):
    return "\n        ".join(
        f'<button type="button" id="disk-{n}" data-disk="{n}" aria-pressed="{"true" if n == 1 else "false"}">'
        f"Disk {n}</button>" for n in range(1, count + 1))


def steps(info):
    """The instructions beside the PC, as list items."""
    count, target = info["disks"], html.escape(info["target"])
    items = [f"The installer asks where to put the program: press <kbd>Enter</kbd> to take <code>{target}</code>."]
    if count == 2:
        items.append("When it asks for disk 2, put disk 2 into A: (the button above, or <kbd>F8</kbd>) and press "
                     "a key.")
    elif count > 2:
        items.append("When it asks for the next disk, put that disk into A: (its button above, or <kbd>F8</kbd> for "
                     "the next one) and press a key.")
    items.append("At \"Install ok ...\" press a key: when the installer corrects <code>C:\\CONFIG.SYS</code> it "
                 "restarts the PC.")
    if info["check"]:
        items.append("Then check the installed program with the button below.")
    return "\n        ".join(f"<li>{item}</li>" for item in items)


def check_hint(info):
    if not info["check"]:
        return "This package has no check of its installed files."
    return (f"The check runs <code>{html.escape(info['check'])}</code>, which compares every installed file with "
            "the list on the disks.")


def slug(title):
    return re.sub(r"[^a-z0-9]+", "-", title.lower()).strip("-") or "package"


def make_zip(disks, images, folders, zip_path, top):
    """The images and each disk's files under TOP/, with their SHA256SUMS."""
    entries = []
    for name in images:
        entries.append((name, os.path.join(disks, name)))
    for folder in folders:
        for base, _, files in os.walk(os.path.join(disks, folder)):
            for f in files:
                full = os.path.join(base, f)
                entries.append((os.path.relpath(full, disks).replace(os.sep, "/"), full))
    entries.sort(key=lambda e: e[0].encode())
    sums = "".join(f"{sha256(full)}  {rel}\n" for rel, full in entries)
    with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED) as z:
        for rel, full in [("SHA256SUMS", None)] + entries:
            info = zipfile.ZipInfo(f"{top}/{rel}", ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            if full is None:
                z.writestr(info, sums)
            else:
                with open(full, "rb") as f:
                    z.writestr(info, f.read())


def unpacked_marks(disks, unpacks):
    """For each disk, the last file its archives install (its path below
    the target, upper case as DOS writes it), or None for a disk with no
    archive: the page knows a disk is unpacked once that file is there,
    however quickly the extractor ran."""
    marks = []
    for n, archives in enumerate(unpacks, start=1):
        if not archives:
            marks.append(None)
            continue
        last = archives[-1]
        folder = os.path.join(disks, f"disk{n}")
        found = [e for e in os.listdir(folder) if e.upper() == last["archive"].upper()]
        if not found:
            raise Refused(f"{os.path.join(folder, last['archive'])} is missing (disk {n}'s last archive)")
        try:
            with zipfile.ZipFile(os.path.join(folder, found[0])) as z:
                members = [i.filename for i in z.infolist() if not i.is_dir()]
        except zipfile.BadZipFile as error:
            raise Refused(f"{os.path.join(folder, found[0])} is no archive the page can read: {error}")
        if not members:
            raise Refused(f"{os.path.join(folder, found[0])} holds no file")
        member = members[-1].replace("/", "\\")
        marks.append((f"{last['dest']}\\{member}" if last["dest"] else member).upper())
    return marks


def make(args):
    with open(args.info, encoding="utf-8") as f:
        info = json.load(f)
    missing = [key for key in ("title", "target", "disks", "check", "unpacks") if key not in info]
    if missing:
        raise Refused(f"{args.info} does not name the package's {', '.join(missing)} (kaldrix-package --describe)")
    count = info["disks"]
    if not isinstance(count, int) or count < 1:
        raise Refused(f"{args.info} names no disks")
    images = [f"disk{n}.img" for n in range(1, count + 1)]
    folders = [f"disk{n}" for n in range(1, count + 1)]
    for name in images + folders:
        if not os.path.exists(os.path.join(args.disks, name)):
            raise Refused(f"{os.path.join(args.disks, name)} is missing (a set of {count} disks with its images)")
    if not isinstance(info["unpacks"], list) or len(info["unpacks"]) != count:
        raise Refused(f"{args.info} does not give the archives of each of its {count} disks")
    marks = unpacked_marks(args.disks, info["unpacks"])
    for name in PLAYER_FILES + ["versions.json"]:
        if not os.path.isfile(os.path.join(args.player, name)):
            raise Refused(f"the DOS player's {os.path.join(args.player, name)} is missing")
    with open(os.path.join(args.player, "versions.json"), encoding="utf-8") as f:
        versions = json.load(f)
    if not {"js-dos", "emulators"} <= versions.keys():
        raise Refused(f"{os.path.join(args.player, 'versions.json')} does not name the player's versions")

    out = args.out
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.join(out, "disks"))
    for name in ["page.js", "page.css"]:
        shutil.copy(os.path.join(args.page, name), out)
    for name in PLAYER_FILES:
        os.makedirs(os.path.join(out, os.path.dirname(name)), exist_ok=True)
        shutil.copy(os.path.join(args.player, name), os.path.join(out, name))
    for name in images:
        shutil.copy(os.path.join(args.disks, name), os.path.join(out, "disks", name))
    top = f"{slug(info['title'])}-disks"
    zip_name = f"{top}.zip"
    make_zip(args.disks, images, folders, os.path.join(out, zip_name), top)

    rows = [(name, os.path.join(out, "disks", name)) for name in images] + [(zip_name, os.path.join(out, zip_name))]
    table = "\n      ".join(
        f"<tr><td>{html.escape(name)}</td><td>{os.path.getsize(path)}</td>"
        f'<td><code class="hash">{sha256(path)}</code></td></tr>' for name, path in rows)
    check = info["check"]
    page = {"title": info["title"], "target": info["target"], "disks": images, "unpacked": marks,
            "check": None if not check else {"dir": check.rsplit("\\", 1)[0], "program": check.rsplit("\\", 1)[1]}}
    values = {
        "@TITLE@": html.escape(info["title"]),
        "@DISKS@": the_disks(count),
        "@DISK_BUTTONS@": disk_buttons(count),
        "@STEPS@": steps(info),
        "@CHECK_HINT@": check_hint(info),
        "@ZIP@": html.escape(zip_name),
        "@DOWNLOAD_ROWS@": table,
        "@JSDOS_VERSION@": html.escape(versions["js-dos"]),
        "@EMULATORS_VERSION@": html.escape(versions["emulators"]),
        # In a script element: no "</" can end it early.
        "@PACKAGE_JSON@": json.dumps(page).replace("</", "<\\/"),
    }
    with open(os.path.join(args.page, "index.html"), encoding="utf-8") as f:
        text = f.read()
    for key, value in values.items():
        text = text.replace(key, value)
    left = re.findall(r"@[A-Z_0-9]+@", text)
    if left:
        raise Refused(f"index.html has no value for {', '.join(sorted(set(left)))}")
    with open(os.path.join(out, "index.html"), "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0], usage=__doc__.split("\n\n")[1].strip())
    for name in ["--page", "--player", "--disks", "--info", "--out"]:
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    try:
        make(args)
    except (Refused, OSError, ValueError) as error:
        sys.stderr.write(f"make_page: {error}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
