// The installer page in a real browser (Debian's chromium, headless, driven
// by puppeteer-core), as a person uses it with the keyboard alone: the
// dialog, Enter, the prompt for disk 2, the disk control, "Install ok ...",
// the restart, the check of the installed game and a fresh start. Each step
// leaves a screenshot in build/web-shots/. Needs build/web/ (scripts/web.sh
// --build-only) and chromium on PATH or in CHROME_PATH.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { repo, site, origin, foreignRequests, startBrowser, stopBrowser, openPage, shoot, shootPc, screen, waitScreen,
         waitStatus, assertNoEscapes, state, driveC } from "./browser.mjs";

before(async () => {
    assert.ok(fs.existsSync(path.join(site, "index.html")), `${site} is not built: run scripts/web.sh --build-only`);
    await startBrowser(site, path.join(repo, "build", "web-shots"));
});

after(stopBrowser);

// The status line at each step of an installation, as the page words it.
const SAYS = {
    path: "The installer asks where to put the program: Enter takes the path in its field.",
    disk2: "The installer asks for disk 2: put it into A: (the button, or F8), then press a key on the PC.",
    disk2In: "Disk 2 is in drive A: press a key on the PC to go on.",
    installed: "The program is installed and C:\\CONFIG.SYS corrected: a key on the PC restarts it.",
    restarted: "The PC has restarted with the corrected CONFIG.SYS. Check the installed program now.",
    checking: "KALDRIX.EXE compares every installed file with the disks' list and shows its verdict on the PC's " +
              "screen; a key there ends it.",
    checked: "The check has ended: KALDRIX.EXE's verdict is on the PC's screen.",
    nothing: "The installer has ended; nothing was installed.",
};

// Types TEXT on the PC as a person does, Shift held for a capital and for
// ':' (the emulator takes keys, not characters).
async function typeOnPc(page, text) {
    for (const ch of text) {
        const shifted = ch === ":" ? "Semicolon" : /[A-Z]/.test(ch) ? `Key${ch}` : null;
        if (!shifted) {
            await page.keyboard.press(ch);
            continue;
        }
        await page.keyboard.down("Shift");
        await page.keyboard.press(shifted);
        await page.keyboard.up("Shift");
    }
}

// DOSBox-X's own welcome box, which must not show on the PC's screen.
const BANNER = /Welcome to|HAVE FUN|DOSBox-X|jsdos|js-dos/;

