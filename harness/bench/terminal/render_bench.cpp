// Time and bytes of the frames the terminal frontend sends: a full repaint
// of a busy screen, and the update when a 55-character field changes.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/host/frontend/terminal/render.h"

namespace {

using namespace pc::term;

// An installer-like screen: a shaded backdrop, a framed dialog, text.
Frame busy_screen() {
    Frame f;
    for (std::size_t i = 0; i < f.cells.size(); ++i) f.cells[i] = 0x17B1;  // shade, grey on blue
    // The dialog covers rows 6 to 17 and columns 10 to 69; its top and bottom rows are then
    // overwritten with the frame character.
    for (int row = 6; row < 18; ++row)
        for (int column = 10; column < 70; ++column)
            f.cells[static_cast<std::size_t>(row * kColumns + column)] = 0x1F20;
    for (int column = 10; column < 70; ++column) {
        f.cells[static_cast<std::size_t>(6 * kColumns + column)] = 0x1FCD;
        f.cells[static_cast<std::size_t>(17 * kColumns + column)] = 0x1FCD;
    }
    f.cursor_column = 12;
    f.cursor_row = 10;
    return f;
}

// Fills the 55 cells of row 10 from column 12 to 66, inside the dialog. The high byte of a cell is
// the attribute, the low byte the character; the cast to uint8_t keeps a negative char from
// spilling into the attribute.
void set_field(Frame& f, char fill) {
    for (int column = 12; column < 12 + 55; ++column)
        f.cells[static_cast<std::size_t>(10 * kColumns + column)] =
            static_cast<uint16_t>(0x7000 | static_cast<uint8_t>(fill));
}

void BM_FullRepaint(benchmark::State& state) {
    const Frame screen = busy_screen();
    const RenderOptions options{state.range(0) != 0, CursorControl::xterm};
    std::string out;
    for (auto _ : state) {
        out.clear();
        // The null previous frame asks for a full repaint.
        render_frame(nullptr, screen, options, out);
        benchmark::DoNotOptimize(out.data());
    }
    // The string is cleared on each pass, so its size after the loop is that of the last frame.
    state.counters["bytes_per_frame"] = static_cast<double>(out.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_FullRepaint)->ArgName("mono")->Arg(0)->Arg(1);

void BM_FieldUpdate55(benchmark::State& state) {
    Frame before = busy_screen();
    set_field(before, 'a');
    Frame after = before;
    // 'a' against 'b' makes all 55 cells differ, while the rest of the screen stays equal.
    set_field(after, 'b');
    // The cursor moves too, from column 12 to 66, the field's last cell, so the update includes a
    // cursor change.
    after.cursor_column = 12 + 54;
    const RenderOptions options{};
    std::string out;
    for (auto _ : state) {
        out.clear();
        render_frame(&before, after, options, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] = static_cast<double>(out.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_FieldUpdate55);

}  // namespace
