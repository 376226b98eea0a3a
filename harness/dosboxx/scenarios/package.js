"use strict";
// A package of a program other than KALDRIX (the kit's DOS programs and the
// package's manifest on its images) installed from its images as a person
// would: DOSBox-X's own swap at each disk prompt; then the package's own
// check in the installed directory. Twice: MOONDUST, put on floppies by
// scripts/package.sh from this tree; and, when scripts/test-kit.sh names
// one (KIT_PACKAGE), a package that the installed kit made with no build
// tools at hand.

const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
const { Box } = require("../harness/box");
const { scenario, check, checkEqual, checkScreen, Skip, ROOT } = require("../harness/scenario");
const { CONFIG_OK, freshC, parseList, isCheckWithManifest, installedCheck } = require("./install");

const DATA = path.join(ROOT, "packaging", "tests", "data");
const INSTALL_MS = 300000;

// MOONDUST's folder and its packaged set: OUT of scripts/package.sh.
function moondust(ctx) {
  const mkpackage = path.join(ctx.hostBin, "mkpackage");
  if (!fs.existsSync(mkpackage)) throw new Skip(`the host build has no mkpackage (${mkpackage})`);
  const game = path.join(ctx.work, "game");
  const out = path.join(ctx.work, "package");
  execFileSync(mkpackage, ["--game-folder", path.join(DATA, "moondust.txt"), game], { stdio: ["ignore", "pipe", "pipe"] });
  execFileSync(path.join(ROOT, "scripts", "package.sh"), [path.join(DATA, "moondust.pkg"), game, out], {
    stdio: ["ignore", "pipe", "pipe"],
    timeout: 600000,
  });
  const info = JSON.parse(execFileSync(mkpackage, ["--describe", out], { encoding: "utf8" }));
  return { game, out, info };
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

// The file of a disk folder that DOS opens as NAME, whatever its case.
function onDisk(folder, name) {
  const found = fs.readdirSync(folder).find((f) => f.toUpperCase() === name.toUpperCase());
  check(found !== undefined, `${folder} has no ${name}`);
  return fs.readFileSync(path.join(folder, found));
}

// The set OUT of a package whose folder is GAME, described by INFO (what
// kaldrix-package --describe prints): installed from its images, C: then
// holds the folder's files byte for byte, the checker as built, the check
// as built followed by its record of the package manifest (disk 1's file),
// the list as packaged, and nothing else; then its check says every file
// is whole.
// DOS: the folder of the DOS programs the set was made with.
async function installsFromItsImages(ctx, { game, out, info, listName, dos, unlisted = [] }) {
  const disks = info.disks;
  const images = Array.from({ length: disks }, (_, i) => path.join(out, `disk${i + 1}.img`));
  for (const img of images) check(fs.existsSync(img), `${img} was not made`);
  check(!fs.existsSync(path.join(out, `disk${disks + 1}.img`)), `a disk more than the ${disks} described`);
  const name = info.title.split(" ").map((w) => w[0] + w.slice(1).toLowerCase()).join(" ");
  const dir = info.target.slice(3).replace(/\\/g, "/").toUpperCase();

  const c = freshC(ctx, "c", CONFIG_OK);
  const box = await Box.start({ command: "A:\\INSTALL.EXE", c, images, redirect: true });
  let files;
  try {
    const field = await box.waitScreen(info.target, 60000);
    checkScreen(field, ` ${info.title} INSTALL `, "the packaged installer's dialog");
    await box.key("Enter");
    for (let n = 2; n <= disks; ++n) {
      const prompt = await box.waitScreen(`disk ${n}/${disks}`, INSTALL_MS);
      checkScreen(prompt, `Please inster ${name} disk ${n}/${disks}  into A:`, `the disk-${n} prompt`);
      await box.swap();
      await box.key("Enter");
    }
    const end = await box.waitEnd(INSTALL_MS);
    checkEqual(end.status, 0, "the packaged INSTALL.EXE's exit status (FILES=30: no restart)");
    checkEqual(await box.stdout(), `Install ok ...\r\n${info.play}\r\n`, "the packaged INSTALL.EXE's output");
    files = await box.files("C");
  } finally {
    await box.stop();
  }

  const checkFile = info.check.slice(info.target.length + 1);
  const built = fs.readFileSync(path.join(dos, "KALDRIX.EXE"));
  const disk1Check = onDisk(path.join(out, "disk1"), checkFile);
  check(isCheckWithManifest(disk1Check, built), `disk 1's ${checkFile} is not the DOS programs' check followed by its manifest`);
  const expected = new Map([
    ["CONFIG.SYS", CONFIG_OK],
    [`${dir}/${checkFile}`, disk1Check],
    [`${dir}/TUNESYS.EXE`, fs.readFileSync(path.join(dos, "TUNESYS.EXE"))],
    [`${dir}/${listName}`, fs.readFileSync(path.join(out, listName))],
  ]);
  for (const rel of treeOf(game)) {
    if (unlisted.includes(rel)) continue;
    expected.set(`${dir}/${rel.toUpperCase()}`, fs.readFileSync(path.join(game, rel)));
  }
  const got = new Map([...files].map(([p, bytes]) => [p.toUpperCase(), bytes]));
  checkEqual([...got.keys()].sort(), [...expected.keys()].sort(), "the files on C: after the installation");
  for (const [p, bytes] of expected) check(got.get(p).equals(bytes), `C:\\${p.replace(/\//g, "\\")} is not the packaged file`);

  // The check where it was installed, as its user would run it.
  const count = parseList(expected.get(`${dir}/${listName}`)).length;
  await installedCheck(ctx, files, {
    program: checkFile,
    dir: info.target,
    heading: info.title.split("").join(" "),
    title: info.title,
    count,
  });
}

scenario(
  "package: a second program from its three 720 KB images with a swap at each prompt; its own check finds every file whole",
  async (ctx) => {
    const { game, out, info } = moondust(ctx);
    checkEqual(info.disks, 3, "MOONDUST's disks");
    for (let n = 1; n <= 3; ++n) checkEqual(fs.statSync(path.join(out, `disk${n}.img`)).size, 737280, `the size of disk${n}.img`);
    await installsFromItsImages(ctx, { game, out, info, listName: "MOONDUST.LST", dos: ctx.dosBin });
  },
  ["KALDRIX.EXE", "TUNESYS.EXE"],
);

scenario(
  "kit package: a program packaged by the installed kit without build tools, from its images; its check finds every file whole",
  async (ctx) => {
    const out = process.env.KIT_PACKAGE;
    if (!out)
      throw new Skip("scripts/test-kit.sh names the kit's package in KIT_PACKAGE (with KIT_PACKAGE_FOLDER, " +
                     "KIT_PACKAGE_INFO, KIT_PACKAGE_LIST, KIT_DOS)");
    const info = JSON.parse(fs.readFileSync(process.env.KIT_PACKAGE_INFO, "utf8"));
    const unlisted = (process.env.KIT_PACKAGE_UNLISTED || "").split(" ").filter(Boolean);
    await installsFromItsImages(ctx, {
      game: process.env.KIT_PACKAGE_FOLDER, out, info, listName: process.env.KIT_PACKAGE_LIST, unlisted,
      dos: process.env.KIT_DOS,
    });
  },
  ["KALDRIX.EXE", "TUNESYS.EXE"],
);
