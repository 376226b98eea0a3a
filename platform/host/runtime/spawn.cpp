/*
 * Turns a DOS path and an argument list into a running program. The file's first bytes give a
 * name, the program table gives its entry, and Programs::run does the rest on the same machine.
 */
#include "runtime/spawn.h"

#include <cstring>
#include <fstream>
#include <system_error>

#include "machine/machine.h"
#include "platform/dos.h"
#include "runtime/program_file.h"
#include "runtime/program_table.h"

namespace pc {

namespace {
constexpr std::streamsize kHeadBytes = 64;
}

std::optional<std::string> build_command_tail(const char* const* args) {
    std::string tail;
    for (const char* const* a = args; a && *a; ++a) {
        tail += ' ';
        tail += *a;
        // Blanks count too: "/A" and "/B" make " /A /B", 6 characters. A null args gives an empty
        // tail.
        if (tail.size() > kMaxCommandTail) return std::nullopt;
    }
    return tail;
}

ProgramEntry program_of_file(const char* dos_path) {
    if (!dos_path) return nullptr;
    const auto host = machine().dos().resolve(dos_path);
    std::error_code ec;
    if (!host || !std::filesystem::is_regular_file(*host, ec)) return nullptr;
    std::ifstream in(*host, std::ios::binary);
    std::string head(kHeadBytes, '\0');
    in.read(head.data(), kHeadBytes);
    // Cuts off the zero filling when the file is shorter than 64 bytes.
    head.resize(static_cast<std::size_t>(in.gcount()));
    const auto name = program_file_name(head);
    return name ? program_table_find(*name) : nullptr;
}

}  // namespace pc

int16_t dos_spawn(const char* path, const char* const* args) {
    const auto tail = pc::build_command_tail(args);
    if (!tail) return -1;
    const pc::ProgramEntry entry = pc::program_of_file(path);
    if (!entry) return -1;
    // The status is 0 to 255, so it cannot be mistaken for the -1 of a failed start.
    return pc::machine().programs().run(entry, *tail);
}