test("a person installs the game with the keyboard, checks it and starts again", { timeout: 600000 }, async (t) => {
    const { page, seen } = await openPage({ width: 1100, height: 820 });

    await t.test("the page loads and the installer's dialog appears", async () => {
        assert.equal(await page.$eval("#no-wasm", (e) => e.hidden), true);
        await waitScreen(page, / KALDRIX INSTALL [\s\S]*C:\\KALDRIX/);
        await waitStatus(page, SAYS.path);
        const s = await state(page);
        assert.deepEqual([s.disk, s.shown, s.pressed, s.focus, s.checkDisabled],
                         [1, "disk 1", ["true", "false"], "pc", true]);
        const c = await driveC(page);
        assert.deepEqual(c, { names: ["CONFIG.SYS"], config: "FILES=10\r\n" });
        await assertNoEscapes(page);
        await shoot(page, "01-dialog");
        await shootPc(page, "pc-dialog");
        assert.deepEqual(seen.errors, []);
    });

    await t.test("Enter takes the path; the installer asks for disk 2", async () => {
        await page.keyboard.press("Enter");
        await waitScreen(page, "Please inster Kaldrix disk 2/2  into A:");
        await waitStatus(page, SAYS.disk2);
        assert.equal((await state(page)).checkDisabled, true);
        await shoot(page, "02-disk-2-prompt");
        await shootPc(page, "pc-disk-2-prompt");
    });

    // A key that reached the installer with disk 2 in A: would let it go on
    // unpacking; the prompt still standing a moment later shows it did not.
    const promptStays = async () => {
        await new Promise((resolve) => setTimeout(resolve, 1500));
        const rows = await screen(page);
        assert.ok(rows?.join("\n").includes("Please inster Kaldrix disk 2/2  into A:"), rows?.join("\n"));
    };

    await t.test("F8 changes the disk from the PC's keyboard; the key stays with the page", async () => {
        await page.keyboard.press("F8");
        let s = await state(page);
        assert.deepEqual([s.disk, s.shown, s.pressed, s.focus], [2, "disk 2", ["false", "true"], "pc"]);
        await waitStatus(page, SAYS.disk2In);
        await promptStays();
        await page.keyboard.press("F8");
        s = await state(page);
        assert.deepEqual([s.disk, s.shown, s.pressed], [1, "disk 1", ["true", "false"]]);
        await waitStatus(page, SAYS.disk2);
    });

    await t.test("the disk control puts disk 2 into A: from the keyboard", async () => {
        await page.keyboard.press("F9");  // leaves the PC for the disk control
        assert.equal((await state(page)).focus, "disk-2");
        await page.keyboard.press("Space");
        const s = await state(page);
        assert.deepEqual([s.disk, s.shown, s.pressed], [2, "disk 2", ["false", "true"]]);
        await promptStays();  // Space pressed the button, not a key of the PC
        await waitStatus(page, SAYS.disk2In);
        await shoot(page, "03-disk-2-in-a");
        await page.keyboard.down("Shift");
        await page.keyboard.press("Tab");
        await page.keyboard.press("Tab");
        await page.keyboard.up("Shift");
        assert.equal((await state(page)).focus, "pc");
    });

    await t.test("a key goes on; the installer ends with \"Install ok ...\"", async () => {
        await page.keyboard.press("Space");
        const text = await waitScreen(page, "Install ok ...", 120000);
        assert.match(text, /Preset any key to REBOOT\./);
        await waitStatus(page, SAYS.installed);
        assert.equal((await state(page)).checkDisabled, false);
        await shoot(page, "04-install-ok");
    });

    await t.test("a key restarts the PC with the corrected CONFIG.SYS", async () => {
        await page.keyboard.press("Enter");
        const text = await waitScreen(page, "The PC has restarted.");
        assert.doesNotMatch(text, BANNER);
        assert.match(text, /^The PC is starting: C: is its hard disk, disk 1 is in A:\./m);
        await waitStatus(page, SAYS.restarted);
        const s = await state(page);
        assert.deepEqual([s.phase, s.disk, s.shown, s.checkDisabled], ["restarted", 1, "disk 1", false]);
        const c = await driveC(page);
        const files = Number(/FILES\s*=\s*(\d+)/i.exec(c.config)?.[1]);
        assert.ok(files >= 20, `CONFIG.SYS after the restart: ${JSON.stringify(c.config)}`);
        assert.ok(c.names.includes("KALDRIX/KALDRIX.EXE"), c.names.join(" "));
        await assertNoEscapes(page);
        await shoot(page, "05-restarted");
    });

    await t.test("the check button runs KALDRIX.EXE, which finds every file whole", async () => {
        await page.keyboard.press("F9");
        await page.keyboard.press("Tab");
        assert.equal((await state(page)).focus, "check");
        await page.keyboard.press("Enter");
        const text = await waitScreen(page, /KALDRIX is installed and whole: \d+ files checked\./, 90000);
        assert.doesNotMatch(text, /missing|wrong size|damaged/);
        assert.match(text, /Checking the installation in C:\\KALDRIX /);
        await waitStatus(page, SAYS.checking);
        await shoot(page, "06-check");
    });

    await t.test("a key ends the check; the status line says so", async () => {
        await page.focus("#pc");
        await page.keyboard.press("Space");
        await waitScreen(page, /The check has ended\./);
        await waitStatus(page, SAYS.checked);
        assert.equal((await state(page)).checkDisabled, true);
    });

    await t.test("starting again gives a clean C: and the installer anew", async () => {
        await page.focus("#start-again");
        await page.keyboard.press("Enter");
        await page.waitForFunction(() => window.kaldrixPc.mode === "install" && window.kaldrixPc.ci, { timeout: 30000 });
        await waitScreen(page, " KALDRIX INSTALL ");
        const c = await driveC(page);
        assert.deepEqual(c, { names: ["CONFIG.SYS"], config: "FILES=10\r\n" });
        await waitStatus(page, SAYS.path);
        const s = await state(page);
        assert.deepEqual([s.disk, s.shown, s.checkDisabled], [1, "disk 1", true]);
        await shoot(page, "07-started-again");
    });

    await t.test("Esc at the path: nothing installed, nothing to check", async () => {
        await page.focus("#pc");
        await page.keyboard.press("Escape");
        const text = await waitScreen(page, "The installer has ended.");
        assert.doesNotMatch(text, BANNER);
        await waitStatus(page, SAYS.nothing);
        assert.equal((await state(page)).checkDisabled, true);
        assert.deepEqual((await driveC(page)).names, ["CONFIG.SYS"]);
    });

    await t.test("no console error, and every request stayed on this machine", () => {
        assert.deepEqual(seen.errors, []);
        assert.deepEqual(foreignRequests(seen), []);
        assert.ok(seen.requests.some((u) => u.endsWith("/emulators/wdosbox-x.wasm")));
    });
    await page.close();
});

