// What the renderer sends: a terminal fed its bytes shows the PC screen, and
// small changes cost few bytes.
#include "platform/host/frontend/terminal/render.h"

#include <gtest/gtest.h>

#include <random>

#include "model_terminal.h"
#include "platform/host/frontend/terminal/cell_style.h"
#include "platform/host/frontend/terminal/cp437.h"

namespace pc::term {
namespace {

using testing::ModelTerminal;

// Frames are rendered to terminal bytes, which are then either fed to a ModelTerminal and compared
// cell by cell with the frame, or compared with exact strings. render_frame gets the frame already
// shown, or null for a full repaint, and the frame wanted; its output for a change makes sense
// only on a terminal that shows the former. Cells hold the attribute in the high byte and the
// character in the low byte, so a blank in attribute 0x07 is 0x0720. The last two tests check how
// a cursor shape follows from scan lines and where the cursor is left on exit.
Frame blank_frame(uint8_t attr = 0x07) {
    Frame f;
    f.cells.fill(static_cast<uint16_t>(attr << 8 | 0x20));
    return f;
}

// Column and row count from 0. Nothing is clipped: text longer than the rest of the row runs on
// into the next one, and it must end within the frame.
void set_text(Frame& f, int column, int row, std::string_view text, uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i)
        f.cells[static_cast<std::size_t>(row * kColumns + column) + i] =
            static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(text[i]));
}

// The model shows every cell of the frame as the PC would.
void expect_shows(const ModelTerminal& term, const Frame& f, bool mono) {
    int wrong = 0;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const uint16_t cell = f.cells[static_cast<std::size_t>(row * kColumns + column)];
            CellStyle want = style_of(static_cast<uint8_t>(cell >> 8), mono);
            uint8_t ch = static_cast<uint8_t>(cell);
            // An invisible character is expected as a plain blank in the default pen, whatever its
            // code was.
            if (want.invisible) {
                want = CellStyle{};
                ch = ' ';
            }
            const auto& got = term.at(column, row);
            const char32_t glyph = cp437_to_unicode(ch);
            bool ok = got.glyph == glyph;
            // Foreground, bold and blink of a blank are left out of the comparison, so a renderer
            // that does not change the pen for them still passes.
            if (glyph == U' ') {
                // A blank shows only its background (and an underline).
                ok = ok && got.pen.bg == want.bg && got.pen.reverse == want.reverse &&
                     got.pen.underline == want.underline;
            } else {
                ok = ok && got.pen == want;
            }
            // Only the first five wrong cells are named, to keep a broken repaint readable; the
            // count goes on for the check after the loops.
            if (!ok && ++wrong <= 5) ADD_FAILURE() << "cell " << column + 1 << "," << row + 1 << " wrong";
        }
    }
    EXPECT_EQ(wrong, 0);
    // A hidden cursor may be left anywhere, so its position is compared only when it shows.
    if (f.cursor != CursorShape::hidden) {
        EXPECT_EQ(term.cursor_column(), f.cursor_column);
        EXPECT_EQ(term.cursor_row(), f.cursor_row);
    }
    EXPECT_EQ(term.cursor_visible(), f.cursor != CursorShape::hidden);
}

TEST(Render, FullRepaintShowsEveryCellWithItsColoursAndGlyph) {
    for (bool mono : {false, true}) {
        Frame f;
        // The multiplier is odd, so the low bytes run through all 256 character codes within every
        // 256 consecutive cells.
        for (std::size_t i = 0; i < f.cells.size(); ++i)
            f.cells[i] = static_cast<uint16_t>(i * 7919 % 65536);  // every code and attribute
        f.cursor_column = 40;
        f.cursor_row = 12;
        ModelTerminal term;
        // The setup bytes come first in the same string, so the model has them in force when the
        // first cell is drawn.
        std::string out = setup_sequence(25);
        render_frame(nullptr, f, RenderOptions{mono, CursorControl::xterm}, out);
        term.feed(out);
        expect_shows(term, f, mono);
        EXPECT_FALSE(term.autowrap()) << "a write in the last column must not scroll";
    }
}

TEST(Render, ChangesSendOnlyWhatDifferedAndTheTerminalFollows) {
    // The fixed seed makes each run draw the same frames, so a failing step can be repeated.
    std::mt19937 rng(1234);
    for (bool mono : {false, true}) {
        const RenderOptions options{mono, CursorControl::xterm};
        Frame shown = blank_frame(0x1F);
        ModelTerminal term;
        std::string out;
        render_frame(nullptr, shown, options, out);
        term.feed(out);
        for (int step = 0; step < 200; ++step) {
            Frame next = shown;
            const int kind = static_cast<int>(rng() % 4);
            // These are upper limits: the same cell can be picked twice, or be given the value it
            // already had.
            const int changes = kind == 0 ? 1 : kind == 1 ? 10 : kind == 2 ? 80 : 600;
            for (int k = 0; k < changes; ++k) {
                const std::size_t at = rng() % next.cells.size();
                next.cells[at] = static_cast<uint16_t>(rng() % 65536);
            }
            next.cursor_column = static_cast<int>(rng() % kColumns);
            next.cursor_row = static_cast<int>(rng() % kRows);
            next.cursor = static_cast<CursorShape>(rng() % 3);
            // render_frame appends, so without this the bytes of earlier steps would be fed again.
            out.clear();
            render_frame(&shown, next, options, out);
            term.feed(out);
            expect_shows(term, next, mono);
            // Each step builds on what the model shows, so one wrong cell would be reported again
            // in the steps after it. This also catches failures raised inside feed().
            if (HasFailure()) return;
            shown = next;
        }
    }
}

