// Random "C:\CONFIG.SYS" bytes through the machine's drive C:. The check
// answers 0 or -1, as a small model of the rule says; the rewrite leaves
// exactly the model's file: the pieces the file is read in that do not hold
// FILES, upper-cased and in order, each line still ended where it ended,
// then "FILES = 20"; and the check passes on it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/cfg_files.h"
#include "harness/fuzz/support/fuzz_machine.h"
#include "platform/formats/dos_path_text.h"

namespace {

constexpr std::size_t kPieceChars = 254;  // a read takes at most this many characters

// One read of the file as the reader hands it over: raw holds the bytes
// read, NULs included; text is what a C string of them shows.
struct Piece {
    std::string raw;
    std::string text;
};

// Text mode: CR bytes vanish and a 0x1A byte ends the file. What is left
// comes in pieces of one line with its line feed, or of kPieceChars
// characters of a longer line.
std::vector<Piece> pieces_of(const std::string& file) {
    std::string text;
    for (char c : file) {
        if (c == 0x1A) break;
        if (c != '\r') text += c;
    }
    std::vector<Piece> pieces;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && end - at < kPieceChars) {
            if (text[end++] == '\n') break;
        }
        Piece p;
        p.raw = text.substr(at, end - at);
        p.text = p.raw.substr(0, p.raw.find('\0'));
        pieces.push_back(p);
        at = end;
    }
    return pieces;
}

bool has_files(const Piece& p) { return pc::dos::dos_upper_text(p.text).find("FILES") != std::string::npos; }
bool ends_with_lf(const std::string& s) { return !s.empty() && s.back() == '\n'; }

// The check: the first piece holding FILES, split at runs of "=\t ", the
// leading number of the second token as a 16-bit word.
int16_t model_check(const std::string& file) {
    for (const Piece& p : pieces_of(file)) {
        if (!has_files(p)) continue;
        const std::string s = pc::dos::dos_upper_text(p.text);
        const std::string delimiters = "=\t ";
        std::size_t i = s.find_first_not_of(delimiters);
        i = s.find_first_of(delimiters, i == std::string::npos ? s.size() : i);
        if (i == std::string::npos) return -1;
        i = s.find_first_not_of(delimiters, i);
        if (i == std::string::npos) return -1;
        bool negative = false;
        if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
        uint16_t value = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            value = static_cast<uint16_t>(value * 10 + (s[i] - '0'));
        if (negative) value = static_cast<uint16_t>(-value);
        return static_cast<int16_t>(value) >= 20 ? 0 : -1;
    }
    return -1;
}

// The rewritten file as it lies on the disk (CR LF line ends). A piece
// whose bytes held a NUL shows only what came before it; its line is taken
// as ended there.
std::string model_rewrite(const std::string& file) {
    std::string out;
    bool line_open = false;  // a kept piece's line has not been ended yet
    for (const Piece& p : pieces_of(file)) {
        const bool ended = ends_with_lf(p.raw) || p.raw.find('\0') != std::string::npos;
        if (!has_files(p)) {
            out += pc::dos::dos_upper_text(p.text);
            line_open = !ends_with_lf(p.text);
        }
        if (line_open && ended) {
            out += '\n';
            line_open = false;
        }
    }
    if (line_open) out += '\n';
    out += "FILES = 20";
    std::string disk;
    for (char c : out) {
        if (c == '\n') disk += '\r';
        disk += c;
    }
    return disk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    pc::test::Pc& pc = fuzz::machine();
    fuzz::empty_folder(pc.drive_dir('C'));
    const std::string before(reinterpret_cast<const char*>(data), size);
    pc.write_file("C:\\CONFIG.SYS", before);

    int16_t check = 99;
    pc.run([&] { check = cfg_files_ok(); });
    if (check != model_check(before)) fuzz::fail("the check answered " + std::to_string(check) + ", the model not");

    int16_t rewrite = 99;
    pc.run([&] { rewrite = cfg_set_files(true); });
    fuzz::require(rewrite == 0, "the rewrite did not answer 0");
    fuzz::require(pc.exists("C:\\CONFIG.SYS"), "CONFIG.SYS is gone after the rewrite");
    fuzz::require(!pc.exists("C:\\CONFIG.NEW"), "CONFIG.NEW is left after the rewrite");
    const std::string after = pc.read_file("C:\\CONFIG.SYS");
    fuzz::require(after == model_rewrite(before), "the rewritten file differs from the model");

    pc.run([&] { check = cfg_files_ok(); });
    fuzz::require(check == 0, "the check fails on the rewritten file");
    return 0;
}
