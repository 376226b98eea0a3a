/*
 * Keeps a stack of nested programs and pairs each push with one cleanup, whether the entry returns
 * or throws. The cleanup works from the id and the vector record in the top element, so a child
 * must be ended before its parent.
 */
#include "platform/host/runtime/programs.h"

#include <stdexcept>

#include "platform/host/cpu/vector_table.h"
#include "platform/host/dos/dos_machine.h"
#include "platform/host/heap/heap_faults.h"
#include "platform/host/machine/machine.h"
#include "platform/host/runtime/dos_memory.h"

namespace pc {

uint8_t Programs::run(const std::function<int16_t()>& entry, const std::string& tail, const std::string& path) {
    stack_.push_back(Running{next_id_++, tail, path, {}});
    // Copied, since a nested run may reallocate stack_.
    const int id = stack_.back().id;
    uint8_t status = 0;
    try {
        status = static_cast<uint8_t>(entry() & 0xFF);
    } catch (const ProgramExit& e) {
        // An exit meant for an outer program ends this one too and travels on until the ids match.
        if (e.program_id != id) {
            end_program();
            throw;
        }
        status = e.status;
    } catch (...) {
        end_program();
        throw;
    }
    end_program();
    return status;
}

void Programs::exit(int16_t code) {
    if (stack_.empty()) throw std::logic_error("dos_exit with no program running");
    throw ProgramExit{stack_.back().id, static_cast<uint8_t>(code & 0xFF)};
}

void Programs::note_vector_change(uint8_t n, IntVector old) {
    // emplace keeps an existing entry, so a vector changed from A to B to C is still restored to
    // A.
    if (!stack_.empty()) stack_.back().first_values.emplace(n, old);
}

void Programs::end_program() {
    Running& ending = stack_.back();
    for (const auto& [n, first] : ending.first_values) write_vector(machine_, n, first);
    machine_.dos().close_files_of(ending.id);
    machine_.dos_memory().free_all_of(ending.id);
    heap_release_program(ending.id);
    // Comes last: ending refers to this element.
    stack_.pop_back();
}

}  // namespace pc

int pc::current_program_id() {
    Machine* m = Machine::current();
    return m ? m->programs().current_id() : 0;
}
