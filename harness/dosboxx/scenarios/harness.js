"use strict";
// The harness itself: a disk swap puts the next image into A: as a new
// floppy would be, and DOS reads the new disk's directory and FAT.

const fs = require("fs");
const path = require("path");
const { Box } = require("../harness/box");
const { scenario, check, checkEqual, makeImage } = require("../harness/scenario");

// Two disks with a file of the same name and size but other bytes, and
// each with a file the other lacks: a directory or FAT kept from the
// first disk would give the first disk's bytes or names.
function pattern(seed, size) {
  const b = Buffer.alloc(size);
  let x = seed;
  for (let i = 0; i < size; ++i) {
    x = (x * 1103515245 + 12345) >>> 0;
    b[i] = x >>> 24;
  }
  return b;
}

scenario("harness: the disk swap: DOS reads each disk's directory and FAT, not the one before", async (ctx) => {
  const dir = ctx.folder("disks");
  const disks = [
    { label: "FIRST", files: { "PAD.BIN": pattern(1, 30000), "SAME.BIN": pattern(2, 50000), "ONE.TXT": Buffer.from("disk one\r\n") } },
    { label: "SECOND", files: { "SAME.BIN": pattern(3, 50000), "TWO.TXT": Buffer.from("disk two\r\n") } },
  ];
  const images = disks.map((d, i) => {
    const img = path.join(dir, `d${i + 1}.img`);
    makeImage(img, d.label, d.files, dir);
    return img;
  });
  const c = ctx.folder("c");
  // The batch copies what A: holds, waits for a key (the swap comes in
  // between), and does it again: disk 1, disk 2, disk 1.
  const lines = [];
  for (const n of [1, 2, 3]) {
    if (n > 1) lines.push(`echo #WAIT${n}`, "y:\\glyphs.com");
    lines.push(`dir a: > c:\\dir${n}.txt`, `copy a:\\same.bin c:\\same${n}.bin`);
  }
  fs.writeFileSync(path.join(c, "SWAPS.BAT"), lines.join("\r\n") + "\r\n");
  const box = await Box.start({ command: "call c:\\swaps.bat", c, images });
  try {
    for (const n of [2, 3]) {
      await box.waitConsole(`#WAIT${n}`, 30000);
      await box.swap();
      await box.key("Enter");
    }
    const end = await box.waitEnd(30000);
    checkEqual(end.status, 0, "the swap batch's exit status");
    const files = await box.files("C");
    const expect = [disks[0], disks[1], disks[0]];
    expect.forEach((d, i) => {
      const listing = (files.get(`DIR${i + 1}.TXT`) || Buffer.alloc(0)).toString("latin1");
      check(listing.includes(d.label), `disk ${i + 1} in A:: DIR shows no volume ${d.label}:\n${listing}`);
      for (const other of disks.filter((o) => o !== d))
        for (const name of Object.keys(other.files).filter((n) => !(n in d.files)))
          check(!listing.includes(name.split(".")[0]), `volume ${d.label}: DIR lists ${name} of the other disk:\n${listing}`);
      const got = files.get(`SAME${i + 1}.BIN`);
      check(got !== undefined && got.equals(d.files["SAME.BIN"]), `copy ${i + 1}: SAME.BIN is not volume ${d.label}'s`);
    });
  } finally {
    await box.stop();
  }
});
