"use strict";
// One DOSBox-X session (the emulators package's WebAssembly build, run in
// this Node process): C: on a folder, A: on floppy images, the command run
// from a start-up batch, keys typed, the screen read back as text, the
// next disk put into A: by DOSBox-X's own disk swap, and the folders read
// back when it is over.
//
// The session's files live in the emulator's in-memory file system: C/
// (the C: folder), A/ (the images) and Y/ (the harness's drive: the batch,
// the calibration program and the command's redirected output), so the
// drives under test hold only what the scenario put there.

const fs = require("fs");
const path = require("path");
const { namedKey, charKey } = require("./keys");
const { paintCharset } = require("./comprog");
const screen = require("./screen");

require("emulators");
const emulators = globalThis.emulators;
emulators.pathPrefix = path.join(path.dirname(require.resolve("emulators")), "/");
// The package builds screenshots as browser ImageData objects.
if (globalThis.ImageData === undefined) {
  globalThis.ImageData = class {
    constructor(data, width, height) {
      Object.assign(this, { data, width, height });
    }
  };
}

const CALIBRATION_ROW = 10;
const KEY_HOLD_MS = 40;
const SHOT_GAP_MS = 90;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class BoxError extends Error {}

// Host folder -> [{path: "C/REL/PATH", contents}] for every file below it.
function folderFiles(dir, prefix) {
  const out = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    const rel = `${prefix}/${entry.name}`;
    if (entry.isDirectory()) out.push(...folderFiles(full, rel));
    else if (entry.isFile()) out.push({ path: rel, contents: new Uint8Array(fs.readFileSync(full)) });
    else throw new BoxError(`${full} is neither a file nor a folder`);
  }
  return out;
}

// The batch the session runs: the calibration program, then the command
// from its drive and folder, then the command's exit status on the
// console as "#EXIT n" (a ladder of IF ERRORLEVEL, highest first). After
// a restart the start-up runs it again: it then runs nothing.
function runBatch({ command, cwd, redirect }) {
  const lines = ["@echo off", "if exist y:\\ran.txt goto end", "echo ran > y:\\ran.txt", "y:\\glyphs.com", "echo #START"];
  const m = /^([A-Za-z]):(.*)$/.exec(cwd);
  if (!m) throw new BoxError(`cwd ${cwd} names no drive`);
  lines.push(`${m[1]}:`);
  if (m[2]) lines.push(`cd ${m[2]}`);
  lines.push(redirect ? `${command} > y:\\stdout.txt` : command);
  for (let n = 255; n >= 0; --n) lines.push(`if errorlevel ${n} goto s${n}`);
  for (let n = 255; n >= 0; --n) lines.push(`:s${n}`, `echo #EXIT ${n}`, "goto end");
  lines.push(":end", "");
  return lines.join("\r\n");
}

function dosboxConf({ cycles, cMount, images }) {
  const imgs = images.map((_, i) => `A/disk${i + 1}.img`).join(" ");
  return [
    "[sdl]",
    "autolock=false",
    "[dosbox]",
    "memsize=16",
    "[cpu]",
    `cycles=${cycles}`,
    "[autoexec]",
    "echo #BOOT",
    "mount y Y",
    `mount c C ${cMount}`.trimEnd(),
    ...(images.length ? [`imgmount a ${imgs} -t floppy`] : []),
    "y:\\run.bat",
    "",
  ].join("\n");
}

