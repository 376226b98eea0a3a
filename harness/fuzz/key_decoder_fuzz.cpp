// The terminal's key decoder over random bytes. Every byte is used once the
// short wait for more has run out; bytes held back while more may come are
// the start of a sequence and decode, once the wait runs out, to what they
// would have given in one piece; and however the bytes are split into the
// reads a terminal delivers, the keys that come out are the same.
//
// Input: a count of split points, the points, then the terminal's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "harness/fuzz/support/fuzz_machine.h"
#include "platform/host/frontend/terminal/key_decoder.h"

namespace {

using pc::ScriptEvent;

bool same(const ScriptEvent& a, const ScriptEvent& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == ScriptEvent::Kind::key) return a.word == b.word;
    if (a.kind == ScriptEvent::Kind::swap_disk) return a.drive == b.drive;
    return true;
}

bool same(const std::vector<ScriptEvent>& a, const std::vector<ScriptEvent>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) { return same(x, y); });
}

void append(std::vector<ScriptEvent>& to, const std::vector<ScriptEvent>& events) {
    to.insert(to.end(), events.begin(), events.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    std::vector<std::size_t> cuts(in.byte() % 8);
    for (std::size_t& c : cuts) c = in.byte();
    const std::string bytes = in.rest();
    std::sort(cuts.begin(), cuts.end());

    const pc::term::DecodedKeys whole = pc::term::decode_keys(bytes, false);
    fuzz::require(whole.consumed == bytes.size(), "bytes left over after the wait ran out");
    for (const ScriptEvent& e : whole.events) {
        fuzz::require(e.kind != ScriptEvent::Kind::key || e.word != 0, "a key event without a key word");
        fuzz::require(e.kind != ScriptEvent::Kind::swap_disk || e.drive == 'A', "a disk swap of another drive");
    }

    // Waiting for more: what is held back finishes what was given.
    const pc::term::DecodedKeys waiting = pc::term::decode_keys(bytes, true);
    fuzz::require(waiting.consumed <= bytes.size(), "more bytes used than given");
    std::vector<ScriptEvent> events = waiting.events;
    append(events, pc::term::decode_keys(std::string_view(bytes).substr(waiting.consumed), false).events);
    fuzz::require(same(events, whole.events), "held-back bytes decode to other keys than in one piece");

    // The bytes in several reads, each read's leftover given again with the next.
    events.clear();
    std::string pending;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        cut = std::min(cut, bytes.size());
        if (cut < from) continue;
        pending += bytes.substr(from, cut - from);
        from = cut;
        const pc::term::DecodedKeys part = pc::term::decode_keys(pending, true);
        append(events, part.events);
        pending.erase(0, part.consumed);
    }
    pending += bytes.substr(from);
    append(events, pc::term::decode_keys(pending, false).events);
    fuzz::require(same(events, whole.events), "split reads decode to other keys than one read");
    return 0;
}
