"use strict";
// Key names and the characters of typed text, as the key codes the
// emulator's keyboard takes (the GLFW numbering js-dos uses), each with
// whether Shift is held for it (a US keyboard layout).

const NAMED = {
  Esc: 256, Escape: 256, Enter: 257, Return: 257, Tab: 258, Backspace: 259, Insert: 260, Delete: 261,
  Right: 262, Left: 263, Down: 264, Up: 265, PageUp: 266, PageDown: 267, Home: 268, End: 269,
  Space: 32, Shift: 340, Ctrl: 341, Alt: 342, Pause: 284,
};
for (let i = 1; i <= 12; ++i) NAMED[`F${i}`] = 289 + i;

// Unshifted character -> code; the shifted characters of the same keys.
const PLAIN = { " ": 32, "'": 39, ",": 44, "-": 45, ".": 46, "/": 47, ";": 59, "=": 61, "[": 91, "\\": 92, "]": 93, "`": 96 };
const SHIFTED = { '"': "'", "<": ",", _: "-", ">": ".", "?": "/", ":": ";", "+": "=", "{": "[", "|": "\\", "}": "]", "~": "`",
  "!": "1", "@": "2", "#": "3", $: "4", "%": "5", "^": "6", "&": "7", "*": "8", "(": "9", ")": "0" };

// {code, shift} for one character of typed text; throws for a character no
// key of the layout gives.
function charKey(ch) {
  if (ch >= "a" && ch <= "z") return { code: ch.toUpperCase().charCodeAt(0), shift: false };
  if (ch >= "A" && ch <= "Z") return { code: ch.charCodeAt(0), shift: true };
  if (ch >= "0" && ch <= "9") return { code: ch.charCodeAt(0), shift: false };
  if (ch in PLAIN) return { code: PLAIN[ch], shift: false };
  if (ch in SHIFTED) return { code: charKey(SHIFTED[ch]).code, shift: true };
  throw new Error(`no key types ${JSON.stringify(ch)}`);
}

// A key name such as "Enter", "F4", "Ctrl-Home" or a single character:
// {code, modifiers: [codes held while it is pressed]}.
function namedKey(name) {
  const parts = name.length > 1 ? name.split("-") : [name];
  const main = parts.pop();
  const modifiers = parts.map((m) => {
    if (!(m in NAMED) || ![340, 341, 342].includes(NAMED[m])) throw new Error(`unknown modifier ${m} in key ${name}`);
    return NAMED[m];
  });
  if (main in NAMED) return { code: NAMED[main], modifiers };
  if (main.length === 1) {
    const k = charKey(main);
    return { code: k.code, modifiers: k.shift ? [NAMED.Shift, ...modifiers] : modifiers };
  }
  throw new Error(`unknown key ${name}`);
}

module.exports = { charKey, namedKey };
