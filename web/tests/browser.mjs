// What the browser test and the start-up repeat run share: the page's
// server on a free port, Debian's chromium headless with a profile of its
// own, and the PC's screen of a page read back as text.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { readScreen } from "./screen.mjs";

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

// serve.py on build/web and a free port: {child, origin}. Its request log
// (standard error) is kept only to say why it stopped.
export function startServer() {
    const child = spawn("python3", [path.join(webDir, "serve.py"), site, "0"], { stdio: ["ignore", "pipe", "pipe"] });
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
