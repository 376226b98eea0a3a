// Starts the installer page over and over and counts the starts whose PC
// never shows the installer's dialog, the browser test's first wait (60 s).
// JOBS chromium processes run side by side, each with one page at a time
// as the browser test has it: a page that is not its browser's front tab
// is hidden, and the player pauses the PC of a hidden page. Each failed
// start is printed with the page's line above the PC, the errors of the
// page and of the emulator's worker (WebAssembly frames named from the
// symbol map the emulators package ships), and what the PC's console got.
// Needs build/web/ (scripts/web.sh --build-only) and chromium.
//   node web/tests/starts.mjs [--starts N] [--jobs J]
// The exit status is 1 when a start failed.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { learnGlyphs } from "./screen.mjs";
import { webDir, site, startServer, launchChromium, pcScreen, pageFailure } from "./browser.mjs";

const DIALOG = " KALDRIX INSTALL ";
const WAIT_MS = 60000;
const USAGE = "usage: node web/tests/starts.mjs [--starts N] [--jobs J]\n";

function options(args) {
    const chosen = { starts: 100, jobs: 8 };
    if (args.some((a) => a === "--help" || a === "-h")) {
        process.stdout.write(USAGE);
        process.exit(0);
    }
    for (let i = 0; i < args.length; i += 2) {
        const name = args[i].replace(/^--/, "");
        const value = Number(args[i + 1]);
        if (!(name in chosen) || !Number.isInteger(value) || value < 1) {
            process.stderr.write(USAGE);
            process.exit(2);
        }
        chosen[name] = value;
    }
    return chosen;
}

// The emulator's function names by index ("index:name" lines).
function wasmNames() {
    const names = new Map();
    const map = path.join(webDir, "node_modules", "emulators", "dist", "wdosbox-x.js.symbols");
    for (const line of fs.readFileSync(map, "latin1").split("\n")) {
        const at = line.indexOf(":");
        if (at > 0) names.set(`$func${line.slice(0, at)}`, line.slice(at + 1).replace(/\(.*$/, ""));
    }
    return names;
}

// "unreachable in device_CON::Write < DOS_Device::Write < ...": an
// uncaught exception of the worker, its first frames by name.
function describeException(details, names) {
    const frames = (details.stackTrace?.callFrames || []).slice(0, 6)
        .map((f) => names.get(f.functionName) || f.functionName || "?");
    const text = details.exception?.description?.split("\n")[0] || details.text;
    return frames.length ? `${text} in ${frames.join(" < ")}` : text;
}

// One start on a new page of BROWSER: {ok, ms, ...what went wrong}.
async function startOnce(browser, origin, glyphs, names) {
    const page = await browser.newPage();
    const errors = [];
    page.on("console", (m) => { if (m.type() === "error") errors.push(`console: ${m.text()}`); });
    page.on("pageerror", (e) => errors.push(`page: ${e.message}`));
    page.on("workercreated", (worker) => {
        worker.on("console", (m) => { if (m.type() === "error") errors.push(`worker console: ${m.text()}`); });
        worker.client.on("Runtime.exceptionThrown", (e) =>
            errors.push(`worker: ${describeException(e.exceptionDetails, names)}`));
    });
    const started = Date.now();
    try {
        await page.setViewport({ width: 800, height: 600 });
        await page.goto(`${origin}/`, { waitUntil: "load" });
        let rows = null;
        while (Date.now() - started < WAIT_MS) {
            rows = (await pcScreen(page, glyphs)) ?? rows;
            if (rows?.join("\n").includes(DIALOG)) return { ok: true, ms: Date.now() - started };
            await new Promise((resolve) => setTimeout(resolve, 300));
        }
        const output = await page.evaluate(() => window.kaldrixPc.output);
        const screen = rows ? rows.map((r) => r.trimEnd()).filter(Boolean).join(" | ") : "";
        return { ok: false, ms: Date.now() - started, failure: await pageFailure(page), errors, output, screen };
    } finally {
        await page.close();
    }
}

async function main() {
    const { starts, jobs } = options(process.argv.slice(2));
    if (!fs.existsSync(path.join(site, "index.html"))) throw new Error(`${site} is not built: run scripts/web.sh --build-only`);
    const glyphs = await learnGlyphs(webDir);
    const names = wasmNames();
    const { child: server, origin } = await startServer();
    const profiles = fs.mkdtempSync(path.join(os.tmpdir(), "kaldrix-starts-"));
    const browsers = [];
    const results = [];
    let next = 0;
    try {
        for (let j = 0; j < Math.min(jobs, starts); ++j) browsers.push(await launchChromium(path.join(profiles, String(j))));
        await Promise.all(browsers.map(async (browser) => {
            while (next < starts) {
                const n = ++next;
                const r = await startOnce(browser, origin, glyphs, names);
                results.push(r);
                if (r.ok) continue;
                console.log(`start ${n}: no dialog within ${WAIT_MS / 1000} s`);
                if (r.failure) console.log(`    the page says: ${r.failure}`);
                for (const e of r.errors) console.log(`    ${e.slice(0, 400)}`);
                console.log(`    console: ${JSON.stringify(r.output.slice(0, 200))}`);
                console.log(`    screen: ${r.screen.slice(0, 400) || "(blank)"}`);
            }
        }));
    } finally {
        await Promise.all(browsers.map((b) => b.close().catch(() => {})));
        server.kill();
        fs.rmSync(profiles, { recursive: true, force: true });
    }
    const failed = results.filter((r) => !r.ok).length;
    const times = results.filter((r) => r.ok).map((r) => r.ms).sort((a, b) => a - b);
    const median = times.length ? `; the dialog came after ${(times[times.length >> 1] / 1000).toFixed(1)} s ` +
                                  `(median), ${(times[times.length - 1] / 1000).toFixed(1)} s at most` : "";
    console.log(`${results.length} starts, ${browsers.length} side by side: ${failed} without the installer's dialog${median}`);
    return failed ? 1 : 0;
}

main().then((status) => process.exit(status), (error) => {
    console.error(`starts: ${error.message}`);
    process.exit(1);
});
