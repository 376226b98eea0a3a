// Text streams of the emulated DOS over its handle table; the buffering
// (CR dropped, 0x1A ends the text, "\n" written as CR LF) is TextBuffer's.
#include <cstring>

#include "platform/host/dos/dos_state.h"

namespace pc {
namespace {

// Text streams live in the streams map, keyed by their own address, and each works on one handle
// of the table. Opening allocates the buffer and registers the stream; gets and puts go through
// the text buffer, which calls back into fill_stream and drain_stream to reach the handle's file.
// Closing flushes, releases the handle and destroys the stream, in that order.
constexpr uint16_t kBufferSize = 32768;

}  // namespace

int32_t Dos::Impl::fill_stream(void* stream_file, char* data, uint16_t capacity) {
    auto& f = *static_cast<StreamFile*>(stream_file);
    dos::OpenFile* file = f.dos.handles.find(f.stream.handle);
    // The fault check comes first, so a read counts as an operation even when the handle is gone.
    if (f.dos.faults.hit(dos::IoOp::read) || !file) return -1;
    return static_cast<int32_t>(f.dos.read(*file, data, capacity));
}

bool Dos::Impl::drain_stream(void* stream_file, const char* data, uint16_t len) {
    auto& f = *static_cast<StreamFile*>(stream_file);
    dos::OpenFile* file = f.dos.handles.find(f.stream.handle);
    const bool fault = f.dos.faults.hit(dos::IoOp::write);
    const long done = (file && !fault) ? f.dos.write(*file, data, len) : -1;
    // A short write is a failure: with 12 bytes to drain and room for 4, done is 4 and the result
    // is false.
    return done == static_cast<long>(len);
}

const port::TextPort Dos::Impl::kStreamPort{&Dos::Impl::fill_stream, &Dos::Impl::drain_stream};

// The pointer is only compared as a key, never dereferenced, so null or an already closed stream
// gives null.
TextStream* Dos::Impl::stream_of(TextStream* stream) { return streams.count(stream) ? stream : nullptr; }

bool Dos::Impl::flush(TextStream& s) {
    if (!s.writing) return true;
    Impl::StreamFile file{*this, s};
    return text_buffer_flush(s.buffer, kStreamPort, &file);
}

TextStream* Dos::text_open(const char* path, const char* mode) {
    if (impl_->faults.hit(dos::IoOp::open) || !path || !mode) return nullptr;
    const bool reading = std::strcmp(mode, "rt") == 0 || std::strcmp(mode, "r") == 0;
    const bool writing = std::strcmp(mode, "wt") == 0 || std::strcmp(mode, "w") == 0;
    if (!reading && !writing) return nullptr;
    Impl::OpenRequest request;
    request.access = writing ? 1 : 0;
    request.create = writing;
    request.truncate = writing;
    request.stream = true;
    const int16_t handle = impl_->open(path, request);
    if (handle < 0) return nullptr;
    auto stream = std::make_unique<TextStream>();
    stream->handle = handle;
    stream->owner = impl_->handles.find(handle)->owner;
    stream->writing = writing;
    stream->storage = std::make_unique<char[]>(kBufferSize);
    stream->buffer.data = stream->storage.get();
    stream->buffer.capacity = kBufferSize;
    // Taken before the move empties the unique_ptr; the object itself stays put, so this address
    // remains valid as key and handle for the caller.
    TextStream* out = stream.get();
    impl_->streams.emplace(out, std::move(stream));
    return out;
}

char* Dos::text_gets(char* buf, int16_t n, TextStream* stream) {
    TextStream* s = impl_->stream_of(stream);
    if (!s || s->writing) return nullptr;
    Impl::StreamFile file{*impl_, *s};
    return text_buffer_gets(s->buffer, buf, n, Impl::kStreamPort, &file);
}

int16_t Dos::text_eof(TextStream* stream) {
    TextStream* s = impl_->stream_of(stream);
    return (s && s->buffer.eof) ? 1 : 0;
}

int16_t Dos::text_puts(const char* str, TextStream* stream) {
    TextStream* s = impl_->stream_of(stream);
    if (!s || !s->writing) return -1;
    Impl::StreamFile file{*impl_, *s};
    return text_buffer_puts(s->buffer, str, Impl::kStreamPort, &file);
}

int16_t Dos::text_close(TextStream* stream) {
    TextStream* s = impl_->stream_of(stream);
    if (!s) return -1;
    // Needs the handle still in the table. The result is kept rather than returned, so a full disk
    // still lets the handle and stream be released before -1 is reported.
    const bool flushed = impl_->flush(*s);
    const bool fault = impl_->faults.hit(dos::IoOp::close);
    const bool closed = impl_->close_handle(s->handle);
    impl_->streams.erase(s);
    return (flushed && closed && !fault) ? 0 : -1;
}

}  // namespace pc
