"use strict";
// TUNESYS.EXE from disk1.img: a FILES setting below 20 rewritten as the
// host build rewrites it (also menu blocks with CR line ends and a
// Ctrl-Z), the message above the restart prompt, the restart after a key;
// a CONFIG.SYS in order left alone, silently.

const { Box } = require("../harness/box");
const { scenario, check, checkEqual, checkScreen } = require("../harness/scenario");
const { CONFIG_LOW, CONFIG_OK, REBOOT_PROMPT, freshC, hostRewrite } = require("./install");

// TUNESYS.EXE from disk1.img on a C: holding CONFIG, a key at its restart
// prompt: the screen at the prompt and the CONFIG.SYS it leaves, the only
// file on C:.
async function rewriteOn(ctx, config) {
  const [disk1] = ctx.images();
  const c = freshC(ctx, "c", config);
  const box = await Box.start({ command: "A:\\TUNESYS.EXE", c, images: [disk1] });
  try {
    const shown = await box.waitScreen(REBOOT_PROMPT, 60000);
    await box.key("Enter");
    const end = await box.waitEnd(30000);
    check(end.rebooted, `TUNESYS.EXE should restart the machine after a key; it ended with status ${end.status}`);
    const files = await box.files("C");
    checkEqual([...files.keys()], ["CONFIG.SYS"], "C: after TUNESYS.EXE");
    return { shown, config: files.get("CONFIG.SYS") };
  } finally {
    await box.stop();
  }
}

scenario(
  "tunesys: from disk1.img, FILES=10 rewritten as the host build does, the message, the restart after a key",
  async (ctx) => {
    const rewritten = hostRewrite(ctx, CONFIG_LOW);
    const { shown, config } = await rewriteOn(ctx, CONFIG_LOW);
    const at = shown.find(REBOOT_PROMPT);
    check(at[0] > 0 && shown.rows[at[0] - 1].trimEnd() === "Update your CONFIG.SYS",
      `"Update your CONFIG.SYS" should stand above ${JSON.stringify(REBOOT_PROMPT)}:\n${shown.text()}`);
    checkEqual(config, rewritten, "CONFIG.SYS after TUNESYS.EXE (the host checker's rewrite)");
  },
  ["TUNESYS.EXE"],
);

// Menu blocks with CR alone ending each line (one configuration reads
// FILES=10), then a Ctrl-Z and an old file's bytes: every line is kept,
// the setting goes where every configuration reads it last, and the bytes
// after the Ctrl-Z stay as they were.
const CONFIG_MENU = Buffer.from(
  "[MENU]\rMENUITEM=WIN\rMENUITEM=GAMES\r[WIN]\rFILES=10\r[GAMES]\rfiles=40\r\x1aFILES=99\r\n",
  "latin1",
);
const CONFIG_MENU_REWRITTEN = Buffer.from(
  "[MENU]\r\nMENUITEM=WIN\r\nMENUITEM=GAMES\r\n[WIN]\r\n[GAMES]\r\n[COMMON]\r\nFILES = 20\r\n\x1aFILES=99\r\n",
  "latin1",
);

scenario(
  "tunesys: from disk1.img, menu blocks with CR line ends and a Ctrl-Z rewritten as the host build does, every line kept",
  async (ctx) => {
    checkEqual(hostRewrite(ctx, CONFIG_MENU), CONFIG_MENU_REWRITTEN, "the host checker's rewrite of the menu blocks");
    const { config } = await rewriteOn(ctx, CONFIG_MENU);
    checkEqual(config, CONFIG_MENU_REWRITTEN, "CONFIG.SYS after TUNESYS.EXE on the menu blocks");
  },
  ["TUNESYS.EXE"],
);

scenario(
  "tunesys: from disk1.img, FILES=30 is left alone: no output, status 0",
  async (ctx) => {
    const [disk1] = ctx.images();
    const c = freshC(ctx, "c", CONFIG_OK);
    const box = await Box.start({ command: "A:\\TUNESYS.EXE", c, images: [disk1], redirect: true });
    try {
      const end = await box.waitEnd(30000);
      checkEqual(end.status, 0, "TUNESYS.EXE's exit status on FILES=30");
      checkEqual(await box.stdout(), "", "TUNESYS.EXE's output on FILES=30");
      const files = await box.files("C");
      checkEqual(files.get("CONFIG.SYS"), CONFIG_OK, "CONFIG.SYS after TUNESYS.EXE on FILES=30");
    } finally {
      await box.stop();
    }
  },
  ["TUNESYS.EXE"],
);