test("a game installed under a typed path is found there after the restart and checked there",
     { timeout: 300000 }, async () => {
    const { page, seen } = await openPage({ width: 1100, height: 820 });
    await waitScreen(page, / KALDRIX INSTALL [\s\S]*C:\\KALDRIX/);
    await page.focus("#pc");
    await page.keyboard.press("End");
    for (let i = 0; i < "C:\\KALDRIX".length; ++i) await page.keyboard.press("Backspace");
    await typeOnPc(page, "c:\\Games\\Kal");
    await waitScreen(page, "PATH: c:\\Games\\Kal");
    await page.keyboard.press("Enter");
    await waitScreen(page, "Please inster Kaldrix disk 2/2  into A:", 60000);
    await page.keyboard.press("F8");
    await waitStatus(page, SAYS.disk2In);
    await page.keyboard.press("Space");
    await waitScreen(page, "Install ok ...", 120000);
    await waitStatus(page, SAYS.installed);
    await page.keyboard.press("Enter");
    const restarted = await waitScreen(page, "The PC has restarted.");
    assert.doesNotMatch(restarted, /KALDRIX INSTALL/, "the installer ran again after the restart");
    await waitStatus(page, SAYS.restarted);
    assert.ok((await driveC(page)).names.includes("GAMES/KAL/KALDRIX.EXE"));
    await page.click("#check");
    const text = await waitScreen(page, /KALDRIX is installed and whole: \d+ files checked\./, 90000);
    assert.match(text, /Checking the installation in C:\\GAMES\\KAL /);
    await waitStatus(page, SAYS.checking);
    assert.deepEqual(seen.errors, []);
    await page.close();
});

test("the page stays readable at 800 px wide and on a phone held sideways", async () => {
    for (const [name, viewport] of [["08-width-800", { width: 800, height: 600 }],
                                    ["09-phone-sideways", { width: 844, height: 390, isMobile: true, hasTouch: true,
                                                            deviceScaleFactor: 2 }]]) {
        const { page, seen } = await openPage(viewport);
        await waitScreen(page, " KALDRIX INSTALL ");
        const layout = await page.evaluate(() => {
            const box = (id) => document.getElementById(id).getBoundingClientRect();
            return { scrollWidth: document.documentElement.scrollWidth, width: innerWidth, height: innerHeight,
                     pc: box("pc").toJSON(), disk2: box("disk-2").toJSON() };
        });
        assert.ok(layout.scrollWidth <= layout.width, `${name}: the page is ${layout.scrollWidth} px wide`);
        assert.ok(layout.pc.right <= layout.width && layout.pc.width >= 0.5 * Math.min(layout.width, 640),
                  `${name}: the PC is at ${JSON.stringify(layout.pc)}`);
        assert.ok(layout.pc.height <= layout.height, `${name}: the PC is taller than the screen`);
        assert.ok(layout.disk2.width > 0 && layout.disk2.right <= layout.width, `${name}: the disk control is off screen`);
        await shoot(page, name);
        assert.deepEqual(seen.errors, []);
        await page.close();
    }
});

test("the images and the ZIP are offered with the SHA-256 of the files served", async () => {
    const { page, seen } = await openPage({ width: 1000, height: 700 });
    const rows = await page.$$eval("#downloads tbody tr", (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
    const served = { "disk1.img": "disks/disk1.img", "disk2.img": "disks/disk2.img",
                     "kaldrix-disks.zip": await page.$eval("#zip-link", (a) => a.getAttribute("href")) };
    assert.deepEqual(rows.map((r) => r[0]), Object.keys(served));
    for (const [name, bytes, sha256] of rows) {
        const body = Buffer.from(await (await fetch(`${origin}/${served[name]}`)).arrayBuffer());
        assert.deepEqual([bytes, sha256], [String(body.length), crypto.createHash("sha256").update(body).digest("hex")],
                         name);
    }
    const listing = execFileSync("unzip", ["-Z1", path.join(site, served["kaldrix-disks.zip"])], { encoding: "utf8" });
    for (const entry of ["kaldrix-disks/disk1.img", "kaldrix-disks/disk2.img", "kaldrix-disks/SHA256SUMS"])
        assert.ok(listing.split("\n").includes(entry), `the ZIP lacks ${entry}`);
    for (const folder of ["kaldrix-disks/disk1/", "kaldrix-disks/disk2/"])
        assert.ok(listing.split("\n").some((e) => e.startsWith(folder) && e !== folder), `the ZIP has no files in ${folder}`);
    assert.deepEqual(seen.errors, []);
    await page.close();
});

test("a browser without WebAssembly is told so plainly", async () => {
    const { page, seen } = await openPage({ width: 1000, height: 700 },
                                          (p) => p.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; }));
    const shown = await page.evaluate(() => ({
        message: document.getElementById("no-wasm").hidden ? "" : document.getElementById("no-wasm").textContent,
        pcHidden: document.getElementById("pc-area").hidden,
    }));
    assert.match(shown.message, /cannot run WebAssembly/);
    assert.equal(shown.pcHidden, true);
    assert.ok(!seen.requests.some((u) => u.includes("/emulators/")), "the emulator was loaded anyway");
    await shoot(page, "10-no-webassembly");
    assert.deepEqual(seen.errors, []);
    await page.close();
});
