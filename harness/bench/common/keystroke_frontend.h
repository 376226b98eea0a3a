#pragma once
// A frontend that feeds scripted keys and counts, for every wait for a key,
// the bytes the terminal frontend would send then: the frame diff from what
// it showed at the previous wait to the screen now (the terminal draws
// whenever the program waits for a key).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/host/frontend/frontend.h"
#include "platform/host/frontend/terminal/render.h"

namespace bench {

class KeystrokeFrontend : public pc::Frontend {
  public:
    // Attaches itself to the machine now built in place of its frontend.
    KeystrokeFrontend();
    // Detaches from the machine again.
    ~KeystrokeFrontend() override;
    KeystrokeFrontend(const KeystrokeFrontend&) = delete;
    KeystrokeFrontend& operator=(const KeystrokeFrontend&) = delete;

    // Keys delivered one per wait; a wait after the last ends the run as a
    // script that ran out does.
    void script(const std::vector<uint16_t>& words);

    // Bytes drawn at each wait, the first being the whole screen.
    const std::vector<std::size_t>& frame_bytes() const { return frame_bytes_; }
    // The screen at the last wait, and the bytes that would paint it on a
    // terminal whose content is unknown.
    const pc::term::Frame& last_frame() const { return shown_; }
    std::size_t full_repaint_bytes() const;
    void forget_frames() { frame_bytes_.clear(); }

    void attach(pc::FrontendPort& port) override { port_ = &port; }
    void poll(bool waiting, int timeout_ms) override;
    void refresh() override {}
    void detach() override { port_ = nullptr; }

  private:
    pc::term::Frame snapshot() const;

    pc::FrontendPort* port_ = nullptr;
    std::deque<uint16_t> keys_;
    std::vector<std::size_t> frame_bytes_;
    pc::term::Frame shown_;
    bool shown_valid_ = false;
    std::string scratch_;
};

}  // namespace bench
