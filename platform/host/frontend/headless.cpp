/*
 * Plays a queue of scripted events into the attached machine port: a waiting poll takes the front
 * event and turns it into a key, a Ctrl-Break or a disk change.
 */
#include "platform/host/frontend/headless.h"

#include <utility>

namespace pc {

HeadlessFrontend::HeadlessFrontend(std::vector<ScriptEvent> events) : events_(events.begin(), events.end()) {}

void HeadlessFrontend::attach(FrontendPort& port) { port_ = &port; }

void HeadlessFrontend::add_events(const std::vector<ScriptEvent>& events) {
    events_.insert(events_.end(), events.begin(), events.end());
}

void HeadlessFrontend::poll(bool waiting, int) {
    if (!waiting) return;
    // Events that remain without an attached port end the run the same way as an empty queue.
    if (events_.empty() || !port_) throw KeysRanOut{};
    const ScriptEvent event = events_.front();
    events_.pop_front();
    switch (event.kind) {
    case ScriptEvent::Kind::key:
        port_->push_key(event.word);
        break;
    case ScriptEvent::Kind::ctrl_break:
        port_->ctrl_break();
        break;
    case ScriptEvent::Kind::swap_disk:
        port_->swap_disk(event.drive);
        break;
    }
}

}  // namespace pc
