"use strict";
// INSTALL.EXE from the two floppy images, typed as a person would, with
// the disk change done by DOSBox-X's own swap; then the installed game's
// check KALDRIX.EXE; and the ways an installation stops short: Esc in the
// field, the disk-2 prompt answered with disk 1 still in, a damaged
// archive on disk 2's image.

const fs = require("fs");
const path = require("path");
const { Box, sleep } = require("../harness/box");
const { writeTree } = require("../harness/files");
const { scenario, check, checkEqual, checkScreen, mtype, replaceInImage } = require("../harness/scenario");

const TITLE = " KALDRIX INSTALL ";
const FIELD_DEFAULT = "C:\\KALDRIX";
const DISK2_LINE = "Please inster Kaldrix disk 2/2  into A:";
const DISK2_PROMPT = "Prese any KEY when ready!";
const INSTALL_OK = "Install ok ...";
const PLAY = "Please enter KALDRIX to play.";
const REBOOT_PROMPT = "Preset any key to REBOOT.";
const NOTHING_INSTALLED = "Nothing was installed.";
const CANCELLED = "Install cancelled.";
const REMOVED = "What the installation had made is removed.";
const LOG_NAMED = "The tools' log is C:\\KALDRIX\\INSTALL.LOG.";
const CONFIG_LOW = Buffer.from("DEVICE=C:\\DOS\\HIMEM.SYS\r\nFILES=10\r\nBUFFERS=20\r\n", "latin1");
const CONFIG_OK = Buffer.from("FILES=30\r\nBUFFERS=20\r\n", "latin1");
const NEEDS = ["INSTALL.EXE", "HOPTO.COM", "XPAND.COM", "KALDRIX.EXE", "TUNESYS.EXE"];
// Copying and unpacking 6 MB takes a while, the longest at a period PC's speed.
const INSTALL_MS = 600000;
// A period PC: 3000 instructions per millisecond, DOSBox's long-standing
// default figure.
const PERIOD_CYCLES = "fixed 3000";

function freshC(ctx, name, config) {
  const c = ctx.folder(name);
  fs.writeFileSync(path.join(c, "CONFIG.SYS"), config);
  return c;
}

// What the host build's checker makes of CONFIG (the rewrite the
// installer must leave when it restarts).
function hostRewrite(ctx, config) {
  const c = freshC(ctx, "host_c", config);
  const run = ctx.runHost("tunesys", [], { C: c }, "key Enter");
  checkEqual(run.status, 254, "the host tunesys's exit status (a restart)");
  return fs.readFileSync(path.join(c, "CONFIG.SYS"));
}

// The list of installed files the game carries: "SIZE CRC PATH" lines,
// ";" comments.
function parseList(bytes) {
  return bytes
    .toString("latin1")
    .split(/\r?\n/)
    .filter((l) => l.trim() && !l.startsWith(";"))
    .map((l) => {
      const [size, crc, file] = l.trim().split(/\s+/);
      return { size: Number(size), crc, file: file.replace(/\\/g, "/").toUpperCase() };
    });
}

// BYTES are the check as built (BUILT) followed by the check's record of
// the package manifest, which ends in its mark.
function isCheckWithManifest(bytes, built) {
  return bytes.subarray(0, built.length).equals(built) && bytes.subarray(-4).toString("latin1") === "KXMF";
}

