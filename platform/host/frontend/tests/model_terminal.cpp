/*
 * Bytes fed to the model are split into characters, control bytes and CSI sequences; characters
 * land in the grid through put(), and sequences go to csi(), which passes pen changes on to sgr().
 * They all work on one cursor, one pen and one grid, and a cell keeps the pen in force when it was
 * written. Sequences and control bytes outside the model are reported as test failures. No parse
 * state survives a feed() call, so a sequence has to arrive whole.
 */
#include "model_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>

namespace pc::term::testing {
namespace {

// Splits at semicolons, and an empty field counts as 0: "4;11" gives {4, 11} and "" gives {0}. The
// result therefore has at least one element, which the front() calls in csi() rely on.
std::vector<int> numbers(std::string_view params) {
    std::vector<int> out;
    std::size_t i = 0;
    while (i <= params.size()) {
        const std::size_t semi = std::min(params.find(';', i), params.size());
        int v = 0;
        std::from_chars(params.data() + i, params.data() + semi, v);
        out.push_back(v);
        i = semi + 1;
    }
    return out;
}

}  // namespace

ModelTerminal::ModelTerminal(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

void ModelTerminal::put(char32_t glyph) {
    // With autowrap on, column_ may stand one past the edge after a write in the last column; only
    // a further character without a cursor move is a failure. With autowrap off the last column is
    // overwritten.
    if (column_ >= columns_) {
        if (!autowrap_) {
            column_ = columns_ - 1;
        } else {
            ADD_FAILURE() << "wrote past the right edge with autowrap on";
            return;
        }
    }
    cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = ModelCell{glyph, pen_};
    if (column_ < columns_ - 1 || autowrap_) ++column_;
}

void ModelTerminal::sgr(std::string_view params) {
    // An empty parameter string arrives here as a single 0, so a bare CSI m resets the pen. Bright
    // foregrounds follow the normal ones: 93 gives 93 - 90 + 8 = 11, and -1 stands for the default
    // colour.
    for (int p : numbers(params)) {
        if (p == 0)
            pen_ = CellStyle{};
        else if (p == 1)
            pen_.bold = true;
        else if (p == 22)
            pen_.bold = false;
        else if (p == 4)
            pen_.underline = true;
        else if (p == 24)
            pen_.underline = false;
        else if (p == 5)
            pen_.blink = true;
        else if (p == 25)
            pen_.blink = false;
        else if (p == 7)
            pen_.reverse = true;
        else if (p == 27)
            pen_.reverse = false;
        else if (p >= 30 && p <= 37)
            pen_.fg = static_cast<int8_t>(p - 30);
        else if (p >= 90 && p <= 97)
            pen_.fg = static_cast<int8_t>(p - 90 + 8);
        else if (p == 39)
            pen_.fg = -1;
        else if (p >= 40 && p <= 47)
            pen_.bg = static_cast<int8_t>(p - 40);
        else if (p == 49)
            pen_.bg = -1;
        else
            ADD_FAILURE() << "unexpected SGR " << p;
    }
}

void ModelTerminal::csi(std::string_view params, char final) {
    if (final == 'm') return sgr(params);
    if (final == 'H') {
        const auto n = numbers(params);
        // Positions are sent 1-based, with a missing or zero value meaning 1: "4;11" becomes row
        // 3, column 10.
        row_ = std::clamp((n.empty() || n[0] == 0 ? 1 : n[0]) - 1, 0, rows_ - 1);
        column_ = std::clamp((n.size() < 2 || n[1] == 0 ? 1 : n[1]) - 1, 0, columns_ - 1);
        return;
    }
    if (final == 'J' && params == "2") {
        std::fill(cells_.begin(), cells_.end(), ModelCell{U' ', pen_});
        return;
    }
    if (final == 'l' || final == 'h') {
        const bool on = final == 'h';
        if (params == "?25")
            cursor_visible_ = on;
        else if (params == "?7")
            autowrap_ = on;
        else
            ADD_FAILURE() << "unexpected mode " << params;
        return;
    }
    // The blank before the q is part of params, because feed() collects everything up to the final
    // byte: "3 q" arrives as "3 " and 'q'.
    if (final == 'q' && !params.empty() && params.back() == ' ') {
        cursor_style_ = numbers(params.substr(0, params.size() - 1)).front();
        return;
    }
    if (final == 'c' && !params.empty() && params.front() == '?') {
        // The offset keeps this form apart from the other one: "?6c" is stored as 106.
        cursor_style_ = 100 + numbers(params.substr(1)).front();  // Linux console form
        return;
    }
    ADD_FAILURE() << "unexpected sequence CSI " << params << final;
}

void ModelTerminal::feed(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0x1B) {
            if (i + 1 >= s.size() || s[i + 1] != '[') {
                ADD_FAILURE() << "lone ESC in output";
                return;
            }
            std::size_t j = i + 2;
            while (j < s.size() && (static_cast<unsigned char>(s[j]) < 0x40 || s[j] > 0x7E)) ++j;
            if (j >= s.size()) {
                ADD_FAILURE() << "unfinished sequence in output";
                return;
            }
            csi(s.substr(i + 2, j - i - 2), s[j]);
            i = j + 1;
        } else if (c == '\r') {
            column_ = 0;
            ++i;
        } else if (c == '\n') {
            if (row_ < rows_ - 1) ++row_;
            ++i;
        } else if (c == '\a') {
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            ADD_FAILURE() << "control byte " << int(c) << " in output";
            return;
        } else {
            // The lead byte gives the UTF-8 length and its low bits start the code point: for E2
            // 96 88 the length is 3, E2 & 0x0F is 2, and two shifts by six bits make 0x2588.
            std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
            char32_t cp = len == 1 ? c : c & (0x7F >> len);
            for (std::size_t k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            put(cp);
            i += len;
        }
    }
}

}  // namespace pc::term::testing
