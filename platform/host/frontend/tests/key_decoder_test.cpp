// Bytes from real terminals and the PC input events they must give.
#include "platform/host/frontend/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc::term {
namespace {

using Kind = ScriptEvent::Kind;

// A key word holds the scan code in the high byte and the character in the low one: 0x1E61 is scan
// code 1E with 'a' (61). Keys without a character, such as the arrows, have 00 in the low byte.
// The kind is not set, so this relies on a new ScriptEvent being a key.
ScriptEvent key(uint16_t word) {
    ScriptEvent e;
    e.word = word;
    return e;
}
ScriptEvent brk() {
    ScriptEvent e;
    e.kind = Kind::ctrl_break;
    return e;
}
ScriptEvent swap(char drive) {
    ScriptEvent e;
    e.kind = Kind::swap_disk;
    e.drive = drive;
    return e;
}

// Events are compared as text, so a failure shows both lists in readable form. Only the field that
// belongs to the kind is printed: key(0x1E61) followed by brk() gives "key 1E61 ctrl-break ". A
// new kind needs its own branch, as anything else falls through to "swap".
std::string describe(const std::vector<ScriptEvent>& events) {
    std::string s;
    char buf[32];
    for (const ScriptEvent& e : events) {
        if (e.kind == Kind::key)
            std::snprintf(buf, sizeof buf, "key %04X ", e.word);
        else if (e.kind == Kind::ctrl_break)
            std::snprintf(buf, sizeof buf, "ctrl-break ");
        else
            std::snprintf(buf, sizeof buf, "swap %c ", e.drive);
        s += buf;
    }
    return s;
}

// bytes is built from a string literal and so ends at the first zero byte; a case with a NUL in it
// would need an explicit length.
struct Case {
    const char* what;
    std::string bytes;
    std::vector<ScriptEvent> events;
};

TEST(KeyDecoder, TerminalSequencesGiveBiosKeyWords) {
    // In the xterm forms the number after the semicolon is 1 plus Shift 1, Alt 2 and Ctrl 4, so 5
    // is Ctrl, 3 is Alt and 6 is Ctrl with Shift. Some literals are split in two because a hex
    // escape takes every hex digit after it: "\x1b" and "1" written together would be one
    // oversized escape. Characters outside ASCII give their code page 437 byte with scan code 0:
    // C3 A9 is U+00E9, which is 82 there, hence 0x0082.
    const std::vector<Case> cases = {
        {"lower-case letter", "a", {key(0x1E61)}},
        {"upper-case letter", "A", {key(0x1E41)}},
        {"digit and its shifted sign", "1!", {key(0x0231), key(0x0221)}},
        {"punctuation of the US layout", "\\:/-", {key(0x2B5C), key(0x273A), key(0x352F), key(0x0C2D)}},
        {"space", " ", {key(0x3920)}},
        {"Enter as CR", "\r", {key(0x1C0D)}},
        {"Enter as LF", "\n", {key(0x1C0D)}},
        {"Backspace as DEL", "\x7f", {key(0x0E08)}},
        {"Backspace as BS", "\x08", {key(0x0E08)}},
        {"Tab", "\t", {key(0x0F09)}},
        {"Shift-Tab", "\x1b[Z", {key(0x0F00)}},
        {"Ctrl-C is Ctrl-Break", "\x03", {brk()}},
        {"Ctrl-A", "\x01", {key(0x1E01)}},
        {"arrows (normal mode)", "\x1b[A\x1b[B\x1b[C\x1b[D", {key(0x4800), key(0x5000), key(0x4D00), key(0x4B00)}},
        {"arrows (application mode)", "\x1bOA\x1bOB\x1bOC\x1bOD", {key(0x4800), key(0x5000), key(0x4D00), key(0x4B00)}},
        {"Home and End, xterm", "\x1b[H\x1b[F", {key(0x4700), key(0x4F00)}},
        {"Home and End, application mode", "\x1bOH\x1bOF", {key(0x4700), key(0x4F00)}},
        {"Home and End, Linux console and tmux", "\x1b[1~\x1b[4~", {key(0x4700), key(0x4F00)}},
        {"Home and End, rxvt", "\x1b[7~\x1b[8~", {key(0x4700), key(0x4F00)}},
        {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {key(0x5200), key(0x5300), key(0x4900), key(0x5100)}},
        {"Ctrl-Home and Ctrl-End, xterm", "\x1b[1;5H\x1b[1;5F", {key(0x7700), key(0x7500)}},
        {"Ctrl-Home and Ctrl-End, tmux", "\x1b[1;5~\x1b[4;5~", {key(0x7700), key(0x7500)}},
        {"Ctrl-Home, rxvt", "\x1b[7^", {key(0x7700)}},
        {"Ctrl-arrows and Ctrl-PgUp", "\x1b[1;5D\x1b[1;5C\x1b[5;5~", {key(0x7300), key(0x7400), key(0x8400)}},
        {"Shift-arrow is the arrow", "\x1b[1;2A", {key(0x4800)}},
        {"F1-F4, xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {key(0x3B00), key(0x3C00), key(0x3D00), key(0x3E00)}},
        {"F1-F5, Linux console",
         "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
         {key(0x3B00), key(0x3C00), key(0x3D00), key(0x3E00), key(0x3F00)}},
        {"F1-F4, rxvt", "\x1b[11~\x1b[14~", {key(0x3B00), key(0x3E00)}},
        {"F5-F10",
         "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {key(0x3F00), key(0x4000), key(0x4100), key(0x4200), key(0x4300), key(0x4400)}},
        {"F11 F12", "\x1b[23~\x1b[24~", {key(0x8500), key(0x8600)}},
        {"Shift-F1 and Alt-F10", "\x1b[1;2P\x1b[21;3~", {key(0x5400), key(0x7100)}},
        {"Ctrl-F12", "\x1b[24;5~", {key(0x8A00)}},
        {"Ctrl-F4 swaps A:, xterm and tmux", "\x1b[1;5S", {swap('A')}},
        {"Ctrl-F4 swaps A:, rxvt", "\x1b[14^", {swap('A')}},
        {"Ctrl-F4 with Shift swaps too", "\x1b[1;6S", {swap('A')}},
        {"Ctrl-F3 is a key", "\x1b[1;5R", {key(0x6000)}},
        {"Alt-letter", "\x1bx", {key(0x2D00)}},
        {"Alt-digit",
         "\x1b"
         "1",
         {key(0x7800)}},
        {"Esc Esc", "\x1b\x1b", {key(0x011B), key(0x011B)}},
        {"reports the terminal was not asked for are dropped", "\x1b[?1;2c\x1b[<0;3;4Mq", {key(0x1071)}},
        {"unknown sequence dropped, next key kept", "\x1b[99~z", {key(0x2C7A)}},
        {"UTF-8 letter of code page 437", "\xc3\xa9", {key(0x0082)}},
        {"UTF-8 box drawing", "\xe2\x95\x94", {key(0x00C9)}},
        {"UTF-8 outside code page 437 dropped",
         "\xe2\x82\xac"
         "b",
         {key(0x3062)}},
        {"invalid UTF-8 byte dropped",
         "\xff"
         "c",
         {key(0x2E63)}},
        {"typed line", "C:\\K\r", {key(0x2E43), key(0x273A), key(0x2B5C), key(0x254B), key(0x1C0D)}},
    };
    for (const Case& c : cases) {
        // false says that no more bytes will come, so a trailing Esc is settled at once instead of
        // being held back.
        const DecodedKeys got = decode_keys(c.bytes, false);
        EXPECT_EQ(describe(got.events), describe(c.events)) << c.what;
        // Dropped bytes must count as consumed too. TerminalFrontend::decode erases just the
        // consumed count, so a sequence left over would stay in front of the next key typed.
        EXPECT_EQ(got.consumed, c.bytes.size()) << c.what;
    }
}

TEST(KeyDecoder, EscIsToldApartFromASequenceByTheWait) {
    // While more may come, a lone Esc or a sequence's start waits.
    for (const std::string start : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xe2\x95"}) {
        // The leading 'a' shows that finished keys are delivered although an unfinished tail
        // follows: one event comes out and one byte is consumed, leaving the whole of start for
        // the next call. The last start is a UTF-8 character cut after two of its three bytes,
        // which has to wait just as an escape sequence does.
        const DecodedKeys waiting = decode_keys("a" + start, true);
        EXPECT_EQ(describe(waiting.events), describe({key(0x1E61)})) << start.size();
        EXPECT_EQ(waiting.consumed, 1u) << start.size();
    }
    // The wait ran out: Esc is the Esc key.
    EXPECT_EQ(describe(decode_keys("\x1b", false).events), describe({key(0x011B)}));
    // Esc, then '[' typed on its own after the wait: the Esc key and '['.
    EXPECT_EQ(describe(decode_keys("\x1b[", false).events), describe({key(0x011B), key(0x1A5B)}));
    // A sequence that arrives in two reads decodes as one key.
    const DecodedKeys first = decode_keys("\x1b[1;", true);
    EXPECT_TRUE(first.events.empty());
    // Nothing is consumed, so the caller still holds the first part and can pass it again with the
    // rest added; that is why the next call gets the sequence from its Esc on.
    EXPECT_EQ(first.consumed, 0u);
    // More input may still follow here, yet the key comes out: the final H completes the sequence,
    // so there is nothing to wait for.
    EXPECT_EQ(describe(decode_keys("\x1b[1;5H", true).events), describe({key(0x7700)}));
}

}  // namespace
}  // namespace pc::term
