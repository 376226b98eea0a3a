// Text streams over handle files: buffered reading that drops CR and ends
// at 0x1A, buffered writing that turns "\n" into CR LF. Streams live on the
// heap and are chained, so that dos_exit can flush and close them all.
#include <cstring>

#include "platform/dos/dos/exit_cleanup.h"
#include "platform/dos.h"
#include "platform/heap.h"

struct TextStream {
    TextStream* next;
    int16_t handle;
    bool writing;
    bool at_end;  // the file has no more bytes (or a 0x1A was met)
    bool eof;     // a read met the end
    bool error;
    uint16_t pos;
    uint16_t len;
    char buf[512];
};

namespace {

constexpr char END_OF_TEXT = 0x1A;
TextStream* open_streams = nullptr;

bool flush(TextStream& s) {
    if (!s.writing) return true;
    if (s.len == 0) return !s.error;
    if (file_write(s.handle, s.buf, s.len) != s.len) s.error = true;
    s.len = 0;
    return !s.error;
}

void unchain(TextStream* stream) {
    for (TextStream** p = &open_streams; *p != nullptr; p = &(*p)->next) {
        if (*p == stream) {
            *p = stream->next;
            return;
        }
    }
}

}  // namespace

TextStream* text_open(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    bool reading = std::strcmp(mode, "rt") == 0 || std::strcmp(mode, "r") == 0;
    bool writing = std::strcmp(mode, "wt") == 0 || std::strcmp(mode, "w") == 0;
    if (!reading && !writing) return nullptr;
    TextStream* s = static_cast<TextStream*>(heap_alloc(sizeof(TextStream)));
    if (s == nullptr) return nullptr;
    int16_t handle = writing ? file_open(path, FILE_WRITE_CREATE, FILE_MODE_RW) : file_open(path, FILE_READ_EXISTING);
    if (handle < 0) {
        heap_free(s);
        return nullptr;
    }
    s->handle = handle;
    s->writing = writing;
    s->at_end = s->eof = s->error = false;
    s->pos = s->len = 0;
    s->next = open_streams;
    open_streams = s;
    return s;
}

char* text_gets(char* buf, int16_t n, TextStream* s) {
    if (s == nullptr || s->writing || buf == nullptr || n < 1) return nullptr;
    int16_t got = 0;
    bool met_end = false;
    while (got + 1 < n) {
        if (s->pos == s->len) {
            if (s->at_end || s->error) {
                met_end = s->at_end;
                break;
            }
            uint16_t read = file_read(s->handle, s->buf, sizeof s->buf);
            s->pos = 0;
            s->len = 0;
            if (read == FILE_IO_ERROR)
                s->error = true;
            else if (read == 0)
                s->at_end = true;
            else
                s->len = read;
            continue;
        }
        char c = s->buf[s->pos++];
        if (c == END_OF_TEXT) {
            s->at_end = true;
            s->pos = s->len;
            continue;
        }
        if (c == '\r') continue;
        buf[got++] = c;
        if (c == '\n') break;
    }
    if (met_end) s->eof = true;
    if (got == 0 && (met_end || s->error)) return nullptr;
    buf[got] = '\0';
    return buf;
}

int16_t text_eof(TextStream* s) { return (s != nullptr && s->eof) ? 1 : 0; }

int16_t text_puts(const char* str, TextStream* s) {
    if (s == nullptr || !s->writing || str == nullptr || s->error) return -1;
    for (const char* p = str; *p != '\0'; ++p) {
        if (s->len + 2u > sizeof s->buf && !flush(*s)) return -1;
        if (*p == '\n') s->buf[s->len++] = '\r';
        s->buf[s->len++] = *p;
    }
    return 0;
}

int16_t text_close(TextStream* s) {
    if (s == nullptr) return -1;
    bool flushed = flush(*s);
    bool closed = file_close(s->handle) == 0;
    unchain(s);
    heap_free(s);
    return (flushed && closed) ? 0 : -1;
}

namespace dosrt {

void close_streams() {
    while (open_streams != nullptr) text_close(open_streams);
}

}  // namespace dosrt
