#pragma once
// The buffered part of a text stream, the same on every platform: reading
// hands over a line with its line feed, or n - 1 characters, drops every CR
// and ends the text at a 0x1A byte; writing turns each "\n" into CR LF.
// The stream's file is reached through a TextPort that each platform
// implements on its handle files.
#include <cstdint>

namespace port {

struct TextPort {
    // Reads up to capacity bytes into data: the count read, 0 at the end of
    // the file, -1 when the read failed.
    int32_t (*fill)(void* file, char* data, uint16_t capacity);
    // Writes len bytes of data; false unless all were written.
    bool (*drain)(void* file, const char* data, uint16_t len);
};

}  // namespace port

struct TextBuffer {
    char* data = nullptr;
    uint16_t capacity = 0;
    uint16_t pos = 0;     // reading: the next byte of data
    uint16_t len = 0;     // bytes in data
    bool at_end = false;  // the file, or a 0x1A, has ended the text
    bool eof = false;     // a read met the end (text_eof)
    bool error = false;   // a read, write or flush failed
};

// text_gets on the buffer: the line in out (NUL-terminated), or null when
// nothing is left or a read failed before anything was read.
char* text_buffer_gets(TextBuffer& b, char* out, int16_t n, const port::TextPort& port, void* file);
// text_puts on the buffer: 0, or -1 when a flush failed (the stream then
// stays failed).
int16_t text_buffer_puts(TextBuffer& b, const char* s, const port::TextPort& port, void* file);
// Writes what the buffer holds; false when this or an earlier write failed.
bool text_buffer_flush(TextBuffer& b, const port::TextPort& port, void* file);
