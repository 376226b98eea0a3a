"use strict";
// A file map that a session read back (relative path -> Buffer) written
// out as a host folder.

const fs = require("fs");
const path = require("path");

function writeTree(files, dir) {
  for (const [rel, bytes] of files) {
    fs.mkdirSync(path.dirname(path.join(dir, rel)), { recursive: true });
    fs.writeFileSync(path.join(dir, rel), bytes);
  }
}

module.exports = { writeTree };
