// What the browser tests and the start-up repeat run share: the page's
// folder served on a free port, Debian's chromium headless through
// puppeteer-core with a new empty profile, pages that record their
// requests and console errors, and the PC's screen read as text from the
// emulator's screenshots (screen.mjs).
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { learnGlyphs, readScreen } from "./screen.mjs";

export const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
export const repo = path.dirname(webDir);
export const site = path.join(repo, "build", "web");

// Chromium from CHROME_PATH, or the first on PATH.
export function findChromium() {
    const candidates = process.env.CHROME_PATH
        ? [process.env.CHROME_PATH]
        : (process.env.PATH || "").split(":").flatMap((dir) => ["chromium", "chromium-browser"].map((n) => path.join(dir, n)));
    const found = candidates.find((file) => {
        try { fs.accessSync(file, fs.constants.X_OK); return true; } catch { return false; }
    });
    if (!found) throw new Error("no chromium: install Debian's chromium or set CHROME_PATH");
    return found;
}

// serve.py on the page's folder WHERE (build/web unless given) and a free
// port: {child, origin}. Its request log (standard error) is kept only to
// say why it stopped.
export function startServer(where = site) {
    const child = spawn("python3", [path.join(webDir, "serve.py"), where, "0"], { stdio: ["ignore", "pipe", "pipe"] });
    let errors = "";
    child.stderr.on("data", (d) => { errors = (errors + d).slice(-4000); });
    return new Promise((resolve, reject) => {
        child.stdout.once("data", (d) => resolve({ child, origin: new URL(d.toString().trim()).origin }));
        child.once("exit", (code) => reject(new Error(`the server stopped (status ${code}): ${errors.trim()}`)));
    });
}

// Headless chromium on the empty profile folder PROFILE.
export function launchChromium(profile) {
    const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync"];
    if (process.getuid?.() === 0) args.push("--no-sandbox");
    return puppeteer.launch({ executablePath: findChromium(), headless: true, userDataDir: profile, args });
}

// The PC's screen on PAGE as 25 rows of text, read from the emulator's
// screenshot with GLYPHS (learnGlyphs); null while the PC has no text
// screen to show.
export async function pcScreen(page, glyphs) {
    const shot = await page.evaluate(async () => {
        const ci = window.kaldrixPc.ci;
        if (!ci) return null;
        let image;
        try { image = await ci.screenshot(); } catch { return null; }
        const seen = new Map();
        const bytes = new Uint8Array(image.width * image.height);
        for (let i = 0, p = 0; p < bytes.length; i += 4, ++p) {
            const rgb = (image.data[i] << 16) | (image.data[i + 1] << 8) | image.data[i + 2];
            if (!seen.has(rgb)) seen.set(rgb, seen.size & 255);
            bytes[p] = seen.get(rgb);
        }
        let text = "";
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return { width: image.width, height: image.height, data: btoa(text) };
    });
    if (!shot || shot.width % 80 || shot.height % 25) return null;
    if (shot.width / 80 !== glyphs.cellWidth || shot.height / 25 !== glyphs.cellHeight) return null;
    const pixels = new Uint8Array(Buffer.from(shot.data, "base64"));
    return readScreen({ width: shot.width, height: shot.height, pixels }, glyphs);
}

// The line the page shows above the PC when the PC stopped, or "".
export const pageFailure = (page) =>
    page.$eval("#failure", (e) => (e.hidden ? "" : e.textContent)).catch(() => "");

// One browser session of a test file: its server, browser, profile, glyphs
// and screenshot folder.
let server, browser, profile, glyphs, shots;
export let origin;

// Serves WHERE (a built page's folder; or an http address of a page served
// already, taken as it is) and starts the browser; screenshots go to
// SHOTSDIR, made afresh.
export async function startBrowser(where, shotsDir) {
    shots = shotsDir;
    fs.rmSync(shots, { recursive: true, force: true });
    fs.mkdirSync(shots, { recursive: true });
    glyphs = await learnGlyphs(webDir);
    if (/^https?:\/\//.test(where)) {
        origin = new URL(where).origin;
    } else {
        if (!fs.existsSync(path.join(where, "index.html"))) throw new Error(`${where} holds no built page`);
        const started = await startServer(where);
        server = started.child;
        origin = started.origin;
    }
    profile = fs.mkdtempSync(path.join(os.tmpdir(), "kaldrix-web-profile-"));
    browser = await launchChromium(profile);
}