class Box {
  // Boots DOSBox-X and runs COMMAND in CWD once the screen reader has
  // learned the glyphs. c: host folder copied in as C:; images: floppy
  // image files for A: (the first in the drive); cycles: "max" or a fixed
  // figure; cMount: options of C:'s mount; redirect: the command's
  // standard output to a file (Box.stdout()).
  static async start({ command, c, images = [], cwd = "C:\\", cycles = "max", cMount = "", redirect = false }) {
    const box = new Box();
    const files = [
      ...folderFiles(c, "C"),
      ...images.map((img, i) => ({ path: `A/disk${i + 1}.img`, contents: new Uint8Array(fs.readFileSync(img)) })),
      { path: "Y/GLYPHS.COM", contents: paintCharset(0xb800, CALIBRATION_ROW) },
      { path: "Y/RUN.BAT", contents: new TextEncoder().encode(runBatch({ command, cwd, redirect })) },
      { dosboxConf: dosboxConf({ cycles, cMount, images }), jsdosConf: { version: "8" } },
    ];
    box.ci = await emulators.dosboxXNode(files);
    box.ci.events().onStdout((m) => box.console.push(...m.split(/\r?\n/)));
    box.ci.events().onExit(() => {
      box.exited = true;
    });
    try {
      await box.until(() => box.boots() >= 1, 30000, "DOSBox-X to start");
      await box.calibrate();
    } catch (e) {
      await box.stop();
      throw e;
    }
    box.commandStarted = Date.now();
    return box;
  }

  constructor() {
    this.console = [];
    this.exited = false;
    this.glyphs = null;
    this.lastScreen = null;
  }

  // Seconds since the command started (after the start-up and the
  // calibration).
  commandSeconds() {
    return (Date.now() - this.commandStarted) / 1000;
  }

  // Start-ups seen on the console: more than one means the machine restarted.
  boots() {
    return this.console.filter((l) => l.trim() === "#BOOT").length;
  }

  consoleText() {
    return this.console.join("\n");
  }

