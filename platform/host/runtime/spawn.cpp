#include "runtime/spawn.h"

#include <cstring>

#include "machine/machine.h"
#include "platform/dos.h"
#include "runtime/program_file.h"
#include "runtime/program_table.h"

namespace pc {

namespace {
constexpr std::size_t kHeadBytes = 64;
}

std::optional<std::string> build_command_tail(const char* const* args) {
    std::string tail;
    for (const char* const* a = args; a && *a; ++a) {
        tail += ' ';
        tail += *a;
        if (tail.size() > kMaxCommandTail) return std::nullopt;
    }
    return tail;
}

ProgramEntry program_of_file(const char* dos_path) {
    if (!dos_path) return nullptr;
    const std::optional<std::string> head = machine().dos().read_head(dos_path, kHeadBytes);
    if (!head) return nullptr;
    const auto name = program_file_name(*head);
    return name ? program_table_find(*name) : nullptr;
}

}  // namespace pc

int16_t dos_spawn(const char* path, const char* const* args) {
    const auto tail = pc::build_command_tail(args);
    if (!tail) return -1;
    const pc::ProgramEntry entry = pc::program_of_file(path);
    if (!entry) return -1;
    return pc::machine().programs().run(entry, *tail);
}
