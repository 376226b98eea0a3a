"use strict";
// A second program put on floppies by scripts/package.sh (the kit's DOS
// programs and the package's manifest) and installed from its three 720 KB
// images as a person would: DOSBox-X's own swap at each disk prompt; then
// the package's own check in the installed directory.

const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
const { Box } = require("../harness/box");
const { scenario, check, checkEqual, checkScreen, Skip, ROOT } = require("../harness/scenario");
const { parseList, installedCheck } = require("./install");

const DATA = path.join(ROOT, "packaging", "tests", "data");
const TARGET = "C:\\GAMES\\MOONDUST";
const DIR = "GAMES/MOONDUST";
const CONFIG_OK = Buffer.from("FILES=30\r\nBUFFERS=20\r\n", "latin1");
const INSTALL_MS = 300000;

// The game's folder and the packaged set: OUT of scripts/package.sh.
function packaged(ctx) {
  const mkpackage = path.join(ctx.hostBin, "mkpackage");
  if (!fs.existsSync(mkpackage)) throw new Skip(`the host build has no mkpackage (${mkpackage})`);
  const game = path.join(ctx.work, "game");
  const out = path.join(ctx.work, "package");
  execFileSync(mkpackage, ["--game-folder", path.join(DATA, "moondust.txt"), game], { stdio: ["ignore", "pipe", "pipe"] });
  execFileSync(path.join(ROOT, "scripts", "package.sh"), [path.join(DATA, "moondust.pkg"), game, out], {
    stdio: ["ignore", "pipe", "pipe"],
    timeout: 600000,
  });
  return { game, out };
}

// Every file below DIR, relative with forward slashes.
function treeOf(dir, rel = "") {
  const found = [];
  for (const entry of fs.readdirSync(path.join(dir, rel), { withFileTypes: true })) {
    const p = rel ? `${rel}/${entry.name}` : entry.name;
    if (entry.isDirectory()) found.push(...treeOf(dir, p));
    else found.push(p);
  }
  return found;
}

scenario(
  "package: a second program from its three 720 KB images with a swap at each prompt; its own check finds every file whole",
  async (ctx) => {
    const { game, out } = packaged(ctx);
    const images = [1, 2, 3].map((n) => path.join(out, `disk${n}.img`));
    for (const img of images) checkEqual(fs.statSync(img).size, 737280, `the size of ${path.basename(img)}`);
    check(!fs.existsSync(path.join(out, "disk4.img")), "scripts/package.sh made a fourth disk");

    const c = ctx.folder("c");
    fs.writeFileSync(path.join(c, "CONFIG.SYS"), CONFIG_OK);
    const box = await Box.start({ command: "A:\\INSTALL.EXE", c, images, redirect: true });
    let files;
    try {
      const field = await box.waitScreen(TARGET, 60000);
      checkScreen(field, " MOONDUST INSTALL ", "the packaged installer's dialog");
      await box.key("Enter");
      for (const n of [2, 3]) {
        const prompt = await box.waitScreen(`disk ${n}/3`, INSTALL_MS);
        checkScreen(prompt, `Please inster Moondust disk ${n}/3  into A:`, `the disk-${n} prompt`);
        await box.swap();
        await box.key("Enter");
      }
      const end = await box.waitEnd(INSTALL_MS);
      checkEqual(end.status, 0, "the packaged INSTALL.EXE's exit status (FILES=30: no restart)");
      checkEqual(await box.stdout(), "Install ok ...\r\nPlease enter MOON to play.\r\n", "the packaged INSTALL.EXE's output");
      files = await box.files("C");
    } finally {
      await box.stop();
    }

    // The folder's files byte for byte, the checker as built, the check as
    // built followed by its record of the package manifest (disk 1's file),
    // the list as packaged, and nothing else.
    const moonchk = fs.readFileSync(path.join(out, "disk1", "moonchk.exe"));
    const built = fs.readFileSync(ctx.program("KALDRIX.EXE"));
    check(moonchk.subarray(0, built.length).equals(built) && moonchk.subarray(-4).toString("latin1") === "KXMF",
      "disk 1's MOONCHK.EXE is not the DOS build's check followed by its manifest");
    const expected = new Map([
      ["CONFIG.SYS", CONFIG_OK],
      [`${DIR}/MOONCHK.EXE`, moonchk],
      [`${DIR}/TUNESYS.EXE`, fs.readFileSync(ctx.program("TUNESYS.EXE"))],
      [`${DIR}/MOONDUST.LST`, fs.readFileSync(path.join(out, "MOONDUST.LST"))],
    ]);
    for (const rel of treeOf(game)) expected.set(`${DIR}/${rel.toUpperCase()}`, fs.readFileSync(path.join(game, rel)));
    const got = new Map([...files].map(([p, bytes]) => [p.toUpperCase(), bytes]));
    checkEqual([...got.keys()].sort(), [...expected.keys()].sort(), "the files on C: after the installation");
    for (const [p, bytes] of expected) check(got.get(p).equals(bytes), `C:\\${p.replace(/\//g, "\\")} is not the packaged file`);

    // MOONCHK.EXE where it was installed, as its user would run it.
    const count = parseList(expected.get(`${DIR}/MOONDUST.LST`)).length;
    await installedCheck(ctx, files, { program: "MOONCHK.EXE", dir: TARGET, heading: "M O O N D U S T", title: "MOONDUST", count });
  },
  [],
);
