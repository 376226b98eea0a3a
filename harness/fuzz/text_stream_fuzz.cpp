// Text streams of the machine's DOS against a model: text_gets hands over a
// line with its line feed, or n - 1 characters, with every CR dropped and
// the file ending at a 0x1A byte; null (buffer untouched) when nothing is
// left; text_eof set as soon as a read meets the end. A read error (the
// k-th buffer fill failing) ends the stream with null while text_eof stays
// clear. Writing turns each "\n" into CR LF.
//
// Input: pad byte (from 192 up: up to 38 KB of filler lines first,
// so reads cross the stream's buffer), fault byte (from 200 up: the k-th
// fill fails), count of read limits, the limits, then the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "harness/fuzz/support/fuzz_machine.h"
#include "platform/dos.h"

namespace {

constexpr std::size_t kFill = 32768;  // bytes one buffer fill reads

struct ModelStream {
    std::string chars;  // what the reads can hand over: CR-free, cut at 0x1A
    bool ends_in_error = false;
    std::size_t pos = 0;
    bool eof = false;
    bool failed = false;  // a read met the error: nothing more comes, whatever the limit

    // fault: the fill that fails (1-based), 0 for none.
    ModelStream(const std::string& file, int fault) {
        std::size_t available = file.size();
        // Fills read kFill bytes each; the one after the last byte finds the end.
        const std::size_t eof_fill = (file.size() + kFill - 1) / kFill + 1;
        if (fault >= 1 && static_cast<std::size_t>(fault) <= eof_fill) {
            available = std::min(available, (fault - 1) * kFill);
            ends_in_error = true;
        }
        for (std::size_t i = 0; i < available; ++i) {
            if (file[i] == 0x1A) {
                ends_in_error = false;  // reading stops here, before the failing fill
                break;
            }
            if (file[i] != '\r') chars += file[i];
        }
    }

    // The line a read with limit n gives; false for null.
    bool gets(int n, std::string& line) {
        if (n < 1 || failed) return false;
        line.clear();
        bool met_end = false, met_error = false;
        while (line.size() + 1 < static_cast<std::size_t>(n)) {
            if (pos == chars.size()) {
                (ends_in_error ? met_error : met_end) = true;
                break;
            }
            const char c = chars[pos++];
            line += c;
            if (c == '\n') break;
        }
        if (met_end) eof = true;
        if (met_error) failed = true;
        return !(line.empty() && (met_end || met_error));
    }
};

std::string filler(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "filler line of the stream, long enough to matter\r\n";
    return text.substr(0, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    const uint8_t pad = in.byte();
    const uint8_t fault_byte = in.byte();
    const int fault = fault_byte >= 200 ? fault_byte % 4 + 1 : 0;
    std::vector<int> limits(in.byte() % 16 + 1);
    for (int& n : limits) {
        const uint8_t b = in.byte();
        n = b == 255 ? -3 : b;
    }
    const std::string file = (pad >= 192 ? filler((pad - 191) * 600u) : std::string()) + in.rest();

    pc::test::Pc& pc = fuzz::machine();
    fuzz::empty_folder(pc.drive_dir('C'));
    pc.write_file("C:\\T.TXT", file);
    ModelStream model(file, fault);

    pc.run([&] {
        TextStream* s = text_open("C:\\T.TXT", "rt");
        fuzz::require(s != nullptr, "text_open failed on an existing file");
        if (fault) pc.fail_io(pc::test::IoOp::read, fault);
        char buf[400];
        std::string want;
        bool at_end = false;
        // Limits below 2 read nothing and never come to the end.
        const std::size_t most_calls = file.size() + 8 * limits.size() + 16;
        for (std::size_t call = 0; call < most_calls && !at_end; ++call) {
            const int n = limits[call % limits.size()];
            // The bytes a read may write, and some beyond.
            const std::size_t watched = std::min(sizeof buf, static_cast<std::size_t>(n < 0 ? 0 : n) + 16);
            std::memset(buf, 0xA5, watched);
            const char* got = text_gets(buf, static_cast<int16_t>(n), s);
            const bool expected = model.gets(n, want);
            if ((got != nullptr) != expected) {
                fuzz::fail("text_gets gave " + std::string(got ? "a line" : "null") + " at call " +
                           std::to_string(call) + " with n " + std::to_string(n));
            }
            std::size_t untouched_from = 0;
            if (got) {
                fuzz::require(got == buf, "text_gets did not give its buffer");
                if (std::memcmp(buf, want.data(), want.size()) != 0 || buf[want.size()] != '\0') {
                    fuzz::fail("text_gets gave other bytes than the model at call " + std::to_string(call));
                }
                untouched_from = want.size() + 1;
            } else {
                at_end = n >= 2;
            }
            for (std::size_t i = untouched_from; i < watched; ++i) {
                fuzz::require(static_cast<uint8_t>(buf[i]) == 0xA5, "text_gets wrote past its line");
            }
            fuzz::require((text_eof(s) != 0) == model.eof, "text_eof differs from the model");
        }
        pc.clear_faults();
        fuzz::require(text_close(s) == 0, "text_close of a reading stream failed");

        // Writing: the text up to its first NUL, each "\n" as CR LF.
        const std::string text = file.substr(0, file.find('\0'));
        TextStream* w = text_open("C:\\W.TXT", "wt");
        fuzz::require(w != nullptr && text_puts(text.c_str(), w) == 0 && text_close(w) == 0, "writing failed");
    });
    std::string written;
    for (char c : file.substr(0, file.find('\0'))) {
        if (c == '\n') written += '\r';
        written += c;
    }
    fuzz::require(pc.read_file("C:\\W.TXT") == written, "the written file differs from the text");
    return 0;
}