// The game directory holds exactly the listed files (and the list), of the
// listed sizes, and the DOS build's programs as built.
function checkGameTree(ctx, files, what) {
  const list = files.get("KALDRIX/KALDRIX.LST");
  check(list !== undefined, `${what}: no C:\\KALDRIX\\KALDRIX.LST`);
  const listed = parseList(list);
  const expected = new Set(["KALDRIX/KALDRIX.LST", ...listed.map((e) => `KALDRIX/${e.file}`)]);
  const game = [...files.keys()].filter((p) => p.startsWith("KALDRIX/"));
  const extra = game.filter((p) => !expected.has(p));
  const missing = [...expected].filter((p) => !files.has(p));
  check(!extra.length && !missing.length, `${what}: files not listed: ${extra.join(" ") || "none"}; listed and missing: ${missing.join(" ") || "none"}`);
  for (const e of listed) {
    const got = files.get(`KALDRIX/${e.file}`).length;
    check(got === e.size, `${what}: ${e.file} is ${got} bytes, the list says ${e.size}`);
  }
  // The checker as built; the check as built followed by its manifest.
  check(files.get("KALDRIX/TUNESYS.EXE").equals(fs.readFileSync(ctx.program("TUNESYS.EXE"))), `${what}: KALDRIX\\TUNESYS.EXE is not the DOS build's`);
  check(isCheckWithManifest(files.get("KALDRIX/KALDRIX.EXE"), fs.readFileSync(ctx.program("KALDRIX.EXE"))),
    `${what}: KALDRIX\\KALDRIX.EXE is not the DOS build's followed by its manifest`);
  return listed.length;
}

// A package's installed-program check (PROGRAM) in its installed directory
// DIR on a C: holding FILES, as the user would run it: its report under the
// title's HEADING, then its verdict on every listed file (sizes and
// CRC-32s), by the package's TITLE.
async function installedCheck(ctx, files, { program, dir, heading, title, count }) {
  const c = ctx.folder("c_check");
  writeTree(files, c);
  const box = await Box.start({ command: program, c, cwd: dir, redirect: true });
  try {
    const shown = await box.waitScreen("Press any key.", 120000);
    checkScreen(shown, heading, `${program}'s report`);
    checkScreen(shown, `Checking the installation in ${dir} ...`, `${program}'s report`);
    await box.key("Enter");
    const end = await box.waitEnd(30000);
    checkEqual(end.status, 0, `${program}'s exit status`);
    checkEqual((await box.stdout()).trim(), `${title} is installed and whole: ${count} files checked.`, `${program}'s verdict`);
  } finally {
    await box.stop();
  }
}

// KALDRIX.EXE in C:\\KALDRIX.
function kaldrixCheck(ctx, files, count) {
  return installedCheck(ctx, files, { program: "KALDRIX.EXE", dir: "C:\\KALDRIX", heading: "K A L D R I X", title: "KALDRIX", count });
}

// The installer's screen on a colour adapter, cell by cell: what, text to
// find, offset in it, attribute.
const SCREEN_CELLS = [
  ["the backdrop", "INSTALL  INSTALL", 0, 0x7f],
  ["the dialog's frame", "\u2554\u2550", 0, 0x1f],
  ["the dialog's title", TITLE, 1, 0x4e],
  ["the field's label", "PATH:", 0, 0x1f],
];

async function startInstall(ctx, c, images, cycles = "max", redirect = false) {
  const box = await Box.start({ command: "A:\\INSTALL.EXE", c, images, cycles, redirect });
  try {
    box.field = await box.waitScreen(FIELD_DEFAULT, 60000);
    checkScreen(box.field, TITLE, "the installer's dialog");
  } catch (e) {
    await box.stop();
    throw e;
  }
  return box;
}

