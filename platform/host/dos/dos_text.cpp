// Text streams: buffered reading that drops CR and ends at 0x1A, buffered
// writing that turns "\n" into CR LF.
#include <cstring>

#include "platform/host/dos/dos_state.h"

namespace pc {
namespace {

constexpr std::size_t kBufferSize = 32768;
constexpr char kEndOfText = 0x1A;

}  // namespace

TextStream* Dos::Impl::stream_of(TextStream* stream) { return streams.count(stream) ? stream : nullptr; }

bool Dos::Impl::flush(TextStream& s) {
    if (!s.writing) return true;
    if (s.len == 0) return !s.error;
    dos::OpenFile* file = handles.find(s.handle);
    const bool fault = faults.hit(dos::IoOp::write);
    const long done = (file && !fault) ? write(*file, s.buf.get(), s.len) : -1;
    if (done != static_cast<long>(s.len)) s.error = true;
    s.len = 0;
    return !s.error;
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
    stream->buf = std::make_unique<char[]>(kBufferSize);
    TextStream* out = stream.get();
    impl_->streams.emplace(out, std::move(stream));
    return out;
}

char* Dos::text_gets(char* buf, int16_t n, TextStream* stream) {
    TextStream* s = impl_->stream_of(stream);
    if (!s || s->writing || !buf || n < 1) return nullptr;
    std::size_t got = 0;
    bool met_end = false;
    while (got + 1 < static_cast<std::size_t>(n)) {
        if (s->pos == s->len) {
            if (s->at_end || s->error) {
                met_end = s->at_end;
                break;
            }
            dos::OpenFile* file = impl_->handles.find(s->handle);
            const long read =
                impl_->faults.hit(dos::IoOp::read) || !file ? -1 : impl_->read(*file, s->buf.get(), kBufferSize);
            s->pos = 0;
            s->len = read > 0 ? static_cast<std::size_t>(read) : 0;
            if (read < 0) s->error = true;
            if (read == 0) s->at_end = true;
            continue;
        }
        const char c = s->buf[s->pos++];
        if (c == kEndOfText) {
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

int16_t Dos::text_eof(TextStream* stream) {
    TextStream* s = impl_->stream_of(stream);
    return (s && s->eof) ? 1 : 0;
}

int16_t Dos::text_puts(const char* str, TextStream* stream) {
    TextStream* s = impl_->stream_of(stream);
    if (!s || !s->writing || !str || s->error) return -1;
    for (const char* p = str; *p; ++p) {
        if (s->len + 2 > kBufferSize && !impl_->flush(*s)) return -1;
        if (*p == '\n') s->buf[s->len++] = '\r';
        s->buf[s->len++] = *p;
    }
    return 0;
}

int16_t Dos::text_close(TextStream* stream) {
    TextStream* s = impl_->stream_of(stream);
    if (!s) return -1;
    const bool flushed = impl_->flush(*s);
    const bool fault = impl_->faults.hit(dos::IoOp::close);
    const bool closed = impl_->close_handle(s->handle);
    impl_->streams.erase(s);
    return (flushed && closed && !fault) ? 0 : -1;
}

}  // namespace pc