export async function stopBrowser() {
    await browser?.close();
    server?.kill();
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
}

// A page that records every request and every console error it meets.
export async function openPage(viewport, prepare) {
    const page = await browser.newPage();
    const seen = { requests: [], errors: [] };
    page.on("request", (r) => seen.requests.push(r.url()));
    page.on("console", (m) => { if (m.type() === "error") seen.errors.push(m.text()); });
    page.on("pageerror", (e) => seen.errors.push(e.message));
    await page.setViewport(viewport);
    if (prepare) await prepare(page);
    await page.goto(`${origin}/`, { waitUntil: "load" });
    return { page, seen };
}

// The requests of SEEN (openPage's) that went anywhere but the page's own
// server, a blob: or a data: address.
export const foreignRequests = (seen) =>
    seen.requests.filter((u) => !u.startsWith(`${origin}/`) && !u.startsWith("blob:") && !u.startsWith("data:"));

export async function shoot(page, name) { await page.screenshot({ path: path.join(shots, `${name}.png`) }); }
// The PC's screen alone (the README's picture of the dialog comes from it).
export async function shootPc(page, name) {
    await (await page.$("#pc")).screenshot({ path: path.join(shots, `${name}.png`) });
}

// The PC's screen as 25 rows of text.
export const screen = (page) => pcScreen(page, glyphs);

// Waits until the PC's screen shows WANTED (a string or a pattern). A
// timeout says what the screen shows and, when the PC stopped, the page's
// line that says why.
export async function waitScreen(page, wanted, timeoutMs = 60000) {
    const deadline = Date.now() + timeoutMs;
    let last = null;
    for (;;) {
        last = (await screen(page)) ?? last;
        const text = last ? last.join("\n") : "";
        if (last && (typeof wanted === "string" ? text.includes(wanted) : wanted.test(text))) return text;
        if (Date.now() > deadline) {
            const failure = await pageFailure(page);
            throw new Error(`the PC's screen did not show ${wanted} within ${timeoutMs / 1000} s` +
                            `${failure ? ` (the page says: ${failure})` : ""}; it shows:\n${text}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 300));
    }
}

// Waits until the status line under the PC reads WANTED (a string or a
// pattern); the page updates it from what it sees of the PC.
export async function waitStatus(page, wanted, timeoutMs = 15000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
        const text = await page.$eval("#pc-status", (e) => e.textContent);
        if (typeof wanted === "string" ? text === wanted : wanted.test(text)) return text;
        if (Date.now() > deadline)
            throw new Error(`the status line did not read ${wanted} within ${timeoutMs / 1000} s; it reads: ${text}`);
        await new Promise((resolve) => setTimeout(resolve, 200));
    }
}

// No escape sequence on the PC's console since the page started it: the
// core's handler of them can trap part way (the shell's own clear screen
// at each start among them), so the page's PC runs without ANSI.SYS and
// nothing it runs writes one.
export async function assertNoEscapes(page) {
    const written = await page.evaluate(() => window.kaldrixPc.output);
    if (/\x1b/.test(written))
        throw new Error(`an escape sequence on the console: ${JSON.stringify(written.slice(0, 200))}`);
}

export const state = (page) => page.evaluate(() => ({
    disk: window.kaldrixPc.disk,
    phase: window.kaldrixPc.phase,
    shown: document.getElementById("disk-in-a").textContent,
    pressed: [...document.querySelectorAll("#drive-a button")].map((b) => b.getAttribute("aria-pressed")),
    focus: document.activeElement?.id || document.activeElement?.tagName,
    checkDisabled: document.getElementById("check").disabled,
}));

export const driveC = (page) => page.evaluate(async () => {
    const ci = window.kaldrixPc.ci;
    const tree = await ci.fsTree();
    const c = tree.nodes.find((n) => n.name === "c");
    const names = [];
    const walk = (node, at) => (node.nodes || []).forEach((n) => (n.nodes === null ? names.push(at + n.name)
                                                                                   : walk(n, `${at}${n.name}/`)));
    walk(c, "");
    return { names, config: new TextDecoder().decode(await ci.fsReadFile("c/CONFIG.SYS")) };
});