async function fullInstall(ctx, cycles, label, redirect = false) {
  const images = ctx.images();
  const rewritten = hostRewrite(ctx, CONFIG_LOW);
  const c = freshC(ctx, "c", CONFIG_LOW);
  const box = await startInstall(ctx, c, images, cycles, redirect);
  let files;
  try {
    await box.key("Enter");
    const prompt = await box.waitScreen(DISK2_PROMPT, INSTALL_MS);
    checkScreen(prompt, DISK2_LINE, "the disk-2 prompt");
    const disk2At = box.commandSeconds();
    await box.swap();
    await box.key("Enter");
    let doneAt;
    if (redirect) {
      // The lines go to the file, so the restart prompt is not on the
      // screen: once the dialog is gone, a key each second until the
      // machine restarts.
      await box.until(async () => {
        const s = await box.readScreen();
        return s && !s.contains(TITLE);
      }, INSTALL_MS, "the dialog to close");
      doneAt = box.commandSeconds();
      // A restart, or the batch's exit line of an installer that ended.
      const over = () => box.boots() > 1 || box.console.some((l) => l.trim().startsWith("#EXIT "));
      await box.until(async () => {
        if (over()) return true;
        await box.key("Enter");
        await sleep(1000);
        return over();
      }, 30000, "the restart after a key");
    } else {
      const done = await box.waitScreen(REBOOT_PROMPT, INSTALL_MS);
      for (const text of [INSTALL_OK, PLAY]) checkScreen(done, text, "the screen at the end of the installation");
      doneAt = box.commandSeconds();
      await box.key("Enter");
    }
    const end = await box.waitEnd(30000);
    check(end.rebooted, `INSTALL.EXE should restart the machine after ${JSON.stringify(REBOOT_PROMPT)}; it ended with status ${end.status}`);
    ctx.time(`${label}: from INSTALL.EXE's start to the disk-2 prompt`, disk2At);
    ctx.time(`${label}: from INSTALL.EXE's start to ${JSON.stringify(REBOOT_PROMPT)}`, doneAt);
    files = await box.files("C");
    if (redirect) checkEqual(await box.stdout(), `${INSTALL_OK}\r\n${PLAY}\r\n${REBOOT_PROMPT}\r\n`, "INSTALL.EXE's redirected output after the restart");
  } finally {
    await box.stop();
  }
  checkEqual(files.get("CONFIG.SYS"), rewritten, "C:\\CONFIG.SYS after the installation (the host checker's rewrite)");
  const count = checkGameTree(ctx, files, "C: after INSTALL.EXE");
  await kaldrixCheck(ctx, files, count);
}

scenario(
  "install: from disk1.img and disk2.img with a disk swap at full speed: every file whole by KALDRIX.EXE, CONFIG.SYS rewritten, the restart",
  (ctx) => fullInstall(ctx, "max", "cycles=max"),
  NEEDS,
);

scenario(
  "install: the same with its output redirected (INSTALL.EXE > Y:\\STDOUT.TXT): its three lines in the file after the restart",
  (ctx) => fullInstall(ctx, "max", "redirected", true),
  NEEDS,
);

scenario(
  `install: the same at a period PC's speed (cycles=${PERIOD_CYCLES})`,
  (ctx) => fullInstall(ctx, PERIOD_CYCLES, `cycles=${PERIOD_CYCLES}`),
  NEEDS,
);

scenario(
  "install: the dialog in its colours; Esc in the field installs nothing and ends with status 0",
  async (ctx) => {
    const c = freshC(ctx, "c", CONFIG_LOW);
    const box = await startInstall(ctx, c, ctx.images(), "max", true);
    try {
      for (const [what, text, offset, attribute] of SCREEN_CELLS) {
        const at = box.field.find(text);
        check(at !== null, `${what} (${JSON.stringify(text)}) is not on the screen:\n${box.field.text()}`);
        const got = box.field.attribute(at[0], at[1] + offset);
        check(got === attribute, `${what} at row ${at[0]}, column ${at[1] + offset} has attribute ${got.toString(16)}h, expected ${attribute.toString(16)}h`);
      }
      await box.key("Esc");
      const end = await box.waitEnd(30000);
      checkEqual(end.status, 0, "INSTALL.EXE's exit status after Esc");
      checkEqual(await box.stdout(), `${NOTHING_INSTALLED}\r\n`, "INSTALL.EXE's standard output after Esc");
      const files = await box.files("C");
      checkEqual([...files.keys()], ["CONFIG.SYS"], "C: after Esc in the field");
      checkEqual(files.get("CONFIG.SYS"), CONFIG_LOW, "CONFIG.SYS after Esc");
    } finally {
      await box.stop();
    }
  },
  NEEDS,
);

