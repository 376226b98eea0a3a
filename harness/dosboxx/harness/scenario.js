"use strict";
// What scenarios are made of: registration, the context a scenario gets
// (the repository's builds, fresh folders, the host programs), and checks
// that fail with a message naming what differed.

const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync, spawnSync } = require("child_process");

const ROOT = path.resolve(__dirname, "..", "..", "..");
const scenarios = [];

class Skip extends Error {}
class CheckFailed extends Error {}

// NAME: what the scenario shows; needs: files of the DOS build it runs.
function scenario(name, fn, needs = []) {
  scenarios.push({ name, fn, needs });
}

function check(ok, message) {
  if (!ok) throw new CheckFailed(message);
}

function checkEqual(actual, expected, what) {
  const a = Buffer.isBuffer(actual) ? actual.toString("latin1") : actual;
  const e = Buffer.isBuffer(expected) ? expected.toString("latin1") : expected;
  check(JSON.stringify(a) === JSON.stringify(e), `${what}: expected ${JSON.stringify(e)}, got ${JSON.stringify(a)}`);
}

function checkScreen(scr, text, what) {
  check(scr.contains(text), `${what}: ${JSON.stringify(text)} is not on the screen:\n${scr.text()}`);
}

class Context {
  constructor(work) {
    this.work = work;
    this.dosBin = path.join(ROOT, "build-dos", "bin");
    this.dosDisks = path.join(ROOT, "build-dos", "disks");
    this.hostBin = path.join(ROOT, "build", "bin");
    this.timings = [];
  }

  program(name) {
    return path.join(this.dosBin, name);
  }

  // A fresh folder in the scenario's work folder.
  folder(name) {
    const dir = path.join(this.work, name);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    return dir;
  }

  // The DOS disk set's two images, checked to carry this DOS build's
  // installer (a stale set would test old programs).
  images() {
    const imgs = [1, 2].map((n) => path.join(this.dosDisks, `disk${n}.img`));
    for (const img of imgs) if (!fs.existsSync(img)) throw new Skip(`${img} is not built (build/bin/mkdisks --dos ${this.dosDisks})`);
    const onDisk = mtype(imgs[0], "INSTALL.EXE");
    check(onDisk.equals(fs.readFileSync(this.program("INSTALL.EXE"))),
      `disk1.img's INSTALL.EXE is not the DOS build's (rebuild: build/bin/mkdisks --dos ${this.dosDisks})`);
    return imgs;
  }

  // Runs a host program of the build on an emulated machine (PC_* drives)
  // with a key script; {status, stdout}.
  runHost(program, args, drives, keys) {
    const env = { ...process.env, PC_KEYS_TEXT: keys };
    for (const [drive, dir] of Object.entries(drives)) env[`PC_${drive}`] = Array.isArray(dir) ? dir.join(":") : dir;
    const exe = path.join(this.hostBin, program);
    if (!fs.existsSync(exe)) throw new Skip(`the host build has no ${program} (${exe})`);
    const done = spawnSync(exe, args, { env, stdio: ["ignore", "pipe", "pipe"], timeout: 120000 });
    return { status: done.status, stdout: done.stdout.toString("latin1") };
  }

  // Prints a timing line beside the scenario's result.
  time(what, seconds) {
    this.timings.push(`${what}: ${seconds.toFixed(1)} s`);
  }
}

const MTOOLS_ENV = { ...process.env, MTOOLS_SKIP_CHECK: "1" };

// A file of a FAT image, through mtools.
function mtype(image, name) {
  return execFileSync("mtype", ["-i", image, `::${name}`], { env: MTOOLS_ENV, maxBuffer: 1 << 24 });
}

// A fresh 1.44 MB image holding FILES (DOS name -> bytes), in that order.
function makeImage(image, label, files, dir) {
  fs.rmSync(image, { force: true });
  execFileSync("mformat", ["-C", "-f", "1440", "-v", label, "-i", image, "::"], { env: MTOOLS_ENV });
  // No name is on a fresh image yet: replacing is adding.
  for (const [name, bytes] of Object.entries(files)) replaceInImage(image, name, bytes, dir);
}

// IMAGE with its file NAME (DOS name) replaced by BYTES, through mtools;
// DIR holds the file on its way in.
function replaceInImage(image, name, bytes, dir) {
  const src = path.join(dir, `src-${name}`);
  fs.writeFileSync(src, bytes);
  execFileSync("mcopy", ["-o", "-i", image, src, `::${name}`], { env: MTOOLS_ENV });
  fs.rmSync(src);
}

function tempWork(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `dosboxx-${name}-`));
}

module.exports = {
  scenario, scenarios, check, checkEqual, checkScreen, Context, Skip, CheckFailed, mtype, makeImage, replaceInImage, tempWork, ROOT,
};
