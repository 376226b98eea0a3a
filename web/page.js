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

    // Lines the start-up batch writes; the page follows the PC by them, and
    // between them by the program the PC runs and the files on its C:.
    const SAYS_STARTING = "The PC is starting";
    const SAYS_INSTALLER_DONE = "The installer has ended.";
    const SAYS_RESTARTED = "The PC has restarted.";
    const SAYS_CHECK_DONE = "The check has ended.";
    const SAYS_NO_GAME = "is not there: install the program first.";
    // The batch deletes this file of its own drive (Y:, not the PC's C:) on
    // the first start; DOSBox-X runs the batch again after a restart, which
    // then finds it gone.
    const FIRST_START_MARK = "y/FIRST";
    // The installed program: the checker the installer copies last, and the
    // tools' log, which the installer deletes only once the installation is
    // complete. The check, when the package has one, lies below the folder
    // the program was installed to as it lies below the default target.
    const INSTALLED_MARK = "TUNESYS.EXE";
    const INSTALL_LOG = "INSTALL.LOG";
    const CHECK_BELOW = PACKAGE.check ? PACKAGE.check.dir.slice(PACKAGE.target.length) : "";
    const WATCH_MS = 400;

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
        output: "",     // what the PC's shell wrote, for the markers
        player: null,
        session: 0,
        seen: null,     // what the watch has seen of this PC: newSeen()
    };
    window.kaldrixPc = pc;

    let images = null;  // the floppy images, fetched once

    function say(text) { if (el.status.textContent !== text) el.status.textContent = text; }

    // What the page knows of the running PC beyond the batch's lines.
    function newSeen() {
        return {
            program: null,      // the program it runs, once seen twice running
            sampled: null,      // the last sample, which may be a moment's
            unpacked: 0,        // the highest disk unpacked, 0 for none yet: see watch
            logAt: null,        // the folder of the tools' log, once there
            logThere: false,
            game: null,         // the installed program's folder: {fs, dos}
            configFixed: false, // C:\CONFIG.SYS is not the fresh one any more
        };
    }

    // "c/GAMES/KAL" as DOS names it: "C:\GAMES\KAL".
    const dosPath = (fsPath) => fsPath.replace(/^c(\/|$)/, "C:\\").replace(/\//g, "\\");

    // The folders of C: with the files each holds: {path: Set of names}.
    function foldersOf(tree) {
        const folders = new Map();
        const walk = (node, at) => {
            const names = new Set();
            folders.set(at, names);
            for (const child of node.nodes || []) {
                if (child.nodes === null) names.add(child.name.toUpperCase());
                else walk(child, `${at}/${child.name}`);
            }
        };
        const c = (tree.nodes || []).find((n) => n.name === "c");
        if (c) walk(c, "c");
        return folders;
    }

    // Whether FOLDERS hold the file PATH (backslashes, below the folder AT),
    // whatever the case of its folders' names.
    function holds(folders, at, path) {
        const parts = path.split("\\");
        const name = parts.pop();
        const folder = [at, ...parts].join("/").toUpperCase();
        return [...folders].some(([f, names]) => f.toUpperCase() === folder && names.has(name));
    }

    // The installed program: the shallowest folder holding the checker and no
    // tools' log (a run that failed leaves its log).
    function installedGame(folders) {
        const found = [...folders].filter(([, names]) => names.has(INSTALLED_MARK) && !names.has(INSTALL_LOG))
            .map(([at]) => at).sort((a, b) => a.split("/").length - b.split("/").length || a.localeCompare(b));
        return found.length ? { fs: found[0], dos: dosPath(found[0]) } : null;
    }

    // The status line: what the PC is doing now, as far as the page can
    // tell, and what the person can do next.
    function describe() {
        const seen = pc.seen;
        const program = seen.program;
        const checker = PACKAGE.check ? PACKAGE.check.program : "";
        const last = DISK_IMAGES.length;
        if (pc.phase === "stopped") return "The PC has stopped.";
        if (pc.mode === "check") {
            if (pc.phase === "starting") return "Starting a PC with the installed C: to check the program.";
            if (pc.phase === "checked") return `The check has ended: ${checker}'s verdict is on the PC's screen.`;
            if (pc.phase === "no-game") return "C: holds no installed program to check: start again and install it.";
            if (program === checker.replace(/\.(EXE|COM)$/, ""))
                return `${checker} compares every installed file with the disks' list and shows its verdict ` +
                       "on the PC's screen; a key there ends it.";
            return `The PC is starting ${checker}.`;
        }
        const checkNow = PACKAGE.check ? " Check the installed program now." : "";
        if (pc.phase === "starting") return "Starting the PC: the installer comes up in a moment.";
        if (pc.phase === "restarted")
            return seen.game ? `The PC has restarted with the corrected CONFIG.SYS.${checkNow}` : "The PC has restarted.";
        if (pc.phase === "installer-ended") {
            if (seen.game)
                return `The installer has ended: the program is in ${seen.game.dos}.` +
                       (PACKAGE.check ? " Check it with the button." : "");
            if (seen.logThere)
                return `The installer has ended without installing the program; its log is ` +
                       `${dosPath(seen.logAt)}\\${INSTALL_LOG}.`;
            return "The installer has ended; nothing was installed.";
        }
        if (seen.game)
            return seen.configFixed
                ? "The program is installed and C:\\CONFIG.SYS corrected: a key on the PC restarts it."
                : "The program is installed.";
        if (program !== "INSTALL" && program !== "HOPTO" && program !== "XPAND")
            return "The PC is starting the installer.";
        if (!seen.logAt) return "The installer asks where to put the program: Enter takes the path in its field.";
        if (program === "HOPTO") return "The installer is making the program's directories.";
        if (program === "XPAND") return `The installer is unpacking the archives of disk ${pc.disk}.`;
        // Back from the extractor with the log still there: between two
        // archives only for a moment, so at a prompt or a failure.
        if (seen.unpacked === last)
            return "The installer has stopped: the PC's screen says why, and a key there ends it.";
        if (seen.unpacked > 0) {
            const next = seen.unpacked + 1;
            return pc.disk === next ? `Disk ${next} is in drive A: press a key on the PC to go on.`
                                    : `The installer asks for disk ${next}: put it into A: (the button, or F8), ` +
                                      "then press a key on the PC.";
        }
        return "The installer is copying the program files from disk 1.";
    }

    // Brings the status line and the check button up to date.
    function show() {
        say(describe());
        el.check.disabled = pc.busy || pc.mode !== "install" || !pc.seen.game || !PACKAGE.check;
    }

    // Looks at the PC every moment while its session lasts: the program it
    // runs (a program counts once two looks in a row found it: a tool's
    // moment between two others does not) and the folders of its C:. A disk
    // counts as unpacked once one look found the extractor running with it
    // in A:, or once the last file its archives install is in the target
    // (PACKAGE.unpacked): a disk can unpack between two looks. A disk 1
    // with no archive is done once the checker, copied last, is there. The
    // page keeps only the highest disk unpacked, all the status line needs.
    async function watch(session) {
        while (session === pc.session && pc.ci) {
            const ci = pc.ci;
            const seen = pc.seen;
            try {
                const sample = String(await ci.getRunningProgram()).toUpperCase().replace(/\.(EXE|COM)$/, "");
                if (sample === seen.sampled) seen.program = sample;
                seen.sampled = sample;
                if (sample === "XPAND") seen.unpacked = Math.max(seen.unpacked, pc.disk);
                const folders = foldersOf(await ci.fsTree());
                const log = [...folders].find(([, names]) => names.has(INSTALL_LOG));
                if (log) seen.logAt = log[0];
                if (seen.logAt) {
                    PACKAGE.unpacked.forEach((mark, i) => {
                        const there = mark ? holds(folders, seen.logAt, mark)
                                           : i === 0 && holds(folders, seen.logAt, INSTALLED_MARK);
                        if (there) seen.unpacked = Math.max(seen.unpacked, i + 1);
                    });
                }
                seen.logThere = Boolean(log);
                seen.game = installedGame(folders);
                if (seen.game && !seen.configFixed) {
                    const config = new TextDecoder().decode(await ci.fsReadFile("c/CONFIG.SYS"));
                    seen.configFixed = config !== FRESH_CONFIG_SYS;
                }
            } catch {
                // The PC is going away or restarting: the next look tells.
            }
            if (session !== pc.session) return;
            show();
            await new Promise((resolve) => setTimeout(resolve, WATCH_MS));
        }
    }

    function fail(text) {
        el.failure.textContent = text;
        el.failure.hidden = false;
        pc.phase = "stopped";
        say("The PC has stopped.");
    }

    function showDisk() {
        el.diskInA.textContent = `disk ${pc.disk}`;
        el.diskButtons.forEach((b, i) => b.setAttribute("aria-pressed", String(i + 1 === pc.disk)));
    }

    // DOSBox-X's own welcome banner is off: the PC's screen shows only what
    // the batch and the programs write, after a restart too.
    //
    // Its ANSI.SYS emulation is off as well. Without the banner the shell
    // clears the screen with an escape sequence (ESC [2J) before the batch,
    // and this core's handler of that sequence homes the cursor through a
    // nested INT 10h call that can yield to JavaScript part way, from
    // functions not built to be paused: now and then, more often on a busy
    // machine, the core traps there ("unreachable" in device_CON::Write <
    // ... < DOS_Shell::Prepare) and the screen stays blank. Without ANSI.SYS
    // the shell writes no such sequence, and the console prints every byte
    // through INT 29h, a path that can be paused safely.
    function dosboxConf(batch) {
        return ["[sdl]", "autolock=false", "[dosbox]", "startbanner=false", "[dos]", "ansi.sys=false",
                "[cpu]", "cycles=max", "[autoexec]", ...batch, ""].join("\n");
    }

    // The start-up batch. DOSBox-X runs it again when the PC restarts, so
    // the install run starts the installer on the first start only; the
    // check run starts the package's check in the folder the program is in.
    // It writes no escape sequence and runs no CLS (an escape sequence
    // too): see dosboxConf.
    function startBatch(mode, game) {
        const mount = ["@echo off", "mount -q c c", "mount -q y y", `imgmount a ${DISK_IMAGES.join(" ")} -t floppy`,
                       `echo ${SAYS_STARTING}: C: is its hard disk, disk 1 is in A:.`, "c:"];
        const mark = FIRST_START_MARK.replace("y/", "Y:\\");
        if (mode === "install")
            return [...mount, `if not exist ${mark} goto restarted`, `del ${mark}`, "A:\\INSTALL.EXE",
                    `echo ${SAYS_INSTALLER_DONE}`, "goto end", ":restarted",
                    `echo ${SAYS_RESTARTED} C:\\CONFIG.SYS now reads:`, "type C:\\CONFIG.SYS", "echo.",
                    PACKAGE.check ? "echo Check the program with the button \"Check the installed program\"."
                                  : "echo The program is installed.", ":end"];
        const dir = `${game}${CHECK_BELOW}`;
        const program = `${dir}\\${PACKAGE.check.program}`;
        return [...mount, `if not exist ${program} goto none`, `cd ${dir.slice(2)}`, PACKAGE.check.program,
                `echo ${SAYS_CHECK_DONE}`, "goto end", ":none",
                `echo ${program} ${SAYS_NO_GAME}`, ":end"];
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
    // batch mounts the images anew); the end of a program is a phase.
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
        if (pc.mode === "install" && arrived(SAYS_RESTARTED)) pc.phase = "restarted";
        else if (pc.mode === "install" && arrived(SAYS_INSTALLER_DONE)) pc.phase = "installer-ended";
        else if (pc.mode === "check" && arrived(SAYS_CHECK_DONE)) pc.phase = "checked";
        else if (pc.mode === "check" && arrived(SAYS_NO_GAME)) pc.phase = "no-game";
        show();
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
    // runs the package's check in the folder GAME (its DOS path) of that C:.
    async function start(mode, driveC, game) {
        const session = ++pc.session;
        setBusy(true);
        try {
            const disks = await fetchImages();
            await stopPlayer();
            el.failure.hidden = true;
            pc.mode = mode;
            pc.phase = "starting";
            pc.output = "";
            pc.seen = newSeen();
            pc.disk = 1;
            showDisk();
            show();
            const screen = document.createElement("div");
            screen.className = "player";
            el.pc.replaceChildren(screen);
            pc.player = Dos(screen, {
                dosboxConf: dosboxConf(startBatch(mode, game)),
                jsdosConf: { version: "8" },
                initFs: [...disks, ...driveC, { path: FIRST_START_MARK, contents: new Uint8Array(0) }],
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
                    pc.phase = "running";
                    ci.events().onStdout((text) => onDosOutput(session, text));
                    show();
                    watch(session);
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
        pc.busy = busy;
        el.startAgain.disabled = busy;
        el.diskButtons.forEach((b) => { b.disabled = busy; });
        if (pc.seen) show();
        else el.check.disabled = true;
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
        show();
    }

    async function check() {
        const game = pc.seen?.game;
        if (!pc.ci || !game) return;
        setBusy(true);
        ++pc.session;  // this PC's watch and lines end here: a new PC comes
        say("Copying the installed C: into a new PC for the check ...");
        let driveC;
        try {
            driveC = await readDriveC(pc.ci);
        } catch (error) {
            setBusy(false);
            fail(`C: could not be read from the PC: ${error.message}`);
            return;
        }
        await start("check", driveC, game.dos);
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
