/*
 * Turns the text of a key script into the list of events that HeadlessFrontend plays back.
 * parse_key_script cuts the script into lines, splits off the command word and hands the rest to
 * the branch for that command; add_text converts typed text and keys::key_by_name looks up names.
 * Parsing stops at the first bad line and the events gathered so far are dropped, so a caller gets
 * the whole script or none of it.
 */
#include "platform/host/frontend/key_script.h"

#include <cctype>

#include "platform/host/frontend/key_words.h"
#include "platform/host/frontend/terminal/cp437.h"

namespace pc {
namespace {

ScriptEvent key_event(uint16_t word) {
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::key;
    e.word = word;
    return e;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values other than EOF, so the char goes through
    // unsigned char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// The words are views into s, so they stay valid as long as the script text does. A run of blanks
// counts as one separator.
std::vector<std::string_view> words_of(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_space(s[i])) ++i;
        const std::size_t start = i;
        while (i < s.size() && !is_space(s[i])) ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// The characters of a text line as keys: ASCII by the US layout, other
// characters (UTF-8) by their code page 437 code. False on a character no
// key types.
bool add_text(std::string_view text, std::vector<ScriptEvent>& events, std::string& bad) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            const auto word = keys::key_of_ascii(c);
            // key_of_ascii has keys for control bytes such as Tab, so those need their own check
            // here; 0x7F has no key and fails the first one.
            if (!word || c < 0x20) {
                bad = "a control character";
                return false;
            }
            events.push_back(key_event(*word));
            ++i;
            continue;
        }
        // The lead byte tells the length of the sequence; 0 marks a stray continuation byte or an
        // invalid lead byte.
        std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > text.size()) {
            bad = "bytes that are not UTF-8";
            return false;
        }
        // Keeps the payload bits of the lead byte. For C3 A9, len is 2, the mask 0x1F leaves 3,
        // and 3 << 6 | 0x29 gives U+00E9.
        char32_t cp = c & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                bad = "bytes that are not UTF-8";
                return false;
            }
            cp = cp << 6 | (cc & 0x3F);
        }
        const auto code = term::unicode_to_cp437(cp);
        if (!code) {
            bad = "\"" + std::string(text.substr(i, len)) + "\", which the PC's character set lacks";
            return false;
        }
        // The code page value goes in unshifted, so the scan code half of the word is 0.
        events.push_back(key_event(*code));
        i += len;
    }
    return true;
}

}  // namespace

std::optional<std::vector<ScriptEvent>> parse_key_script(std::string_view script, std::string& error) {
    std::vector<ScriptEvent> events;
    int line_number = 0;
    while (!script.empty()) {
        // Counted before the skip below, so blank and comment lines are included in the numbers of
        // error messages.
        ++line_number;
        const std::size_t nl = script.find('\n');
        std::string_view line = script.substr(0, nl);
        script = nl == std::string_view::npos ? std::string_view() : script.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(line_number) + ": " + why;
            return std::nullopt;
        };
        // Leading blanks go but trailing ones stay, since the text command types them too.
        std::string_view body = line;
        while (!body.empty() && is_space(body.front())) body.remove_prefix(1);
        // A # starts a comment at the head of a line; in "key Enter # x" it is taken as a key name
        // and refused.
        if (body.empty() || body.front() == '#') continue;
        std::size_t cut = 0;
        while (cut < body.size() && !is_space(body[cut])) ++cut;
        const std::string command = lower(body.substr(0, cut));
        // "text" keeps everything after its one separating blank.
        const std::string_view rest = cut < body.size() ? body.substr(cut + 1) : std::string_view();
        if (command == "text") {
            std::string bad;
            if (!add_text(rest, events, bad)) return fail("text holds " + bad);
        } else if (command == "key") {
            const auto names = words_of(rest);
            if (names.empty()) return fail("\"key\" needs a key name");
            for (std::string_view name : names) {
                const auto word = keys::key_by_name(name);
                if (!word) return fail("unknown key \"" + std::string(name) + "\"");
                events.push_back(key_event(*word));
            }
        } else if (command == "ctrl-break") {
            if (!trim(rest).empty()) return fail("\"ctrl-break\" takes nothing after it");
            ScriptEvent e;
            e.kind = ScriptEvent::Kind::ctrl_break;
            events.push_back(e);
        } else if (command == "swap") {
            const std::string_view drive = trim(rest);
            // A missing letter means drive A. "swap b:" is cut to b here and stored as B.
            std::string letter = lower(drive.empty() ? std::string_view("a") : drive);
            if (letter.size() == 2 && letter[1] == ':') letter.pop_back();
            if (letter.size() != 1 || letter[0] < 'a' || letter[0] > 'z')
                return fail("\"swap\" takes a drive letter, not \"" + std::string(drive) + "\"");
            ScriptEvent e;
            e.kind = ScriptEvent::Kind::swap_disk;
            e.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
            events.push_back(e);
        } else {
            return fail("unknown command \"" + std::string(body.substr(0, cut)) + "\" (text, key, ctrl-break, swap)");
        }
    }
    return events;
}

}  // namespace pc
