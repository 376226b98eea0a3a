/*
 * Plays queued keys into the machine and measures the redraw due before each one. Each waiting
 * poll() takes a snapshot, renders its difference from shown_, records the size, then pushes the
 * next key. full_repaint_bytes() renders that same shown_ with no earlier frame.
 */
#include "keystroke_frontend.h"

#include <algorithm>

#include "platform/host/machine/machine.h"
#include "platform/host/frontend/headless.h"

namespace bench {

KeystrokeFrontend::KeystrokeFrontend() { pc::machine().attach_frontend(*this); }

KeystrokeFrontend::~KeystrokeFrontend() {
    // The machine may be gone by now or hold another frontend, so only this one is detached.
    if (pc::Machine* m = pc::Machine::current(); m != nullptr && m->frontend() == this) m->detach_frontend();
}

void KeystrokeFrontend::script(const std::vector<uint16_t>& words) { keys_.assign(words.begin(), words.end()); }

pc::term::Frame KeystrokeFrontend::snapshot() const {
    pc::term::Frame f;
    const uint16_t* cells = port_->video_cells();
    std::copy(cells, cells + f.cells.size(), f.cells.begin());
    f.cursor_column = port_->cursor_column();
    f.cursor_row = port_->cursor_row();
    f.cursor = pc::term::cursor_shape_of(port_->cursor_visible(), port_->cursor_start(), port_->cursor_end());
    return f;
}

std::size_t KeystrokeFrontend::full_repaint_bytes() const {
    std::string out;
    pc::term::render_frame(nullptr, shown_, pc::term::RenderOptions{port_ != nullptr && port_->mono(), {}}, out);
    return out.size();
}

void KeystrokeFrontend::poll(bool waiting, int) {
    if (!waiting || port_ == nullptr) return;
    const pc::term::Frame now = snapshot();
    scratch_.clear();
    pc::term::render_frame(shown_valid_ ? &shown_ : nullptr, now, pc::term::RenderOptions{port_->mono(), {}}, scratch_);
    frame_bytes_.push_back(scratch_.size());
    shown_ = now;
    shown_valid_ = true;
    // The frame is recorded before the throw, so 20 keys give 21 entries, the last showing the
    // final key's effect.
    if (keys_.empty()) throw pc::KeysRanOut{};
    port_->push_key(keys_.front());
    keys_.pop_front();
}

}  // namespace bench
