"use strict";
// Reading the emulator's text screen back from its frames.
//
// A frame is the emulator's picture (RGBA). The text is read by matching
// each character cell's pixels against glyphs learned from the emulator
// itself: a calibration program paints the characters 00h..FFh, and their
// cell bitmaps become the table. A cell holds at most two colours,
// foreground and background; both readings are tried. The cursor blinks
// over the bottom scan lines of its cell, so a reading takes several
// frames a moment apart and reads a cell that differs between them only by
// the cursor without it.

const COLUMNS = 80;
const ROWS = 25;

// The 16 text colours of a colour adapter.
const PALETTE = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

// 256 code page 437 characters, for the text of a row.
const CP437 =
  "\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼" +
  " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂" +
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" +
  "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

class ScreenError extends Error {}

// A frame: width, height and 0xRRGGBB per pixel, row after row.
class Shot {
  constructor(width, height, pixels) {
    this.width = width;
    this.height = height;
    this.pixels = pixels;
  }

  static fromRgba(width, height, rgba) {
    const pixels = new Uint32Array(width * height);
    for (let i = 0, j = 0; i < pixels.length; ++i, j += 4) pixels[i] = (rgba[j] << 16) | (rgba[j + 1] << 8) | rgba[j + 2];
    return new Shot(width, height, pixels);
  }

  cellSize() {
    return [Math.floor(this.width / COLUMNS), Math.floor(this.height / ROWS)];
  }

  cell(row, col) {
    const [cw, ch] = this.cellSize();
    const out = new Uint32Array(cw * ch);
    for (let y = 0; y < ch; ++y) {
      const base = (row * ch + y) * this.width + col * cw;
      out.set(this.pixels.subarray(base, base + cw), y * cw);
    }
    return out;
  }
}

// The cell's pixels equal to COLOUR as a string of 0/1 (a map key).
function mask(pixels, colour, from = 0) {
  let bits = "";
  for (let i = from; i < pixels.length; ++i) bits += pixels[i] === colour ? "1" : "0";
  return bits;
}

function sameCell(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

const nearest = new Map();
function paletteIndex(rgb) {
  if (nearest.has(rgb)) return nearest.get(rgb);
  let best = 0;
  let bestDist = Infinity;
  PALETTE.forEach((c, i) => {
    let d = 0;
    for (const s of [0, 8, 16]) d += (((rgb >> s) & 255) - ((c >> s) & 255)) ** 2;
    if (d < bestDist) [best, bestDist] = [i, d];
  });
  nearest.set(rgb, best);
  return best;
}

// Cell bitmaps of the 256 characters for one cell size.
class Glyphs {
  constructor(cell) {
    this.cell = cell;
    this.exact = new Map();
    // Scan lines left out (a key such as "13,14") -> the table without them:
    // a cell that the cursor covers is read from its other lines.
    this.without = new Map();
  }

  // Learns from a shot of the characters painted from FIRST_ROW on with a
  // light grey foreground on BACKGROUND.
  learn(shot, firstRow, background) {
    const order = [0x20, ...Array.from({ length: 256 }, (_, c) => c).filter((c) => c !== 0x20)];
    for (const code of order) {
      const pixels = shot.cell(firstRow + Math.floor(code / COLUMNS), code % COLUMNS);
      const bits = [...mask(pixels, background)].map((b) => (b === "1" ? "0" : "1")).join("");
      if (!this.exact.has(bits)) this.exact.set(bits, code);
    }
    const blank = [...this.exact].find(([, v]) => v === 0x20);
    if (this.exact.size < 200 || !blank || blank[0].includes("1"))
      throw new ScreenError("the character set was not on the screen when it was taken");
  }

  // BITS without the scan lines LINES.
  cut(bits, lines) {
    const [cw] = this.cell;
    let out = "";
    for (let y = 0; y * cw < bits.length; ++y) if (!lines.includes(y)) out += bits.slice(y * cw, (y + 1) * cw);
    return out;
  }

  tableWithout(lines) {
    const key = lines.join(",");
    if (!this.without.has(key)) {
      const table = new Map();
      for (const [bits, code] of this.exact) {
        const cut = this.cut(bits, lines);
        if (!table.has(cut)) table.set(cut, code);
      }
      this.without.set(key, table);
    }
    return this.without.get(key);
  }

  // [character, foreground rgb, background rgb] of one cell; 3Fh ('?')
  // where no glyph matches.
  readCell(pixels) {
    const colours = [...new Set(pixels)];
    if (colours.length === 1) return [0x20, colours[0], colours[0]];
    if (colours.length > 2) return [0x3f, colours[0], colours[1]];
    const [cw, ch] = this.cell;
    const pairs = [[colours[0], colours[1]], [colours[1], colours[0]]];
    for (const [fg, bg] of pairs) {
      const code = this.exact.get(mask(pixels, fg));
      if (code !== undefined) return [code, fg, bg];
    }
    // The cursor: scan lines of the foreground colour in the cell's lower
    // half (its first 8 pixels: a 9-pixel cell's ninth column is not drawn).
    for (const [fg, bg] of pairs) {
      const bits = mask(pixels, fg);
      const lines = [];
      for (let y = Math.floor(ch / 2); y < ch; ++y) if (!bits.slice(y * cw, y * cw + Math.min(cw, 8)).includes("0")) lines.push(y);
      if (lines.length === 0 || lines.length > 4) continue;
      const cut = this.cut(bits, lines);
      const code = this.tableWithout(lines).get(cut);
      if (code !== undefined && cut.includes("1")) return [code, fg, bg];
    }
    return [0x3f, colours[0], colours[1]];
  }
}

// True when cell A is cell B with the blinking cursor drawn over it: the
// scan lines where they differ lie in the cell's lower half, and in A each
// of them is one colour over its first 8 pixels (a 9-pixel cell's ninth
// column is not drawn), the same for all of them and not the colour most
// common on the other lines (the cell's background), while B's are not.
function cursorOn(a, b, width) {
  const rows = new Set();
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) rows.add(Math.floor(i / width));
  const height = a.length / width;
  const span = Math.min(width, 8);
  let colour = null;
  let bUniform = true;
  for (const y of rows) {
    if (y < height / 2) return false;
    const line = a.subarray(y * width, y * width + span);
    if (colour === null) colour = line[0];
    if (line.some((p) => p !== colour)) return false;
    if (b.subarray(y * width, y * width + span).some((p) => p !== colour)) bUniform = false;
  }
  if (rows.size === 0 || bUniform) return false;
  const counts = new Map();
  for (let i = 0; i < a.length; ++i) if (!rows.has(Math.floor(i / width))) counts.set(a[i], (counts.get(a[i]) || 0) + 1);
  const background = [...counts].sort((x, y) => y[1] - x[1])[0];
  return background !== undefined && background[0] !== colour;
}

