// The installer in a web page: a DOSBox-X PC (the js-dos player over the
// emulators core) with C: on a fresh folder and A: on the package's floppy
// images, a disk control for A:, and buttons that check the installed
// program or start again from a clean C:. What the page names of the
// package (its title, disks, default target, check) is the JSON of the
// "package" script element, which the page's builder writes. Every file it
// loads comes from this page's own folder.
"use strict";

(() => {
    const PACKAGE = JSON.parse(document.getElementById("package").textContent);
    // The fresh hard disk: a CONFIG.SYS whose FILES is too low, so the
    // installer has to correct it and restart the PC.
    const FRESH_CONFIG_SYS = "FILES=10\r\n";
    const DISK_IMAGES = PACKAGE.disks;
    // The checker the installer copies last: once it stands in the default
    // target, the installation ran to its end.
    const INSTALLED = `${PACKAGE.target}\\TUNESYS.EXE`;

    // Lines the start-up batch writes; the page follows the PC by them.
    const SAYS_STARTING = "The PC is starting";
    const SAYS_INSTALLER_DONE = "The installer has ended.";
    const SAYS_RESTARTED = "The PC has restarted.";
    const SAYS_CHECK_DONE = "The check has ended.";
    const SAYS_NO_GAME = "is not there: install the program first.";

    const $ = (id) => document.getElementById(id);
    const el = {
        pcArea: $("pc-area"),
        pc: $("pc"),
        status: $("pc-status"),
        failure: $("failure"),
        diskInA: $("disk-in-a"),
        diskButtons: DISK_IMAGES.map((_, i) => $(`disk-${i + 1}`)),
        check: $("check"),
        startAgain: $("start-again"),
    };

    // The running PC. Read by the browser tests (and handy in the console).
    const pc = {
        ci: null,       // the emulator's command interface once it runs
        disk: 1,        // the disk in A:
        mode: null,     // "install" or "check"
        phase: "starting",
        output: "",     // what DOS wrote through its console, for the markers
        player: null,
        session: 0,
    };
    window.kaldrixPc = pc;

    let images = null;  // the floppy images, fetched once

    function say(text) { el.status.textContent = text; }

    function fail(text) {
        el.failure.textContent = text;
        el.failure.hidden = false;
        say("The PC has stopped.");
    }

    function showDisk() {
        el.diskInA.textContent = `disk ${pc.disk}`;
        el.diskButtons.forEach((b, i) => b.setAttribute("aria-pressed", String(i + 1 === pc.disk)));
    }

    // DOSBox-X's start-up banner stays on: without it the shell's first
    // console write (a clear screen) now and then traps inside this core.
    function dosboxConf(batch) {
        return ["[sdl]", "autolock=false", "[cpu]", "cycles=max",
                "[autoexec]", ...batch, ""].join("\n");
    }

    // The start-up batch. DOSBox-X runs it again when the PC restarts, so
    // the install run only starts the installer while C: has no installed
    // program yet.
    function startBatch(mode) {
        const mount = ["@echo off", "mount c c", `imgmount a ${DISK_IMAGES.join(" ")} -t floppy`,
                       `echo ${SAYS_STARTING}: C: is its hard disk, disk 1 is in A:.`, "c:"];
        if (mode === "install")
            return [...mount, `if exist ${INSTALLED} goto restarted`, "A:\\INSTALL.EXE",
                    `echo ${SAYS_INSTALLER_DONE}`, "goto end", ":restarted",
                    `echo ${SAYS_RESTARTED} C:\\CONFIG.SYS now reads:`, "type C:\\CONFIG.SYS", "echo.",
                    PACKAGE.check ? "echo Check the program with the button \"Check the installed program\"."
                                  : "echo The program is installed.", ":end"];
        const { dir, program } = PACKAGE.check;
        const path = `${dir}\\${program}`;
        return [...mount, `if not exist ${path} goto none`, `cd ${dir.slice(2)}`, program,
                `echo ${SAYS_CHECK_DONE}`, "goto end", ":none", `echo ${path} ${SAYS_NO_GAME}`, ":end"];
    }

    // The images as fetched; each PC gets copies, since starting a PC hands
    // its files' buffers over to the emulator's worker.
    async function fetchImages() {
        images ??= await Promise.all(DISK_IMAGES.map(async (name) => {
            const answer = await fetch(`disks/${name}`);
            if (!answer.ok) throw new Error(`${name} could not be loaded (HTTP ${answer.status})`);
            return { path: name, contents: new Uint8Array(await answer.arrayBuffer()) };
        }));
        return images.map((image) => ({ path: image.path, contents: image.contents.slice() }));
    }

    // Every file of the running PC's C: as {path, contents}, paths under c/.
    async function readDriveC(ci) {
        const tree = await ci.fsTree();
        const root = (tree.nodes || []).find((n) => n.name === "c");
        const files = [];
        const walk = async (node, path) => {
            for (const child of node.nodes || []) {
                const childPath = `${path}/${child.name}`;
                if (child.nodes === null) files.push({ path: childPath, contents: await ci.fsReadFile(childPath) });
                else await walk(child, childPath);
            }
        };
        if (root) await walk(root, "c");
        return files;
    }

    function freshDriveC() { return [{ path: "c/CONFIG.SYS", contents: new TextEncoder().encode(FRESH_CONFIG_SYS) }]; }

    // Follows the batch's lines: a restart puts disk 1 back in A: (the
    // batch mounts the images anew), the end of the installer enables the check.
    function onDosOutput(session, text) {
        if (session !== pc.session) return;
        const before = pc.output.length;
        pc.output += text;
        // A line counts once: only where it ends in the text just arrived.
        const arrived = (line) => pc.output.indexOf(line, Math.max(0, before - line.length + 1)) !== -1;
        if (arrived(SAYS_STARTING)) {
            pc.disk = 1;
            showDisk();
        }
        if (pc.mode === "install" && arrived(SAYS_RESTARTED)) {
            pc.phase = "restarted";
            say(PACKAGE.check ? "The PC has restarted with the corrected CONFIG.SYS. Check the installed program now."
                              : "The PC has restarted with the corrected CONFIG.SYS.");
            el.check.disabled = !PACKAGE.check;
        } else if (pc.mode === "install" && arrived(SAYS_INSTALLER_DONE)) {
            pc.phase = "installer-ended";
            say("The installer has ended.");
            el.check.disabled = !PACKAGE.check;
        } else if (pc.mode === "check" && arrived(SAYS_CHECK_DONE)) {
            pc.phase = "checked";
            say("The check has ended: its verdict is on the PC's screen.");
        } else if (pc.mode === "check" && arrived(SAYS_NO_GAME)) {
            pc.phase = "no-game";
            say("C: holds no installed program to check: start again and install it.");
        }
    }

    async function stopPlayer() {
        const player = pc.player;
        pc.player = null;
        pc.ci = null;
        if (!player) return;
        // The player's stop ends the emulator, but its promise need not
        // settle once the machine is gone; the next PC does not wait for it.
        const stopped = player.stop().catch(() => {});
        await Promise.race([stopped, new Promise((resolve) => setTimeout(resolve, 1500))]);
    }

    // Starts a new PC: "install" runs the installer on the C: given, "check"
    // runs the installed program's check on it.
    async function start(mode, driveC) {
        const session = ++pc.session;
        setBusy(true);
        try {
            const disks = await fetchImages();
            await stopPlayer();
            el.failure.hidden = true;
            pc.mode = mode;
            pc.phase = "starting";
            pc.output = "";
            pc.disk = 1;
            showDisk();
            el.check.disabled = true;
            say(mode === "install" ? "Starting the PC: the installer comes up in a moment."
                                   : "Starting the PC with the installed C: to check the program.");
            const screen = document.createElement("div");
            screen.className = "player";
            el.pc.replaceChildren(screen);
            pc.player = Dos(screen, {
                dosboxConf: dosboxConf(startBatch(mode)),
                jsdosConf: { version: "8" },
                initFs: [...disks, ...driveC],
                pathPrefix: new URL("emulators/", document.baseURI).href,
                backend: "dosboxX",
                backendLocked: true,
                kiosk: true,
                // A count-down of one second rather than autoStart: a second
                // player on the page is ready before autoStart is applied and
                // would wait for a click; the count-down starts it either way.
                countDownStart: 1,
                noCursor: true,
                renderAspect: "4/3",
                onEvent: (event, ci) => {
                    if (event !== "ci-ready" || session !== pc.session) return;
                    pc.ci = ci;
                    pc.phase = mode === "install" ? "installing" : "checking";
                    ci.events().onStdout((text) => onDosOutput(session, text));
                    say(mode === "install" ? "The installer is running."
                                           : `${PACKAGE.check.program} is checking the installed program.`);
                },
            });
            pc.player.setNoCloud(true);
            el.pc.focus();
        } catch (error) {
            fail(`The PC could not start: ${error.message}`);
        } finally {
            setBusy(false);
        }
    }

    function setBusy(busy) {
        el.startAgain.disabled = busy;
        el.diskButtons.forEach((b) => { b.disabled = busy; });
        if (busy) el.check.disabled = true;
    }

    // As a person swaps floppies: DOSBox-X's swap puts the next image of the
    // drive's list into A: (after the last, the first again), as often as it
    // takes to reach the disk asked for.
    function putDisk(disk) {
        if (!pc.ci || disk === pc.disk) return;
        const swaps = (disk - pc.disk + DISK_IMAGES.length) % DISK_IMAGES.length;
        for (let i = 0; i < swaps; ++i) pc.ci.sendBackendEvent({ type: "wc-trigger-event", event: "hand_swapimg" });
        pc.disk = disk;
        showDisk();
        say(`Disk ${disk} is now in drive A.`);
    }

    async function check() {
        if (!pc.ci) return;
        setBusy(true);
        say("Copying the installed C: into a new PC for the check ...");
        let driveC;
        try {
            driveC = await readDriveC(pc.ci);
        } catch (error) {
            setBusy(false);
            fail(`C: could not be read from the PC: ${error.message}`);
            return;
        }
        await start("check", driveC);
    }

    // Keys go to the PC (the player listens on the window) unless the focus
    // is on one of the page's own controls; F8 and F9 are the page's.
    function onKey(event) {
        const down = event.type === "keydown";
        if (event.key === "F8" || event.key === "F9") {
            event.preventDefault();
            event.stopPropagation();
            if (!down || event.repeat) return;
            // F8 the next disk; F9 to the disk control, on the next disk's button.
            const next = pc.disk % DISK_IMAGES.length + 1;
            if (event.key === "F8") putDisk(next);
            else el.diskButtons[next - 1].focus();
            return;
        }
        const target = event.target;
        const onPage = target instanceof Element && target !== document.body &&
                       target !== document.documentElement && !el.pcArea.contains(target);
        if (onPage) event.stopPropagation();
    }

    function init() {
        showDisk();
        if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
            $("no-wasm").hidden = false;
            el.pcArea.hidden = true;
            document.querySelectorAll("#controls button").forEach((b) => { b.disabled = true; });
            return;
        }
        if (typeof window.Dos !== "function") {
            fail("The DOS player (js-dos/js-dos.js) did not load.");
            return;
        }
        window.addEventListener("keydown", onKey, true);
        window.addEventListener("keyup", onKey, true);
        // A click with the pointer gives the keyboard back to the PC, so the key
        // the installer waits for goes to it; from the keyboard the focus stays.
        el.diskButtons.forEach((b) => b.addEventListener("click", (event) => {
            putDisk(Number(b.dataset.disk));
            if (event.detail > 0) el.pc.focus();
        }));
        // An error nobody caught (the emulator's core stopping among them) is
        // said on the page instead of leaving a still screen.
        window.addEventListener("error", (event) => {
            fail(`The emulated PC stopped: ${String(event.message).replace(/\.$/, "")}. "Start again from a clean C:" starts a new one.`);
            el.startAgain.disabled = false;
        });
        el.check.addEventListener("click", check);
        el.startAgain.addEventListener("click", () => start("install", freshDriveC()));
        start("install", freshDriveC());
    }

    init();
})();
