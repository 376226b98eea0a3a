"""Reading DOSBox's text screen back from its X window.

A screenshot is taken with xwd. The text is read by matching each character
cell's pixels against glyphs learned from DOSBox itself: a calibration
program paints the characters 00h..FFh with a known attribute, and their
cell bitmaps become the table (one per cell size, so the 8x16 colour cells
and the 9x14 monochrome cells each get their own). A cell holds at most two
colours, foreground and background; both readings are tried.
"""

import functools
import os
import struct
import subprocess
from dataclasses import dataclass, field

COLUMNS = 80
ROWS = 25

# The 16 text colours as DOSBox draws them on a colour adapter.
_PALETTE = [
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
]


class ScreenError(RuntimeError):
    pass


@dataclass
class Shot:
    """A window's pixels, 0xRRGGBB each, row after row."""
    width: int
    height: int
    pixels: list

    def cell_size(self) -> tuple[int, int]:
        return self.width // COLUMNS, self.height // ROWS


def capture(display: str, window: str) -> Shot:
    """Takes the window's pixels with xwd."""
    env = dict(os.environ, DISPLAY=display)
    try:
        done = subprocess.run(["xwd", "-silent", "-id", window], env=env,
                              capture_output=True, timeout=10)
    except FileNotFoundError as error:
        raise ScreenError("xwd is not installed (package x11-apps)") from error
    if done.returncode != 0:
        raise ScreenError(f"xwd failed: {done.stderr.decode(errors='replace').strip()}")
    return _parse_xwd(done.stdout)


def _parse_xwd(data: bytes) -> Shot:
    if len(data) < 100:
        raise ScreenError("xwd gave a short image")
    fields = struct.unpack(">25I", data[:100])
    header_size, _version, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if pixmap_format != 2 or bits_per_pixel != 32 or depth < 24:
        raise ScreenError(f"xwd image format not handled (format {pixmap_format}, "
                          f"{bits_per_pixel} bits per pixel, depth {depth})")
    start = header_size + 12 * ncolors
    if len(data) < start + bytes_per_line * height:
        raise ScreenError("xwd image is truncated")
    order = "<" if byte_order == 0 else ">"
    pixels = []
    for y in range(height):
        row = data[start + y * bytes_per_line: start + y * bytes_per_line + 4 * width]
        pixels.extend(v & 0xFFFFFF for v in struct.unpack(f"{order}{width}I", row))
    return Shot(width, height, pixels)


def _cell_pixels(shot: Shot, row: int, col: int) -> list:
    cw, ch = shot.cell_size()
    out = []
    for y in range(row * ch, row * ch + ch):
        base = y * shot.width + col * cw
        out.extend(shot.pixels[base: base + cw])
    return out


def _mask(pixels: list, colour: int) -> int:
    bits = 0
    for p in pixels:
        bits = (bits << 1) | (p == colour)
    return bits


@functools.lru_cache(maxsize=4096)
def palette_index(rgb: int) -> int:
    """The nearest of the 16 text colours."""
    def dist(c):
        return sum((((rgb >> s) & 255) - ((c >> s) & 255)) ** 2 for s in (0, 8, 16))
    return min(range(16), key=lambda i: dist(_PALETTE[i]))