  async until(test, timeoutMs, what) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const value = await test();
      if (value) return value;
      if (this.exited) throw new BoxError(`DOSBox-X ended while waiting for ${what}`);
      if (Date.now() > end) throw new BoxError(`timed out after ${timeoutMs / 1000} s waiting for ${what}${this.lastSeen()}`);
      await sleep(50);
    }
  }

  lastSeen() {
    const tail = this.console.filter((l) => l.trim()).slice(-5).join("\n");
    const scr = this.lastScreen ? `\nlast screen:\n${this.lastScreen.text()}` : "";
    return `\nlast console lines:\n${tail}${scr}`;
  }

  async shot() {
    const img = await this.ci.screenshot();
    return screen.Shot.fromRgba(img.width, img.height, img.data);
  }

  // Learns the glyphs from the calibration program's screen: two frames a
  // moment apart that give the same table (a frame taken while the
  // characters were being painted would give another), then lets the
  // program end with a key.
  async calibrate() {
    const learn = async () => {
      let shot;
      try {
        shot = await this.shot();
      } catch (e) {
        if (/No frame/.test(e.message)) return null; // the emulator has drawn nothing yet
        throw e;
      }
      const glyphs = new screen.Glyphs(shot.cellSize());
      try {
        glyphs.learn(shot, CALIBRATION_ROW, 0x000000);
      } catch (e) {
        if (e instanceof screen.ScreenError) return null;
        throw e;
      }
      return glyphs;
    };
    const same = (a, b) => a.exact.size === b.exact.size && [...a.exact].every(([bits, code]) => b.exact.get(bits) === code);
    await this.until(
      async () => {
        const first = await learn();
        if (!first) return false;
        await sleep(SHOT_GAP_MS);
        const second = await learn();
        if (!second || !same(first, second)) return false;
        this.glyphs = second;
        return true;
      },
      20000,
      "the character set to learn the glyphs from",
    );
    await this.key("Enter");
    await this.waitConsole("#START", 10000);
  }

  // The screen as text; null while it is changing between shots.
  async readScreen() {
    const shots = [];
    for (let i = 0; i < 3; ++i) {
      if (i) await sleep(SHOT_GAP_MS);
      shots.push(await this.shot());
    }
    try {
      this.lastScreen = screen.read(shots, this.glyphs);
      return this.lastScreen;
    } catch (e) {
      if (e instanceof screen.ScreenError) return null;
      throw e;
    }
  }

  // The screen once TEXT (a string, or a RegExp tried on each row) stands
  // on it.
  async waitScreen(text, timeoutMs = 60000) {
    const found = (s) => (text instanceof RegExp ? s.rows.some((r) => text.test(r)) : s.contains(text));
    return this.until(
      async () => {
        const s = await this.readScreen();
        return s && found(s) ? s : null;
      },
      timeoutMs,
      text instanceof RegExp ? String(text) : JSON.stringify(text),
    );
  }

  async press(code, modifiers = []) {
    for (const m of modifiers) {
      this.ci.sendKeyEvent(m, true);
      await sleep(KEY_HOLD_MS);
    }
    this.ci.sendKeyEvent(code, true);
    await sleep(KEY_HOLD_MS);
    this.ci.sendKeyEvent(code, false);
    await sleep(KEY_HOLD_MS);
    for (const m of [...modifiers].reverse()) {
      this.ci.sendKeyEvent(m, false);
      await sleep(KEY_HOLD_MS);
    }
  }

  // A key by name ("Enter", "Esc", "F4", "Ctrl-Home", "x").
  async key(name) {
    const k = namedKey(name);
    await this.press(k.code, k.modifiers);
  }

  async type(text) {
    for (const ch of text) {
      const k = charKey(ch);
      await this.press(k.code, k.shift ? [namedKey("Shift").code] : []);
    }
  }

  // The next image of A:'s list into the drive (after the last, the
  // first again): DOSBox-X's own "Swap disk" event, as its menu or key
  // would send it.
  async swap() {
    // The emulator logs every such event on the console; not ours to show.
    const log = console.log;
    console.log = (...args) => {
      if (!(typeof args[0] === "string" && args[0].startsWith("backend event"))) log(...args);
    };
    try {
      this.ci.sendBackendEvent({ type: "wc-trigger-event", event: "hand_swapimg" });
      await sleep(200);
    } finally {
      console.log = log;
    }
  }

  // Once LINE stands alone on a line of the console output.
  async waitConsole(line, timeoutMs = 60000) {
    await this.until(() => this.console.some((l) => l.trim() === line), timeoutMs, `${JSON.stringify(line)} on the console`);
  }

  // The command's end: {status} from the batch, or {rebooted: true} when
  // the machine started again instead.
  async waitEnd(timeoutMs = 60000) {
    const result = await this.until(
      () => {
        for (const l of this.console) {
          const m = /^#EXIT (\d+)$/.exec(l.trim());
          if (m) return { status: Number(m[1]), rebooted: false };
        }
        return this.boots() > 1 ? { status: null, rebooted: true } : null;
      },
      timeoutMs,
      "the command to end",
    );
    result.seconds = this.commandSeconds();
    return result;
  }

  // Every file below the emulator's folder PREFIX ("C", "Y"): relative
  // path (as DOS named it) -> Buffer.
  async files(prefix) {
    const tree = await this.ci.fsTree();
    const out = new Map();
    const walk = async (node, rel) => {
      for (const child of node.nodes || []) {
        const p = rel ? `${rel}/${child.name}` : child.name;
        if (child.nodes !== null) await walk(child, p);
        else out.set(p, Buffer.from(await this.ci.fsReadFile(`${prefix}/${p}`)));
      }
    };
    const top = (tree.nodes || []).find((n) => n.name === prefix);
    if (top) await walk(top, "");
    return out;
  }

  // The redirected standard output of the command ("" when none).
  async stdout() {
    const files = await this.files("Y");
    const out = files.get("STDOUT.TXT") || files.get("stdout.txt");
    return out ? out.toString("latin1") : "";
  }

  // Ends the session. After a restart of the machine the emulator's exit
  // crashes inside the WebAssembly module (memory access out of bounds),
  // so such a session is only paused: it stays idle until the process
  // ends.
  async stop() {
    if (this.ci && !this.exited) {
      if (this.boots() > 1) this.ci.pause();
      else await this.ci.exit();
    }
    this.exited = true;
  }
}

module.exports = { Box, BoxError, sleep };
