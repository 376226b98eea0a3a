#pragma once
// The bytes that show the PC's text screen on a terminal. Pure functions:
// from the screen the terminal shows now and the screen to show, the bytes
// that change only what differs. The frontend sends each frame in one write.
#include <array>
#include <cstdint>
#include <string>

namespace pc::term {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

enum class CursorShape { hidden, underline, block };

// The look of the hardware cursor from its scan lines (0 = cell top): a
// cursor whose start lies in the upper half of its extent is a block,
// otherwise an underline.
CursorShape cursor_shape_of(bool visible, uint8_t start, uint8_t end);

// One picture of the PC screen.
struct Frame {
    std::array<uint16_t, kColumns * kRows> cells{};  // character low byte, attribute high
    int cursor_column = 0;                           // 0-based
    int cursor_row = 0;
    CursorShape cursor = CursorShape::underline;
};

// How the terminal is told the cursor's shape: xterm's DECSCUSR, or the
// Linux console's own sequence (which does not know DECSCUSR).
enum class CursorControl { xterm, linux_console };

struct RenderOptions {
    bool mono = false;
    CursorControl cursor_control = CursorControl::xterm;
};

// Appends the bytes that turn a terminal showing `before` into one showing
// `after`. With no `before` (the terminal's content is unknown) every cell
// and the cursor are drawn. Nothing is appended when nothing changed.
void render_frame(const Frame* before, const Frame& after, const RenderOptions& options, std::string& out);

// Bytes sent once when the screen goes up: the terminal's old content is
// scrolled away (into its scrollback), autowrap off, screen cleared.
std::string setup_sequence(int terminal_rows);

// Bytes that give the terminal back: default colours, autowrap, the
// terminal's own cursor shown, and the cursor on a fresh line below the
// last screen's text so that the screen stays readable.
std::string restore_sequence(const Frame& last, const RenderOptions& options);

}  // namespace pc::term
