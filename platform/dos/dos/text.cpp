// Text streams over handle files, buffered by TextBuffer (CR dropped, 0x1A
// ends the text, "\n" written as CR LF). Streams live on the
// heap and are chained, so that dos_exit can flush and close them all.
#include <cstring>

#include "platform/common/text/text_buffer.h"
#include "platform/dos/dos/exit_cleanup.h"
#include "platform/dos.h"
#include "platform/heap.h"

// Keeps text streams as heap blocks, each holding a file handle, a TextBuffer and its storage,
// chained from open_streams. text_open fixes the direction, reading or writing, and links the
// stream in. The text_buffer functions then do the work, reaching the file through STREAM_PORT
// with the stream as its context. text_close unlinks and frees the stream, and close_streams
// repeats that until the chain is empty.
struct TextStream {
    TextStream* next;
    int16_t handle;
    bool writing;
    TextBuffer buffer;  // over storage
    char storage[512];
};

namespace {

TextStream* open_streams = nullptr;

int32_t fill_stream(void* stream, char* data, uint16_t capacity) {
    const uint16_t read = file_read(static_cast<TextStream*>(stream)->handle, data, capacity);
    return read == FILE_IO_ERROR ? -1 : read;
}

bool drain_stream(void* stream, const char* data, uint16_t len) {
    // A short write, as on a full disk, counts as failure.
    return file_write(static_cast<TextStream*>(stream)->handle, data, len) == len;
}

constexpr port::TextPort STREAM_PORT{&fill_stream, &drain_stream};

bool flush(TextStream& s) { return !s.writing || text_buffer_flush(s.buffer, STREAM_PORT, &s); }

void unchain(TextStream* stream) {
    // p points at the link rather than the stream, so the head needs no special case.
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
    // Taken before the file is opened, so that a full heap does not leave a file created or
    // truncated.
    TextStream* s = static_cast<TextStream*>(heap_alloc(sizeof(TextStream)));
    if (s == nullptr) return nullptr;
    int16_t handle = writing ? file_open(path, FILE_WRITE_CREATE, FILE_MODE_RW) : file_open(path, FILE_READ_EXISTING);
    if (handle < 0) {
        heap_free(s);
        return nullptr;
    }
    s->handle = handle;
    s->writing = writing;
    s->buffer = TextBuffer{};
    // The buffer points into its own block, so a stream must not be copied or moved.
    s->buffer.data = s->storage;
    s->buffer.capacity = sizeof s->storage;
    s->next = open_streams;
    open_streams = s;
    return s;
}

char* text_gets(char* buf, int16_t n, TextStream* s) {
    if (s == nullptr || s->writing) return nullptr;
    return text_buffer_gets(s->buffer, buf, n, STREAM_PORT, s);
}

int16_t text_eof(TextStream* s) { return (s != nullptr && s->buffer.eof) ? 1 : 0; }

int16_t text_puts(const char* str, TextStream* s) {
    if (s == nullptr || !s->writing) return -1;
    return text_buffer_puts(s->buffer, str, STREAM_PORT, s);
}

// The stream is gone afterwards even when the result is -1. Flushing needs the handle still open,
// and unchaining must come before the block is freed.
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