TEST(Render, OneCellChangeSendsFewBytes) {
    Frame before = blank_frame(0x1F);
    set_text(before, 0, 0, "Install ok ...", 0x1F);
    // The corners, the edges and the middle: the longest cursor position and the last cell of the
    // screen are among them.
    for (int row : {0, 12, 24}) {
        for (int column : {0, 40, 79}) {
            Frame after = before;
            after.cells[static_cast<std::size_t>(row * kColumns + column)] = 0x4EDB;  // full block, yellow on red
            std::string out;
            render_frame(&before, after, RenderOptions{}, out);
            // A cursor move, one pen change, three glyph bytes, the cursor put back.
            EXPECT_LE(out.size(), 36u) << column << "," << row;
            // The difference is checked on a model that has first been given a full repaint of the
            // earlier frame, as it does not stand on its own.
            ModelTerminal term;
            std::string all;
            render_frame(nullptr, before, RenderOptions{}, all);
            term.feed(all + out);
            expect_shows(term, after, false);
        }
    }
}

TEST(Render, NothingChangedSendsNothing) {
    Frame f = blank_frame();
    set_text(f, 10, 5, "C:\\KALDRIX", 0x70);
    std::string out;
    render_frame(&f, f, RenderOptions{}, out);
    EXPECT_EQ(out, "");
}

TEST(Render, CursorMovesAndShapes) {
    struct Case {
        CursorShape shape;
        CursorControl control;
        std::string expected;
    };
    // Row 3 and column 10 are sent 1-based as 4;11. A hidden cursor gets neither shape nor
    // position, although the position changes in that case too.
    const Case cases[] = {
        {CursorShape::block, CursorControl::xterm, "\x1b[?25h\x1b[1 q\x1b[4;11H"},
        {CursorShape::underline, CursorControl::xterm, "\x1b[?25h\x1b[3 q\x1b[4;11H"},
        {CursorShape::hidden, CursorControl::xterm, "\x1b[?25l"},
        {CursorShape::block, CursorControl::linux_console, "\x1b[?25h\x1b[?6c\x1b[4;11H"},
        {CursorShape::underline, CursorControl::linux_console, "\x1b[?25h\x1b[?2c\x1b[4;11H"},
    };
    for (const Case& c : cases) {
        Frame before = blank_frame();
        // The earlier frame has the opposite visibility, so every case has to send the show or
        // hide sequence.
        before.cursor = c.shape == CursorShape::hidden ? CursorShape::underline : CursorShape::hidden;
        Frame after = before;
        after.cursor = c.shape;
        after.cursor_column = 10;
        after.cursor_row = 3;
        std::string out;
        render_frame(&before, after, RenderOptions{false, c.control}, out);
        EXPECT_EQ(out, c.expected);
    }
    // Only a move: one cursor position.
    Frame before = blank_frame();
    Frame after = before;
    after.cursor_column = 5;
    std::string out;
    render_frame(&before, after, RenderOptions{}, out);
    EXPECT_EQ(out, "\x1b[1;6H");
}

TEST(Render, CursorShapeFromScanLines) {
    struct Case {
        bool visible;
        uint8_t start, end;
        CursorShape shape;
    };
    const Case cases[] = {
        {true, 6, 7, CursorShape::underline},   {true, 0, 7, CursorShape::block},
        {true, 14, 15, CursorShape::underline}, {true, 0, 15, CursorShape::block},
        {true, 11, 12, CursorShape::underline}, {true, 0, 13, CursorShape::block},
        {true, 7, 2, CursorShape::block},       {false, 6, 7, CursorShape::hidden},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cursor_shape_of(c.visible, c.start, c.end), c.shape) << int(c.start) << "-" << int(c.end);
}

TEST(Render, LeavingPutsTheCursorBelowTheLastScreenText) {
    struct Case {
        const char* what;
        int text_row;  // -1: none
        uint8_t text_attr;
        int cursor_row;
        bool mono;
        std::string to;  // where the prompt goes
    };
    // Rows count from 0 here and from 1 in the bytes: text on row 9 gives 10H and then a line end,
    // which puts the prompt under it. With only blanks from the cursor's row on, the prompt takes
    // that row itself: row 7 gives 8H with no line end.
    const Case cases[] = {
        {"text below the cursor: a new line after it", 9, 0x07, 2, false, "\x1b[10H\r\n"},
        {"text on the cursor's row: a new line after it", 4, 0x07, 4, false, "\x1b[5H\r\n"},
        {"blank from the cursor's row on: the prompt at the cursor", 3, 0x07, 7, false, "\x1b[8H"},
        {"a coloured row counts though blank", 24, 0x1F, 0, false, "\x1b[25H\r\n"},
        {"invisible text does not count (mono)", 20, 0x00, 1, true, "\x1b[2H"},
        {"empty screen", -1, 0x07, 0, false, "\x1b[1H"},
    };
    for (const Case& c : cases) {
        Frame f = blank_frame(0x07);
        // The coloured case writes two blanks, so only their attribute can make the row count.
        if (c.text_row >= 0) set_text(f, 0, c.text_row, c.text_attr == 0x1F ? "  " : "Install ok ...", c.text_attr);
        f.cursor_row = c.cursor_row;
        const std::string out = restore_sequence(f, RenderOptions{c.mono, CursorControl::xterm});
        // Every exit first resets the pen, turns autowrap back on, shows the cursor and returns it
        // to its default shape, and only then moves it.
        EXPECT_EQ(out, "\x1b[0m\x1b[?7h\x1b[?25h\x1b[0 q" + c.to) << c.what;
    }
}

}  // namespace
}  // namespace pc::term