scenario(
  "install: the disk-2 prompt answered with disk 1 still in comes back; disk 2 then completes the installation",
  async (ctx) => {
    const c = freshC(ctx, "c", CONFIG_OK);
    const box = await startInstall(ctx, c, ctx.images(), "max", true);
    let files;
    try {
      await box.key("Enter");
      await box.waitScreen(DISK2_PROMPT, INSTALL_MS);
      await box.key("Enter");
      // The installer looks at A: again and asks again.
      await new Promise((r) => setTimeout(r, 3000));
      const again = await box.waitScreen(DISK2_PROMPT, 20000);
      checkScreen(again, DISK2_LINE, "the screen after a key with disk 1 still in");
      check(!/fail/i.test(again.text()), `a key with disk 1 still in failed the installation:\n${again.text()}`);
      const early = await box.files("C");
      check(!early.has("KALDRIX/SORNI.DAT"), "a key with disk 1 still in went on unpacking: C:\\KALDRIX\\SORNI.DAT (of disk 2) is there");
      await box.swap();
      await box.key("Enter");
      const end = await box.waitEnd(INSTALL_MS);
      checkEqual(end.status, 0, "INSTALL.EXE's exit status with FILES=30");
      const out = await box.stdout();
      check(out.includes(INSTALL_OK) && !out.includes(REBOOT_PROMPT), `INSTALL.EXE should say ${JSON.stringify(INSTALL_OK)} and no restart prompt; it wrote ${JSON.stringify(out)}`);
      files = await box.files("C");
    } finally {
      await box.stop();
    }
    checkEqual(files.get("CONFIG.SYS"), CONFIG_OK, "CONFIG.SYS with FILES=30 after the installation");
    checkGameTree(ctx, files, "C: after the installation with a second disk-2 prompt");
  },
  NEEDS,
);

// disk2.img with LENGTH bytes in the middle of FILE's data turned into
// their complement: the image and the archive's directory stay readable,
// an entry's data no longer checks out.
function damagedImage(ctx, image, file, length = 64) {
  const bytes = fs.readFileSync(image);
  const content = mtype(image, file);
  const mid = Math.floor(content.length / 2);
  const at = bytes.indexOf(content.subarray(mid, mid + 512));
  check(at >= 0 && bytes.indexOf(content.subarray(mid, mid + 512), at + 1) < 0, `${file}'s middle is not found once in ${image}`);
  for (let i = at; i < at + length; ++i) bytes[i] ^= 0xff;
  const out = path.join(ctx.folder("damaged"), "disk2.img");
  fs.writeFileSync(out, bytes);
  check(!mtype(out, file).equals(content), `${file} in the damaged image is unchanged`);
  return out;
}

scenario(
  "install: a damaged archive on disk 2's image: the failure shown, no Install ok, no restart, CONFIG.SYS untouched",
  async (ctx) => {
    const [disk1, disk2] = ctx.images();
    const damaged = damagedImage(ctx, disk2, "VEXA_G.XPD");
    const c = freshC(ctx, "c", CONFIG_LOW);
    const box = await startInstall(ctx, c, [disk1, damaged], "max", true);
    let files;
    try {
      await box.key("Enter");
      await box.waitScreen(DISK2_PROMPT, INSTALL_MS);
      await box.swap();
      await box.key("Enter");
      // The failure's wording is the installer's; it names a failure.
      const failed = await box.waitScreen(/fail/i, INSTALL_MS);
      check(!failed.contains(INSTALL_OK), `the failure screen says ${JSON.stringify(INSTALL_OK)}:\n${failed.text()}`);
      await box.key("Enter");
      const end = await box.waitEnd(30000);
      check(!end.rebooted, "INSTALL.EXE restarted the machine after a failed installation");
      const out = await box.stdout();
      check(!out.includes(INSTALL_OK), `INSTALL.EXE said ${JSON.stringify(INSTALL_OK)} on a damaged archive: ${JSON.stringify(out)}`);
      check(out.endsWith(`\r\n${REMOVED}\r\n${LOG_NAMED}\r\n`), `INSTALL.EXE's lines after the reason: ${JSON.stringify(out)}`);
      files = await box.files("C");
    } finally {
      await box.stop();
    }
    checkEqual(files.get("CONFIG.SYS"), CONFIG_LOW, "CONFIG.SYS after a failed installation");
    // Of the run only its log stays.
    checkEqual([...files.keys()].sort(), ["CONFIG.SYS", "KALDRIX/INSTALL.LOG"], "C: after a failed installation");
  },
  NEEDS,
);

