#pragma once
// A small model of a terminal for the tests: it understands the sequences the
// renderer sends (cursor moves, SGR, clears, cursor shape) and keeps the
// grid of glyphs and pens they leave, so a test can compare what a real
// terminal would show with the PC screen it was meant to show.
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/frontend/terminal/cell_style.h"
#include "platform/host/frontend/terminal/render.h"

namespace pc::term::testing {

struct ModelCell {
    char32_t glyph = U' ';
    CellStyle pen;
};

class ModelTerminal {
  public:
    ModelTerminal(int columns = kColumns, int rows = kRows);
    // Feeds bytes as the terminal would get them. Unknown sequences fail the
    // current test.
    void feed(std::string_view bytes);

    const ModelCell& at(int column, int row) const { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }
    int cursor_column() const { return column_; }
    int cursor_row() const { return row_; }
    bool cursor_visible() const { return cursor_visible_; }
    int cursor_style() const { return cursor_style_; }  // DECSCUSR parameter last set
    bool autowrap() const { return autowrap_; }

  private:
    void csi(std::string_view params, char final);
    void sgr(std::string_view params);
    void put(char32_t glyph);

    int columns_, rows_;
    std::vector<ModelCell> cells_;
    CellStyle pen_;
    int column_ = 0, row_ = 0;
    bool cursor_visible_ = true;
    int cursor_style_ = 0;
    bool autowrap_ = true;
};

}  // namespace pc::term::testing