// The cell without the cursor, or null when its versions differ by more
// than the cursor (the screen was changing).
function settledCell(versions, width) {
  const distinct = [];
  for (const v of versions) if (!distinct.some((d) => sameCell(d, v))) distinct.push(v);
  if (distinct.length === 1) return distinct[0];
  const plain = distinct.filter((v) => !distinct.some((o) => o !== v && cursorOn(v, o, width)));
  return plain.length === 1 ? plain[0] : null;
}

// The text of a screen: 25 rows of 80 characters and each cell's colours
// as palette indexes.
class Screen {
  constructor(rows, foreground, background) {
    this.rows = rows;
    this.foreground = foreground;
    this.background = background;
  }

  text() {
    return this.rows.map((r) => r.trimEnd()).join("\n");
  }

  contains(needle) {
    return this.rows.some((r) => r.includes(needle));
  }

  // [row, column] of the first place NEEDLE stands, or null.
  find(needle) {
    for (let y = 0; y < this.rows.length; ++y) {
      const x = this.rows[y].indexOf(needle);
      if (x >= 0) return [y, x];
    }
    return null;
  }

  attribute(row, col) {
    return (this.background[row][col] << 4) | this.foreground[row][col];
  }
}

// Reads a list of shots taken a moment apart. Throws ScreenError when they
// differ by more than the cursor, or do not have the glyphs' cell size.
function read(shots, glyphs) {
  for (const s of shots) {
    const [w, h] = s.cellSize();
    if (w !== glyphs.cell[0] || h !== glyphs.cell[1])
      throw new ScreenError(`screen cells are ${w}x${h}, glyphs learned for ${glyphs.cell.join("x")}`);
  }
  const width = glyphs.cell[0];
  const rows = [];
  const fgs = [];
  const bgs = [];
  for (let r = 0; r < ROWS; ++r) {
    let text = "";
    const fgRow = [];
    const bgRow = [];
    for (let c = 0; c < COLUMNS; ++c) {
      const cell = settledCell(shots.map((s) => s.cell(r, c)), width);
      if (cell === null) throw new ScreenError("the screen changed between two shots");
      const [code, fg, bg] = glyphs.readCell(cell);
      text += CP437[code];
      fgRow.push(paletteIndex(fg));
      bgRow.push(paletteIndex(bg));
    }
    rows.push(text);
    fgs.push(fgRow);
    bgs.push(bgRow);
  }
  return new Screen(rows, fgs, bgs);
}

module.exports = { COLUMNS, ROWS, Glyphs, Screen, ScreenError, Shot, read };
