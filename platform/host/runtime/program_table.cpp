/*
 * Maps program names, without regard to case, to their entry functions behind one mutex. Both
 * adding and finding lower the name first, so the stored keys are lower case.
 */
#include "platform/host/runtime/program_table.h"

#include <cctype>
#include <map>
#include <mutex>

namespace pc {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct Table {
    std::mutex lock;
    std::map<std::string, ProgramEntry> entries;
};

// Built on first use, so it is ready even for a call made during static initialization.
Table& table() {
    static Table t;
    return t;
}

}  // namespace

// Adding a name again, in whatever case, replaces its entry.
void program_table_add(const std::string& name, ProgramEntry entry) {
    std::lock_guard<std::mutex> guard(table().lock);
    table().entries[lower(name)] = entry;
}

ProgramEntry program_table_find(const std::string& name) {
    std::lock_guard<std::mutex> guard(table().lock);
    auto it = table().entries.find(lower(name));
    return it == table().entries.end() ? nullptr : it->second;
}

}  // namespace pc
