// A package's page in a real browser (Debian's chromium, headless), as its
// author tries it: the page names the package and has a button for each of
// its disks; the installer from its images, each later disk put in with F8
// at its prompt, "Install ok ...", the restart with CONFIG.SYS corrected,
// and the check button, whose check finds every file whole.
//   PACKAGE_PAGE=DIR|URL node --test web/tests/package.test.mjs
// DIR: a page built by scripts/web.sh --package OUT --build-only --out DIR
// (or the kit's kaldrix-web); URL: a page already served. Screenshots go to
// PACKAGE_SHOTS (default build/package-shots/).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { repo, foreignRequests, startBrowser, stopBrowser, openPage, shoot, waitScreen, waitStatus, assertNoEscapes,
         state, driveC } from "./browser.mjs";

const where = process.env.PACKAGE_PAGE;
const shots = process.env.PACKAGE_SHOTS || path.join(repo, "build", "package-shots");

before(async () => {
    assert.ok(where, "PACKAGE_PAGE names no page (a built page's folder or its address)");
    await startBrowser(where, shots);
});

after(stopBrowser);

test("the package's page installs it from its images and its check finds every file whole", { timeout: 900000 },
     async (t) => {
    const { page, seen } = await openPage({ width: 1100, height: 820 });
    const pkg = await page.$eval("#package", (e) => JSON.parse(e.textContent));
    const disks = pkg.disks.length;
    const name = pkg.title.split(" ").map((w) => w[0] + w.slice(1).toLowerCase()).join(" ");

    await t.test("the page names the package and has a button for each disk", async () => {
        assert.match(await page.title(), new RegExp(`^${pkg.title}: `));
        assert.equal(await page.$eval("h1", (e) => e.textContent), `${pkg.title} installation`);
        const buttons = await page.$$eval("#drive-a button", (bs) => bs.map((b) => b.textContent));
        assert.deepEqual(buttons, pkg.disks.map((_, i) => `Disk ${i + 1}`));
        await waitScreen(page, ` ${pkg.title} INSTALL `);
        await waitScreen(page, pkg.target);
        await shoot(page, "01-dialog");
    });

    await t.test("Enter takes the default target; each later disk goes in with F8 at its prompt", async () => {
        await page.keyboard.press("Enter");
        for (let n = 2; n <= disks; ++n) {
            await waitScreen(page, `Please inster ${name} disk ${n}/${disks}  into A:`, 300000);
            // However quickly the disk before unpacked, the status line
            // names the disk asked for, and then that it is in A:.
            await waitStatus(page, `The installer asks for disk ${n}: put it into A: (the button, or F8), then ` +
                                   "press a key on the PC.");
            await shoot(page, `02-disk-${n}-prompt`);
            await page.keyboard.press("F8");
            const s = await state(page);
            assert.deepEqual([s.disk, s.shown, s.focus], [n, `disk ${n}`, "pc"]);
            await waitStatus(page, `Disk ${n} is in drive A: press a key on the PC to go on.`);
            await page.keyboard.press("Enter");
        }
        const text = await waitScreen(page, "Install ok ...", 300000);
        assert.match(text, /Preset any key to REBOOT\./);
        await assertNoEscapes(page);
        await shoot(page, "03-install-ok");
    });

    await t.test("a key restarts the PC with the corrected CONFIG.SYS", async () => {
        await page.keyboard.press("Enter");
        await waitScreen(page, "The PC has restarted.", 120000);
        const c = await driveC(page);
        assert.ok(Number(/FILES\s*=\s*(\d+)/i.exec(c.config)?.[1]) >= 20, c.config);
        assert.equal((await state(page)).checkDisabled, !pkg.check);
        await shoot(page, "04-restarted");
    });

    if (pkg.check) {
        await t.test(`the check button runs ${pkg.check.program}, which finds every file whole`, async () => {
            await page.focus("#check");
            await page.keyboard.press("Enter");
            const text = await waitScreen(page, new RegExp(`${pkg.title} is installed and whole: \\d+ files? checked\\.`),
                                          120000);
            assert.doesNotMatch(text, /missing|wrong size|damaged/);
            await shoot(page, "05-check");
        });
    }

    await t.test("no console error, and every request stayed on the page's machine", () => {
        assert.deepEqual(seen.errors, []);
        assert.deepEqual(foreignRequests(seen), []);
    });
    await page.close();
});
