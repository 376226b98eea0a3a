#!/usr/bin/env node
"use strict";
// Runs the scenarios of the DOS programs in DOSBox-X (WebAssembly, in
// Node), each in a Node process of its own. Each prints PASS, FAIL with
// what differed, or SKIP with why; the last line is "N passed, M failed,
// K skipped", and the exit status is 1 when one failed. A crash of the
// emulator inside its WebAssembly module is a failure like any other,
// reported with the functions it happened in.
//   node run.js [--only TEXT] [--list] [--keep] [--repeat N] [--jobs J]
// --repeat runs each chosen scenario N times, --jobs J of the runs at once.

const fs = require("fs");
const path = require("path");
const { spawn } = require("child_process");
const { scenarios, Context, Skip, tempWork } = require("./harness/scenario");

const SKIPPED = 3;

for (const f of fs.readdirSync(path.join(__dirname, "scenarios")).sort()) if (f.endsWith(".js")) require(`./scenarios/${f}`);

const USAGE = "usage: run.js [--only TEXT] [--list] [--keep] [--repeat N] [--jobs J]\n";

function usage() {
  process.stderr.write(USAGE);
  process.exit(2);
}

// One scenario in this process: its lines, and the exit status 0 passed,
// 1 failed, 3 skipped.
async function runOne(s, keep) {
  const work = tempWork("scn");
  const ctx = new Context(work);
  const started = Date.now();
  // The result's line ("PASS", "FAIL", "SKIP"), the lines that say why,
  // the scenario's timings; then its work folder goes.
  const report = (word, details) => {
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    console.log(`${word}  ${s.name}  (${seconds} s)`);
    for (const d of details) console.log(`    ${d.replace(/\n/g, "\n    ")}`);
    for (const t of ctx.timings) console.log(`    ${t}`);
    if (keep) console.log(`    kept ${work}`);
    else fs.rmSync(work, { recursive: true, force: true });
  };
  // The emulator's own crash ends this process from one of its callbacks,
  // outside the scenario's await: report it under the scenario's name.
  const crashed = (e) => {
    const wasm = e instanceof WebAssembly.RuntimeError;
    report("FAIL", [`${wasm ? "DOSBox-X crashed inside its WebAssembly module" : "the scenario's process failed"}: ${describeCrash(e)}`]);
    process.exit(1);
  };
  process.on("uncaughtException", crashed);
  process.on("unhandledRejection", crashed);
  try {
    const missing = s.needs.filter((n) => !fs.existsSync(ctx.program(n)));
    if (missing.length) throw new Skip(`the DOS build lacks ${missing.join(", ")} (cmake --preset dos && cmake --build --preset dos)`);
    await s.fn(ctx);
    report("PASS", []);
    return 0;
  } catch (e) {
    if (e instanceof Skip) {
      report("SKIP", [`(${e.message})`]);
      return SKIPPED;
    }
    report("FAIL", [String(e && e.stack && !e.constructor.name.startsWith("Check") ? e.stack : e.message)]);
    return 1;
  }
}

// The emulator module's function names, from the symbol map the package
// ships beside it ("index:name" lines).
function wasmSymbols() {
  try {
    const map = path.join(path.dirname(require.resolve("emulators")), "wdosbox-x.js.symbols");
    const names = new Map();
    for (const line of fs.readFileSync(map, "latin1").split("\n")) {
      const at = line.indexOf(":");
      if (at > 0) names.set(Number(line.slice(0, at)), line.slice(at + 1).replace(/\(.*$/, ""));
    }
    return names;
  } catch {
    return new Map();
  }
}

// "RuntimeError: ... in DOS_CloseFile < DOS_Terminate < DOS_21Handler":
// the error and the first functions of its stack by name where known.
function describeCrash(e) {
  const text = String((e && e.message) || e);
  const name = (e && e.constructor && e.constructor.name) || "Error";
  const frames = [...String((e && e.stack) || "").matchAll(/wasm-function\[(\d+)\]/g)].map((m) => Number(m[1]));
  if (!frames.length) return `${name}: ${text}`;
  const names = wasmSymbols();
  const shown = frames.slice(0, 3).map((n) => names.get(n) || `wasm-function[${n}]`);
  return `${name}: ${text}, in ${shown.join(" < ")}`;
}

async function main() {
  const args = process.argv.slice(2);
  let only = null;
  let keep = false;
  let list = false;
  let one = null;
  let repeat = 1;
  let jobs = 1;
  const count = (text) => {
    const n = Number(text);
    if (!Number.isInteger(n) || n < 1) usage();
    return n;
  };
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === "--only" && i + 1 < args.length) only = args[++i];
    else if (args[i] === "--keep") keep = true;
    else if (args[i] === "--list") list = true;
    else if (args[i] === "--one" && i + 1 < args.length) one = Number(args[++i]);
    else if (args[i] === "--repeat" && i + 1 < args.length) repeat = count(args[++i]);
    else if (args[i] === "--jobs" && i + 1 < args.length) jobs = count(args[++i]);
    else if (args[i] === "--help" || args[i] === "-h") {
      process.stdout.write(USAGE);
      return 0;
    }
    else usage();
  }
  if (one !== null) {
    if (!Number.isInteger(one) || !scenarios[one]) usage();
    return runOne(scenarios[one], keep);
  }
  const chosen = scenarios.map((s, index) => ({ s, index })).filter(({ s }) => only === null || s.name.includes(only));
  if (list) {
    for (const { s } of chosen) console.log(s.name);
    return 0;
  }
  // Each scenario in a Node process of its own: an emulator session that
  // restarted its machine can only be paused, not ended (Box.stop), and the
  // process's end is what takes it away, before it can disturb the next.
  // A run's lines are printed together when it ends.
  const runs = chosen.flatMap((c) => Array(repeat).fill(c));
  const counts = { passed: 0, failed: 0, skipped: 0 };
  const runChild = ({ s, index }) =>
    new Promise((resolve) => {
      const child = spawn(process.execPath, [__filename, "--one", String(index), ...(keep ? ["--keep"] : [])], {
        stdio: ["ignore", "pipe", "pipe"],
      });
      const output = [];
      child.stdout.on("data", (d) => output.push(d));
      child.stderr.on("data", (d) => output.push(d));
      child.on("close", (status, signal) => {
        process.stdout.write(Buffer.concat(output));
        if (status === 0) counts.passed++;
        else if (status === SKIPPED) counts.skipped++;
        else {
          counts.failed++;
          if (status !== 1) console.log(`FAIL  ${s.name}  (its process ended ${signal ? `by ${signal}` : `with status ${status}`})`);
        }
        resolve();
      });
    });
  let next = 0;
  const worker = async () => {
    while (next < runs.length) await runChild(runs[next++]);
  };
  await Promise.all(Array.from({ length: Math.min(jobs, runs.length) }, worker));
  console.log(`${counts.passed} passed, ${counts.failed} failed, ${counts.skipped} skipped`);
  return counts.failed ? 1 : 0;
}

main().then(
  (status) => process.exit(status),
  (e) => {
    console.error(`run.js: ${e.stack || e}`);
    process.exit(1);
  },
);
