#pragma once
// The machine's standard output: either the console (bytes written
// teletype at the cursor) or redirected bytes, which go to a sink (the
// host's standard output) or, without one, into a capture buffer.
#include <cstddef>
#include <functional>
#include <string>

namespace pc {

class StandardOutput {
  public:
    using Sink = std::function<void(const char* data, std::size_t size)>;

    explicit StandardOutput(bool is_console) : is_console_(is_console) {}

    bool is_console() const { return is_console_; }
    void set_sink(Sink sink) { sink_ = std::move(sink); }
    // Redirected output: to the sink, else to the capture buffer.
    void write_bytes(const char* data, std::size_t size);
    const std::string& captured() const { return captured_; }
    void clear_captured() { captured_.clear(); }

  private:
    bool is_console_;
    Sink sink_;
    std::string captured_;
};

}  // namespace pc
