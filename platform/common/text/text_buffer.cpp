// The buffered reading and writing of text streams (see text_buffer.h).
#include "platform/common/text/text_buffer.h"

namespace {
constexpr char END_OF_TEXT = 0x1A;
}  // namespace

// One byte of out is kept for the NUL, so n = 1 gives an empty string without reading. A last line
// without a line feed is still returned; the call after it gives null.
char* text_buffer_gets(TextBuffer& b, char* out, int16_t n, const port::TextPort& port, void* file) {
    if (out == nullptr || n < 1) return nullptr;
    int16_t got = 0;
    bool met_end = false;
    while (got + 1 < n) {
        if (b.pos == b.len) {
            if (b.at_end || b.error) {
                met_end = b.at_end;
                break;
            }
            const int32_t read = port.fill(file, b.data, b.capacity);
            b.pos = 0;
            b.len = 0;
            if (read < 0)
                b.error = true;
            else if (read == 0)
                b.at_end = true;
            else
                b.len = static_cast<uint16_t>(read > b.capacity ? b.capacity : read);
            continue;
        }
        const char c = b.data[b.pos++];
        if (c == END_OF_TEXT) {
            b.at_end = true;
            // Whatever follows the 0x1A in the buffer is discarded, and at_end prevents another
            // fill.
            b.pos = b.len;
            continue;
        }
        if (c == '\r') continue;
        out[got++] = c;
        if (c == '\n') break;
    }
    if (met_end) b.eof = true;
    if (got == 0 && (met_end || b.error)) return nullptr;
    out[got] = '\0';
    return out;
}

bool text_buffer_flush(TextBuffer& b, const port::TextPort& port, void* file) {
    if (b.len == 0) return !b.error;
    if (!port.drain(file, b.data, b.len)) b.error = true;
    // The bytes are dropped even when the write failed; error stays set, so later puts and flushes
    // report it.
    b.len = 0;
    return !b.error;
}

int16_t text_buffer_puts(TextBuffer& b, const char* s, const port::TextPort& port, void* file) {
    if (s == nullptr || b.error) return -1;
    for (const char* p = s; *p != '\0'; ++p) {
        // Room for two bytes is kept because "\n" takes two: with a capacity of 512, the flush
        // comes at 511 bytes. A result of 0 means buffered, not yet written.
        if (b.len + 2u > b.capacity && !text_buffer_flush(b, port, file)) return -1;
        if (*p == '\n') b.data[b.len++] = '\r';
        b.data[b.len++] = *p;
    }
    return 0;
}