scenario(
  "install: Esc, and Ctrl-Break, at the disk-2 prompt: Install cancelled, status 2, C: as before the run",
  async (ctx) => {
    for (const [what, key] of [["Esc", "Esc"], ["Ctrl-Break", "Ctrl-Pause"]]) {
      const c = freshC(ctx, `c_${what}`, CONFIG_LOW);
      writeTree([["KALDRIX/VEXA/GAME1.SAV", Buffer.from("level 3")]], c);
      const box = await startInstall(ctx, c, ctx.images(), "max", true);
      let files;
      try {
        await box.key("Enter");
        const prompt = await box.waitScreen(DISK2_PROMPT, INSTALL_MS);
        checkScreen(prompt, DISK2_LINE, "the disk-2 prompt");
        await box.key(key);
        const end = await box.waitEnd(60000);
        check(!end.rebooted, `INSTALL.EXE restarted the machine after ${what} at the prompt`);
        checkEqual(end.status, 2, `INSTALL.EXE's exit status after ${what} at the prompt`);
        checkEqual(await box.stdout(), `${CANCELLED}\r\n${REMOVED}\r\n`, `INSTALL.EXE's standard output after ${what}`);
        files = await box.files("C");
      } finally {
        await box.stop();
      }
      checkEqual([...files.keys()].sort(), ["CONFIG.SYS", "KALDRIX/VEXA/GAME1.SAV"], `C: after ${what} at the prompt`);
      checkEqual(files.get("KALDRIX/VEXA/GAME1.SAV").toString("latin1"), "level 3", "the user's file");
    }
  },
  NEEDS,
);

scenario(
  "install: a damaged manifest on disk 1's image: one line on standard output, status 1, C: as it was",
  async (ctx) => {
    const [disk1, disk2] = ctx.images();
    const dir = ctx.folder("damaged");
    const image = path.join(dir, "disk1.img");
    fs.copyFileSync(disk1, image);
    const manifest = mtype(disk1, "INSTALL.DAT");
    manifest[20] ^= 1;
    replaceInImage(image, "INSTALL.DAT", manifest, dir);
    const c = freshC(ctx, "c", CONFIG_LOW);
    const box = await Box.start({ command: "A:\\INSTALL.EXE", c, images: [image, disk2], redirect: true });
    let files;
    try {
      const end = await box.waitEnd(60000);
      checkEqual(end.status, 1, "INSTALL.EXE's exit status on a damaged manifest");
      checkEqual(await box.stdout(),
        "Cannot install: A:\\install.dat (the package's manifest on disk 1) holds a damaged manifest: its checksum does not match.\r\n",
        "INSTALL.EXE's output on a damaged manifest");
      files = await box.files("C");
    } finally {
      await box.stop();
    }
    checkEqual([...files.keys()], ["CONFIG.SYS"], "C: after INSTALL.EXE on a damaged manifest");
    checkEqual(files.get("CONFIG.SYS"), CONFIG_LOW, "CONFIG.SYS after INSTALL.EXE on a damaged manifest");
  },
  NEEDS,
);

module.exports = { CONFIG_LOW, CONFIG_OK, REBOOT_PROMPT, freshC, hostRewrite, parseList, isCheckWithManifest, installedCheck };