@dataclass
class Glyphs:
    """Cell bitmaps of the 256 characters for one cell size."""
    cell: tuple[int, int]
    exact: dict = field(default_factory=dict)
    # The same with the bottom two scan lines dropped: the cursor's lines.
    no_cursor: dict = field(default_factory=dict)

    def _cut(self, bits: int) -> int:
        return bits >> (2 * self.cell[0])

    def learn(self, shot: Shot, first_row: int, background: int) -> None:
        order = [0x20] + [c for c in range(256) if c != 0x20]
        for code in order:
            row, col = first_row + code // COLUMNS, code % COLUMNS
            pixels = _cell_pixels(shot, row, col)
            bits = _mask(pixels, background) ^ ((1 << len(pixels)) - 1)
            self.exact.setdefault(bits, code)
            self.no_cursor.setdefault(self._cut(bits), code)
        blank = [k for k, v in self.exact.items() if v == 0x20]
        if len(self.exact) < 200 or not blank or blank[0] != 0:
            raise ScreenError("the character set was not on the screen when it was taken")

    def read_cell(self, pixels: list) -> tuple[int, int, int]:
        """(character, foreground rgb, background rgb) of one cell; '?' (3Fh)
        where no glyph matches."""
        colours = list(dict.fromkeys(pixels))
        if len(colours) == 1:
            return 0x20, colours[0], colours[0]
        if len(colours) > 2:
            return 0x3F, colours[0], colours[1]
        full = (1 << len(pixels)) - 1
        for fg, bg in ((colours[0], colours[1]), (colours[1], colours[0])):
            bits = _mask(pixels, fg)
            if bits in self.exact:
                return self.exact[bits], fg, bg
        for fg, bg in ((colours[0], colours[1]), (colours[1], colours[0])):
            bits = self._cut(_mask(pixels, fg))
            if bits in self.no_cursor and bits != self._cut(full):
                return self.no_cursor[bits], fg, bg
        return 0x3F, colours[0], colours[1]


@dataclass
class Screen:
    """The text read from one screenshot: 25 rows of 80 characters (code
    page 437 decoded) and each cell's colours as palette indexes."""
    rows: list
    foreground: list
    background: list

    def text(self) -> str:
        return "\n".join(r.rstrip() for r in self.rows)

    def contains(self, needle: str) -> bool:
        return any(needle in r for r in self.rows)

    def find(self, needle: str):
        """(row, column) of the first place NEEDLE stands, or None."""
        for y, r in enumerate(self.rows):
            x = r.find(needle)
            if x >= 0:
                return y, x
        return None

    def attribute(self, row: int, col: int) -> int:
        return self.background[row][col] << 4 | self.foreground[row][col]


def _cursor_on(a: list, b: list, width: int) -> bool:
    """True when cell A is cell B with the blinking cursor drawn over it: the
    scan lines where they differ are all one colour in A, and that colour is
    not the background of the lines outside them."""
    rows = {i // width for i, (p, q) in enumerate(zip(a, b)) if p != q}
    band = [p for i, p in enumerate(a) if i // width in rows]
    rest = [p for i, p in enumerate(a) if i // width not in rows]
    if len(set(band)) != 1 or not rest:
        return False
    background = max(set(rest), key=rest.count)
    return band[0] != background


def _settled_cell(versions: list, width: int):
    """The cell's pixels without the cursor, or None when the versions differ
    by more than the cursor (the screen was changing)."""
    distinct = []
    for v in versions:
        if v not in distinct:
            distinct.append(v)
    if len(distinct) == 1:
        return distinct[0]
    plain = [v for v in distinct
             if not any(_cursor_on(v, other, width) for other in distinct if other is not v)]
    return plain[0] if len(plain) == 1 else None


def read(shot, glyphs: Glyphs) -> Screen:
    """Reads a screenshot, or a list of screenshots taken a moment apart: a
    cell that differs between them only by the blinking cursor is read
    without it. Raises ScreenError when the shots differ otherwise."""
    shots = shot if isinstance(shot, list) else [shot]
    for s in shots:
        if s.cell_size() != glyphs.cell:
            raise ScreenError(f"screen cells are {s.cell_size()}, glyphs learned for {glyphs.cell}")
    width = glyphs.cell[0]
    rows, fgs, bgs = [], [], []
    for r in range(ROWS):
        codes, fg_row, bg_row = bytearray(), [], []
        for c in range(COLUMNS):
            cell = _settled_cell([_cell_pixels(s, r, c) for s in shots], width)
            if cell is None:
                raise ScreenError("the screen changed between two shots")
            code, fg, bg = glyphs.read_cell(cell)
            codes.append(code)
            fg_row.append(palette_index(fg))
            bg_row.append(palette_index(bg))
        rows.append(codes.decode("cp437"))
        fgs.append(fg_row)
        bgs.append(bg_row)
    return Screen(rows, fgs, bgs)
