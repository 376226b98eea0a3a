/*
 * Recognises and writes the one-line header that makes a file stand for a host program.
 */
#include "platform/formats/program_file.h"

#include <cctype>
#include <cstring>

namespace pc {

namespace {
constexpr std::size_t kMaxName = 32;

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }
}  // namespace

std::optional<std::string> program_file_name(const std::string& head) {
    const std::size_t magic = std::strlen(kProgramFileMagic);
    if (head.compare(0, magic, kProgramFileMagic) != 0) return std::nullopt;
    std::size_t end = magic;
    while (end < head.size() && name_char(head[end])) ++end;
    const std::size_t length = end - magic;
    if (length == 0 || length > kMaxName) return std::nullopt;
    // end is at most head.size(), so compare cannot throw; a head cut off before the line end is
    // refused. With "PCHOST xpand\r\n", end is 12 and the name has 5 characters. The longest
    // header takes 7 + 32 + 2 = 41 bytes.
    if (head.compare(end, 2, "\r\n") != 0 && head.compare(end, 1, "\n") != 0) return std::nullopt;
    return head.substr(magic, length);
}

std::string program_file_contents(const std::string& name) { return kProgramFileMagic + name + "\r\n"; }

}  // namespace pc
