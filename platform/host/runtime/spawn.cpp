/*
 * Starts a child program from a DOS path: it builds the command tail, looks the file's name up in
 * the program table, reserves memory for the child and runs its entry. Each failure before the
 * start returns -1 and stores a DOS error code for last_spawn_error().
 */
#include "platform/host/runtime/spawn.h"

#include <cstring>

#include "platform/host/machine/machine.h"
#include "platform/host/dos/dos_machine.h"
#include "platform/host/runtime/dos_memory.h"
#include "platform/host/runtime/programs.h"
#include "platform/dos.h"
#include "platform/formats/program_file.h"
#include "platform/host/runtime/program_table.h"

namespace pc {

namespace {
constexpr std::size_t kHeadBytes = 64;
uint16_t g_last_spawn_error = 0;

// The child's memory block, given back however the child ends.
class ChildBlock {
  public:
    // The child is not on the program stack yet, so the block belongs to the parent and the
    // child's own cleanup does not free it; the destructor does.
    explicit ChildBlock(uint16_t paragraphs)
        : segment_(machine().dos_memory().allocate(paragraphs, machine().programs().current_id())) {}
    ~ChildBlock() {
        if (segment_ != 0) machine().dos_memory().free(segment_);
    }
    // A copy would free the same segment twice.
    ChildBlock(const ChildBlock&) = delete;
    ChildBlock& operator=(const ChildBlock&) = delete;
    explicit operator bool() const { return segment_ != 0; }

  private:
    uint16_t segment_;
};

int16_t spawn_fails(uint16_t code) {
    g_last_spawn_error = code;
    return -1;
}
}  // namespace

uint16_t program_paragraphs(uint64_t file_bytes) {
    const uint64_t image = (file_bytes + 15) / 16;
    const uint64_t total = kPspParagraphs + (image < kMinProgramParagraphs ? kMinProgramParagraphs : image);
    // FFFFh is more than the 9000h paragraphs DosMemory manages, so an oversized file fails at
    // allocation instead of wrapping to a small size.
    return total > 0xFFFF ? uint16_t{0xFFFF} : static_cast<uint16_t>(total);
}

uint16_t last_spawn_error() { return g_last_spawn_error; }

std::optional<std::string> build_command_tail(const char* const* args) {
    std::string tail;
    for (const char* const* a = args; a && *a; ++a) {
        // Each argument gets a leading space, so A and B give " A B"; a null list gives an empty
        // tail.
        tail += ' ';
        tail += *a;
        if (tail.size() > kMaxCommandTail) return std::nullopt;
    }
    return tail;
}

ProgramEntry program_of_file(const char* dos_path, uint64_t* file_bytes) {
    if (!dos_path) return nullptr;
    const std::optional<std::string> head = machine().dos().read_head(dos_path, kHeadBytes, file_bytes);
    if (!head) return nullptr;
    const auto name = program_file_name(*head);
    return name ? program_table_find(*name) : nullptr;
}

}  // namespace pc

int16_t dos_spawn(const char* path, const char* const* args) {
    const auto tail = pc::build_command_tail(args);
    if (!tail) return pc::spawn_fails(pc::kDosErrorBadFormat);
    uint64_t size = 0;
    const pc::ProgramEntry entry = pc::program_of_file(path, &size);
    if (!entry) {
        // Asking for no bytes only tests whether the file can be read, which separates a missing
        // file from one that is no known program.
        const bool exists = path && pc::machine().dos().read_head(path, 0);
        return pc::spawn_fails(exists ? pc::kDosErrorBadFormat : pc::kDosErrorFileNotFound);
    }
    const pc::ChildBlock block(pc::program_paragraphs(size));
    if (!block) return pc::spawn_fails(pc::kDosErrorNotEnoughMemory);
    pc::g_last_spawn_error = 0;
    const auto full = pc::machine().dos().full_dos_path(path);
    // run gives 0 to 255, so a child's status cannot be mistaken for the -1 of a failed spawn.
    return pc::machine().programs().run(entry, *tail, full.value_or(""));
}
