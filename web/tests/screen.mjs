// Reads the emulated PC's text screen back from a screenshot of it.
//
// The glyphs are learned from the same DOSBox-X core the page runs: a tiny
// program paints the characters 00h..FFh with attribute 07h, and each
// cell's bitmap becomes the table. A cell holds at most two colours; both
// readings (which is the foreground) are tried, and a cell the blinking
// cursor is drawn over is matched without its bottom two scan lines.
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

export const COLUMNS = 80;
export const ROWS = 25;
const CHARSET_ROW = 2;

// mov ax,0B800h / mov es,ax / mov di,CHARSET_ROW*160 / cld / mov ax,0700h
// next: stosw / inc al / jnz next / mov ah,0 / int 16h / mov ax,4C00h / int 21h
export function paintCharsetProgram() {
    const di = CHARSET_ROW * 160;
    return Uint8Array.from([0xb8, 0x00, 0xb8, 0x8e, 0xc0, 0xbf, di & 0xff, di >> 8, 0xfc, 0xb8, 0x00, 0x07, 0xab,
                            0xfe, 0xc0, 0x75, 0xfb, 0xb4, 0x00, 0xcd, 0x16, 0xb8, 0x00, 0x4c, 0xcd, 0x21]);
}

// A screenshot squeezed to one byte a pixel: an index into its own list of
// colours (a cell's reading needs only which pixels share a colour).
export function indexPixels(rgba) {
    const seen = new Map();
    const out = new Uint8Array(rgba.length / 4);
    for (let i = 0, p = 0; p < out.length; i += 4, ++p) {
        const rgb = (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2];
        let index = seen.get(rgb);
        if (index === undefined) {
            if (seen.size === 255) throw new Error("the screenshot has more colours than a text screen");
            index = seen.size;
            seen.set(rgb, index);
        }
        out[p] = index;
    }
    return out;
}

function cellPixels(shot, row, col) {
    const cw = shot.width / COLUMNS;
    const ch = shot.height / ROWS;
    const out = new Uint8Array(cw * ch);
    for (let y = 0; y < ch; ++y) {
        const base = (row * ch + y) * shot.width + col * cw;
        out.set(shot.pixels.subarray(base, base + cw), y * cw);
    }
    return out;
}

function mask(pixels, colour, length = pixels.length) {
    let bits = "";
    for (let i = 0; i < length; ++i) bits += pixels[i] === colour ? "1" : "0";
    return bits;
}

export class Glyphs {
    constructor(cellWidth, cellHeight) {
        this.cellWidth = cellWidth;
        this.cellHeight = cellHeight;
        this.exact = new Map();
        this.noCursor = new Map();  // without the bottom two scan lines
    }

    learn(shot) {
        const cut = this.cellWidth * (this.cellHeight - 2);
        const order = [0x20, ...Array.from({ length: 256 }, (_, c) => c).filter((c) => c !== 0x20)];
        const background = cellPixels(shot, CHARSET_ROW, 0)[0];  // character 00h: all background
        for (const code of order) {
            const pixels = cellPixels(shot, CHARSET_ROW + Math.floor(code / COLUMNS), code % COLUMNS);
            const bits = mask(pixels, background).replace(/[01]/g, (b) => (b === "1" ? "0" : "1"));
            if (!this.exact.has(bits)) this.exact.set(bits, code);
            const head = bits.slice(0, cut);
            if (!this.noCursor.has(head)) this.noCursor.set(head, code);
        }
        if (this.exact.size < 200) throw new Error("the character set was not on the screen when it was read");
    }

    readCell(pixels) {
        const colours = [...new Set(pixels)];
        if (colours.length === 1) return 0x20;
        if (colours.length > 2) return 0x3f;
        for (const fg of colours) {
            const code = this.exact.get(mask(pixels, fg));
            if (code !== undefined) return code;
        }
        const cut = this.cellWidth * (this.cellHeight - 2);
        for (const fg of colours) {
            const head = mask(pixels, fg, cut);
            if (!head.includes("1")) continue;
            const code = this.noCursor.get(head);
            if (code !== undefined) return code;
        }
        return 0x3f;
    }
}

// Code page 437 for the characters the screens use; the rest as '?'.
const CP437_HIGH = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" +
                   "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";

function decode(code) {
    if (code >= 0x20 && code < 0x7f) return String.fromCharCode(code);
    if (code >= 0x80) return CP437_HIGH[code - 0x80];
    return " ";
}

// The 25 rows of text of a shot {width, height, pixels (one index a pixel)}.
export function readScreen(shot, glyphs) {
    if (shot.width / COLUMNS !== glyphs.cellWidth || shot.height / ROWS !== glyphs.cellHeight)
        throw new Error(`the screen is ${shot.width}x${shot.height}, not the text mode the glyphs were learned in`);
    const rows = [];
    for (let r = 0; r < ROWS; ++r) {
        let text = "";
        for (let c = 0; c < COLUMNS; ++c) text += decode(glyphs.readCell(cellPixels(shot, r, c)));
        rows.push(text);
    }
    return rows;
}

// Learns the glyphs by running the painting program on the emulators core in Node.
export async function learnGlyphs(webDir) {
    const require = createRequire(path.join(webDir, "package.json"));
    const distDir = path.dirname(require.resolve("emulators"));
    globalThis.ImageData ??= class {
        constructor(data, width, height) { Object.assign(this, { data, width, height }); }
    };
    require("emulators");
    const emulators = globalThis.emulators;
    emulators.pathPrefix = distDir + "/";
    const conf = ["[sdl]", "autolock=false", "[autoexec]", "@echo off", "mount c c",
                  "c:\\paint.com", ""].join("\n");
    const ci = await emulators.dosboxXNode([{ path: "c/PAINT.COM", contents: paintCharsetProgram() },
                                            { dosboxConf: conf, jsdosConf: { version: "8" } }]);
    try {
        const deadline = Date.now() + 30000;
        for (;;) {
            await new Promise((resolve) => setTimeout(resolve, 500));
            try {
                const image = await ci.screenshot();
                const shot = { width: image.width, height: image.height, pixels: indexPixels(image.data) };
                const glyphs = new Glyphs(shot.width / COLUMNS, shot.height / ROWS);
                glyphs.learn(shot);
                return glyphs;
            } catch (error) {
                if (Date.now() > deadline) throw new Error(`no character set on the screen to learn from: ${error.message}`);
            }
        }
    } finally {
        // The core's own exit can fault after the run in Node; the glyphs are already taken.
        ci.exit().catch(() => {});
    }
}

